// SPDX-License-Identifier: MIT
#include "ndoptions.h"

#include "decodecontext.h"
#include "networklayer.h"

#include <algorithm>
#include <string>

namespace {

// Walks a run of type-length-value options, adding to the context one group of fields for each.
// DecodeNdOptions reads the type and length, checks the length against the room left, and then
// chooses by type how to show the body, with DecodePrefix taking the longest layout. OptionName
// and LifetimeMeaning supply the Spanish texts, or nullptr where there is none. A redirected
// header goes back into DecodeNetworkLayer as a quote, so the walk can be re-entered through the
// context. Each Open or Nest has its Close on every way out, or later fields would land under the
// wrong parent.
const char *OptionName(unsigned type)
{
    switch (type) {
    case 1:
        return "Dirección de enlace de origen";
    case 2:
        return "Dirección de enlace de destino";
    case 3:
        return "Información de prefijo";
    case 4:
        return "Cabecera redirigida";
    case 5:
        return "MTU";
    case 25:
        return "Servidores DNS recursivos";
    case 31:
        return "Lista de búsqueda DNS";
    default:
        return nullptr;
    }
}

// All ones is the value for a lifetime without end. Any other gives nullptr, which leaves the
// number to speak for itself.
const char *LifetimeMeaning(std::uint32_t seconds)
{
    return seconds == 0xFFFFFFFF ? "infinito" : nullptr;
}

// The caller has already checked `length` against the room left. An option under 32 bytes adds
// nothing here and shows just its type and length, since the last read, the prefix, runs from byte
// 16 to byte 31.
void DecodePrefix(TDecodeContext &context, std::uint32_t at, std::uint32_t length)
{
    if (length < 32)
        return;
    context.AddNumber(TFieldKey::Icmpv6PrefixLength, "Longitud del prefijo", TFieldFormat::Decimal,
                      at + 2, 1);
    context.AddNumber(TFieldKey::Icmpv6PrefixFlags, "Indicadores", TFieldFormat::Hex, at + 3, 1);
    context.Nest();
    // The four masks split the one byte without overlap: 0xC0 shows L and A set, R clear and 0 in
    // the reserved bits.
    context.AddNumber(TFieldKey::Icmpv6PrefixOnLink, "En el enlace (L)", TFieldFormat::Boolean,
                      at + 3, 1, 0x80);
    context.AddNumber(TFieldKey::Icmpv6PrefixAutonomous, "Autoconfiguración (A)",
                      TFieldFormat::Boolean, at + 3, 1, 0x40);
    context.AddNumber(TFieldKey::Icmpv6PrefixRouter, "Dirección del router (R)",
                      TFieldFormat::Boolean, at + 3, 1, 0x20);
    context.AddNumber(TFieldKey::Icmpv6PrefixReserved, "Reservado", TFieldFormat::Decimal, at + 3,
                      1, 0x1F);
    context.Close();
    const int valid = context.AddNumber(TFieldKey::Icmpv6PrefixValid, "Validez",
                                        TFieldFormat::Decimal, at + 4, 4);
    context.SetUnit(valid, "s");
    context.SetMeaning(valid, LifetimeMeaning(context.U32(at + 4)));
    const int preferred = context.AddNumber(TFieldKey::Icmpv6PrefixPreferred, "Preferencia",
                                            TFieldFormat::Decimal, at + 8, 4);
    context.SetUnit(preferred, "s");
    context.SetMeaning(preferred, LifetimeMeaning(context.U32(at + 8)));
    // Without a key the field appears in the tree but not in the JSON line, which skips key 0.
    context.Add(TFieldKey::None, "Reservado", TFieldFormat::Bytes, at + 12, 4, 0);
    context.Add(TFieldKey::Icmpv6Prefix, "Prefijo", TFieldFormat::IPv6, at + 16, 16, 0);
}

} // namespace

void DecodeNdOptions(TDecodeContext &context, std::uint32_t at, std::uint32_t end)
{
    while (at < end) {
        const unsigned type = context.U8(at);
        const char *name = OptionName(type);
        // The length byte counts units of 8 bytes, type and length included: 4 means 32 bytes.
        // When just the type byte is left, the count is taken as 0 rather than read past `end`.
        const std::uint32_t units = at + 2 <= end ? context.U8(at + 1) : 0;
        const std::uint32_t length = units * 8;
        const std::uint32_t room = end - at;
        // The group covers the whole option when its length can be believed, otherwise no more
        // than the type and length bytes.
        const int option = context.Open(
            name != nullptr ? name : "Opción", at,
            length > 0 && length <= room ? length : std::min<std::uint32_t>(room, 2));
        if (context.Detailed() && name == nullptr)
            context.SetText(option, "tipo " + std::to_string(type));
        const int typeField
            = context.AddNumber(TFieldKey::Icmpv6OptionType, "Tipo", TFieldFormat::Decimal, at, 1);
        context.SetMeaning(typeField, name);
        // Checked after the type is added, so that an option cut after its first byte still shows
        // which one it was.
        if (at + 2 > end) {
            context.Problem(option, TFieldProblem::OptionOverrun,
                            "la opción sigue más allá del mensaje");
            context.Close();
            return;
        }
        const int lengthField = context.AddNumber(TFieldKey::Icmpv6OptionLength, "Longitud",
                                                  TFieldFormat::Decimal, at + 1, 1);
        if (context.Detailed())
            context.SetText(lengthField,
                            std::to_string(units) + " (" + std::to_string(length) + " bytes)");
        // A length of 0 would leave `at` where it is and the loop would not end. One beyond the
        // room, such as 3 units (24 bytes) with 16 left, gives no place to look for the next
        // option, so the walk stops in both cases.
        if (length == 0 || length > room) {
            context.Problem(
                option, length == 0 ? TFieldProblem::BadLength : TFieldProblem::OptionOverrun,
                length == 0 ? "una opción de longitud 0" : "la opción sigue más allá del mensaje");
            context.Close();
            return;
        }
        // The address is whatever follows the two leading bytes: a length of 8 leaves 6, the size
        // of a MAC.
        if ((type == 1 || type == 2) && length > 2) {
            context.Add(TFieldKey::Icmpv6OptionLinkAddress, "Dirección de enlace",
                        TFieldFormat::LinkAddress, at + 2, length - 2, 0);
            // The same bytes again under a key that tells source from target, nested in the
            // general one, so that either name finds them.
            context.Nest();
            context.Add(type == 1 ? TFieldKey::Icmpv6OptionSourceLinkAddress
                                  : TFieldKey::Icmpv6OptionTargetLinkAddress,
                        type == 1 ? "Dirección de enlace de origen"
                                  : "Dirección de enlace de destino",
                        TFieldFormat::LinkAddress, at + 2, length - 2, 0);
            context.Close();
        } else if (type == 3) {
            DecodePrefix(context, at, length);
        } else if (type == 4 && length > 8) {
            context.Add(TFieldKey::None, "Reservado", TFieldFormat::Bytes, at + 2, 6, 0);
            // Just one level of quoting is decoded. Inside a quote the datagram is shown as bytes,
            // which keeps a redirect within a redirect from recursing.
            if (!context.Quoted()) {
                context.EnterQuote();
                // The quoted datagram must end with its option, or its decoders could read the
                // next option as their own data. The former limit is put back before the quote is
                // left, for the options that follow.
                const std::size_t received = context.Limit(at + length);
                DecodeNetworkLayer(context, at + 8);
                context.Unlimit(received);
                context.LeaveQuote();
            } else {
                context.Add(TFieldKey::None, "Datos citados", TFieldFormat::Bytes, at + 8,
                            length - 8, 0);
            }
        } else if (type == 5 && length == 8) {
            context.Add(TFieldKey::None, "Reservado", TFieldFormat::Bytes, at + 2, 2, 0);
            // Read as a number when the option is exactly 8 bytes; with another length the type
            // falls to the plain bytes below.
            const int mtu = context.AddNumber(TFieldKey::Icmpv6OptionMtu, "MTU",
                                              TFieldFormat::Decimal, at + 4, 4);
            context.SetUnit(mtu, "bytes");
        } else if (length > 2) {
            context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at + 2, length - 2, 0);
        }
        context.Close();
        // The length is at least 8 and at most the room left, so `at` advances each time and does
        // not pass `end`.
        at += length;
    }
}
