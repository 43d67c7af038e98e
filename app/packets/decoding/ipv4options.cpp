// SPDX-License-Identifier: MIT
#include "ipv4options.h"

#include "decodecontext.h"

#include <string>

namespace {

// Walks the options area of an IPv4 header and turns it into a tree of labelled fields.
// DecodeIPv4Options owns the walk: it opens one group per option, has AddType split the type byte,
// and passes options made of repeated entries to AddRoute or AddTimestamps. The position moves one
// byte for the two single-byte options and by the option's own length byte otherwise, so a length
// that cannot be right ends the walk. The helpers all write to the same context, which means each
// Open or Nest needs its Close before the walk goes on or stops. Only the source routes hand a
// value back, the final destination.
constexpr std::uint8_t EndOfOptions = 0;
constexpr std::uint8_t NoOperation = 1;
constexpr std::uint8_t RecordRoute = 7;
constexpr std::uint8_t Timestamp = 68;
constexpr std::uint8_t LooseSourceRoute = 131;
constexpr std::uint8_t StrictSourceRoute = 137;
constexpr std::uint8_t RouterAlert = 148;

// Looks up the whole type byte, copy bit and class included, which is why the loose source route
// is 131 and not its bare number 3. Unlisted types get a generic title, never null, so callers can
// hand the result straight to Open.
const char *OptionName(std::uint8_t type)
{
    switch (type) {
    case EndOfOptions:
        return "Opción IP: fin de la lista de opciones";
    case NoOperation:
        return "Opción IP: sin operación";
    case RecordRoute:
        return "Opción IP: registro de ruta (Record Route)";
    case Timestamp:
        return "Opción IP: marcas de tiempo (Timestamp)";
    case LooseSourceRoute:
        return "Opción IP: ruta de origen flexible (LSRR)";
    case StrictSourceRoute:
        return "Opción IP: ruta de origen estricta (SSRR)";
    case RouterAlert:
        return "Opción IP: alerta al router (Router Alert)";
    case 130:
        return "Opción IP: seguridad";
    case 133:
        return "Opción IP: seguridad ampliada";
    case 136:
        return "Opción IP: identificador de flujo";
    case 82:
        return "Opción IP: traceroute";
    case 25:
        return "Opción IP: inicio rápido (Quick-Start)";
    default:
        return "Opción IP";
    }
}

// Takes the two class bits already shifted down, 0 to 3; 1 and 3 share the default.
const char *OptionClassName(unsigned optionClass)
{
    switch (optionClass) {
    case 0:
        return "control";
    case 2:
        return "depuración y medida";
    default:
        return "reservada";
    }
}

// The type byte and its three parts.
void AddType(TDecodeContext &context, std::uint32_t at)
{
    // The whole byte goes in first, and its three parts are nested after it; the Close at the end
    // pairs with Nest.
    context.AddNumber(TFieldKey::IpOptionType, "Tipo", TFieldFormat::Decimal, at, 1);
    context.Nest();
    // The three masks cover the byte without overlap. For 68 (0x44) the copy bit is 0, the class
    // is (0x44 >> 5) & 3 = 2 and the number is 0x44 & 0x1F = 4.
    context.AddNumber(TFieldKey::IpOptionCopy, "Se copia al fragmentar", TFieldFormat::Boolean, at,
                      1, 0x80);
    const int classField
        = context.AddNumber(TFieldKey::IpOptionClass, "Clase", TFieldFormat::Decimal, at, 1, 0x60);
    context.SetMeaning(classField, OptionClassName((context.U8(at) >> 5) & 3));
    context.AddNumber(TFieldKey::IpOptionNumber, "Número", TFieldFormat::Decimal, at, 1, 0x1F);
    context.Close();
}

// Record Route and the source routes: a pointer, then addresses; those before the pointer
// were recorded (or already visited), those from it on are still to come.
std::int64_t
AddRoute(TDecodeContext &context, std::uint8_t type, std::uint32_t at, std::uint32_t length)
{
    // The pointer is the option's third byte. In an option of length 2 that position already
    // belongs to whatever follows, so nothing is read and no destination is given.
    if (length < 3)
        return -1;
    // The pointer counts from 1 at the type byte, while `slot` below counts from 0. The first
    // address, at slot 3, therefore answers to pointer 4.
    const std::uint8_t pointer = context.U8(at + 2);
    context.AddNumber(TFieldKey::IpOptionPointer, "Puntero", TFieldFormat::Decimal, at + 2, 1);
    const bool recording = type == RecordRoute;
    std::int64_t last = -1;
    // Only whole addresses pass: a length of 11 gives slots 3 and 7, a length of 10 only slot 3.
    for (std::uint32_t slot = 3; slot + 4 <= length; slot += 4) {
        // Adding 1 brings the slot to the pointer's base. With pointer 8 and length 11, slot 3 is
        // behind it (4 < 8) and slot 7 is the next one (8 == 8).
        const bool before = slot + 1 < pointer;
        const int field = context.AddNumber(before      ? TFieldKey::IpRecordedRoute
                                            : recording ? TFieldKey::IpEmptyRoute
                                                        : TFieldKey::IpSourceRoute,
                                            before      ? "Ruta recorrida"
                                            : recording ? "Ruta por registrar"
                                                        : "Ruta por recorrer",
                                            TFieldFormat::IPv4, at + slot, 4);
        if (slot + 1 == pointer)
            context.SetMeaning(field, "la siguiente");
        // Overwritten on each pass, so it ends as the last whole address wherever the pointer
        // stands. The 64-bit type keeps addresses with the top bit set positive and apart from -1.
        last = context.U32(at + slot);
    }
    // For a length of 9, six bytes follow the pointer: one address and a rest of 2, which starts
    // at 3 + 6 / 4 * 4 = 7.
    if ((length - 3) % 4 != 0) {
        const int rest = context.Add(TFieldKey::None, "Resto", TFieldFormat::Bytes,
                                     at + 3 + (length - 3) / 4 * 4, (length - 3) % 4, 0);
        context.Problem(rest, TFieldProblem::BadLength,
                        "la opción termina a mitad de una dirección");
    }
    // A Record Route only logs the path, so its addresses must not replace the destination.
    return recording ? -1 : last;
}

// Four fixed bytes (type, length, pointer, overflow with flag) come before the entries. Anything
// shorter adds no fields here.
void AddTimestamps(TDecodeContext &context, std::uint32_t at, std::uint32_t length)
{
    if (length < 4)
        return;
    context.AddNumber(TFieldKey::IpOptionPointer, "Puntero", TFieldFormat::Decimal, at + 2, 1);
    context.AddNumber(TFieldKey::IpOptionOverflow, "Desbordamiento", TFieldFormat::Decimal, at + 3,
                      1, 0xF0);
    // Overflow and flag share the fourth byte: 0x21 is an overflow of 2 and flag 1.
    const std::uint8_t flag = context.U8(at + 3) & 0x0F;
    const int flagField = context.AddNumber(TFieldKey::IpOptionFlag, "Indicador", TFieldFormat::Hex,
                                            at + 3, 1, 0x0F);
    context.SetMeaning(flagField, flag == 0   ? "solo marcas de tiempo"
                                  : flag == 1 ? "marca de tiempo y dirección"
                                  : flag == 3 ? "marcas de tiempo de direcciones dadas"
                                              : "desconocido");
    const bool withAddresses = flag == 1 || flag == 3;
    // With addresses, an entry is 4 bytes of address and then 4 of time. An unknown flag is read
    // as bare 4-byte times.
    const std::uint32_t entry = withAddresses ? 8 : 4;
    // Declared outside the loop because the leftover starts where it stops. With flag 1 and length
    // 14, one entry fills 4 to 11, slot stops at 12 and 2 bytes remain.
    std::uint32_t slot = 4;
    for (; slot + entry <= length; slot += entry) {
        if (withAddresses)
            context.AddNumber(TFieldKey::IpOptionTimestampAddress, "Dirección", TFieldFormat::IPv4,
                              at + slot, 4);
        const int stamp
            = context.AddNumber(TFieldKey::IpOptionTimestamp, "Marca de tiempo",
                                TFieldFormat::Decimal, at + slot + (withAddresses ? 4 : 0), 4);
        context.SetUnit(stamp, "ms desde medianoche UTC");
    }
    if (slot < length) {
        const int rest = context.Add(TFieldKey::None, "Resto", TFieldFormat::Bytes, at + slot,
                                     length - slot, 0);
        context.Problem(rest, TFieldProblem::BadLength, "la opción termina a mitad de una entrada");
    }
}

} // namespace

// Reads bytes without asking whether they are held, so the caller must pass only a range that was
// received.
std::int64_t DecodeIPv4Options(TDecodeContext &context, std::uint32_t offset, std::uint32_t length)
{
    // A later source route replaces the value of an earlier one.
    std::int64_t finalDestination = -1;
    const int group = context.Open("Opciones", offset, length);
    if (context.Detailed())
        context.SetText(group, std::to_string(length) + " bytes");
    const std::uint32_t end = offset + length;
    std::uint32_t at = offset;
    while (at < end) {
        const std::uint8_t type = context.U8(at);
        // These two have no length byte; reading one would take the next option's type for a
        // length.
        if (type == EndOfOptions || type == NoOperation) {
            context.Open(OptionName(type), at, 1);
            AddType(context, at);
            context.Close();
            ++at;
            // Bytes after the end marker get no fields of their own, though the group's length
            // still covers them.
            if (type == EndOfOptions)
                break;
            continue;
        }
        // The type sits in the last byte, so reading a length would go past the options.
        if (at + 1 >= end) {
            const int option = context.Open(OptionName(type), at, 1);
            AddType(context, at);
            context.Problem(option, TFieldProblem::OptionOverrun,
                            "falta la longitud de la opción: las opciones terminan antes");
            context.Close();
            break;
        }
        const std::uint8_t optionLength = context.U8(at + 1);
        // The length counts its own type and length bytes, hence the minimum of 2; a 0 accepted
        // here would keep the loop in place for good. With 4 bytes left, a length of 7 is an
        // overrun.
        if (optionLength < 2 || at + optionLength > end) {
            // A length that cannot be: its fields cannot be told apart, only its bytes.
            const int option = context.Open(OptionName(type), at, end - at);
            context.Add(TFieldKey::None, "Bytes", TFieldFormat::Bytes, at, end - at, 0);
            context.Problem(
                option, optionLength < 2 ? TFieldProblem::BadLength : TFieldProblem::OptionOverrun,
                optionLength < 2
                    ? "longitud " + std::to_string(optionLength)
                          + ": la de una opción es al menos 2"
                    : "la opción de " + std::to_string(optionLength)
                          + " bytes sobrepasa la cabecera: quedan " + std::to_string(end - at));
            context.Close();
            break;
        }
        // From here the whole option lies before `end`, which the helpers rely on when they read
        // by its length.
        context.Open(OptionName(type), at, optionLength);
        AddType(context, at);
        context.AddNumber(TFieldKey::IpOptionLength, "Longitud", TFieldFormat::Decimal, at + 1, 1);
        switch (type) {
        case RecordRoute:
        case LooseSourceRoute:
        case StrictSourceRoute:
            // A negative result, from a Record Route or a route too short, leaves any destination
            // found earlier as it was.
            if (const std::int64_t last = AddRoute(context, type, at, optionLength); last >= 0)
                finalDestination = last;
            break;
        case Timestamp:
            AddTimestamps(context, at, optionLength);
            break;
        case RouterAlert:
            // The value is two bytes, so only a length of 4 fits it; other lengths show just type
            // and length.
            if (optionLength == 4) {
                const int value
                    = context.AddNumber(TFieldKey::IpOptionRouterAlert, "Alerta al router",
                                        TFieldFormat::Decimal, at + 2, 2);
                if (context.U16(at + 2) == 0)
                    context.SetMeaning(value, "el router debe examinar el datagrama");
            }
            break;
        default:
            if (optionLength > 2)
                context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at + 2,
                            optionLength - 2u, 0);
            break;
        }
        context.Close();
        // Moves at least 2 bytes and never past `end`, thanks to the length check above.
        at += optionLength;
    }
    context.Close();
    return finalDestination;
}
