// SPDX-License-Identifier: MIT
#include "ipv6extensions.h"

#include "decodecontext.h"
#include "fieldtext.h"
#include "networklayer.h"

#include "capture/ipv6header.h"

#include <algorithm>
#include <string>

namespace {

using namespace ipv6header;

// The keys of the two headers that carry options.
struct TOptionsKeys
{
    // Title of the header's group; HeaderName returns this same text.
    const char *Name;
    TFieldKey Next;
    // Key of the raw length byte, as against Bytes below, which is for the byte count worked out
    // from it.
    TFieldKey Length;
    TFieldKey Bytes;
};

// The hop-by-hop and destination headers share one layout, so one path decodes both and only these
// keys differ.
constexpr TOptionsKeys HopByHopKeys = {"Opciones salto a salto", TFieldKey::Ipv6HopByHopNext,
                                       TFieldKey::Ipv6HopByHopLength, TFieldKey::Ipv6HopByHopBytes};
constexpr TOptionsKeys DestinationKeys
    = {"Opciones de destino", TFieldKey::Ipv6DestinationOptionsNext,
       TFieldKey::Ipv6DestinationOptionsLength, TFieldKey::Ipv6DestinationOptionsBytes};

// Called only for types that IsIPv6Extension has accepted, which is why the default can name the
// authentication header. A further type accepted there would need a case here, and also in the
// choices of key and decoder in DecodeIPv6Extensions, which fall through the same way.
const char *HeaderName(std::uint8_t type)
{
    switch (type) {
    case HopByHop:
        return HopByHopKeys.Name;
    case DestinationOptions:
        return DestinationKeys.Name;
    case Routing:
        return "Cabecera de encaminamiento";
    case Fragment:
        return "Cabecera de fragmento";
    default:
        return "Cabecera de autenticación (AH)";
    }
}

// `at` is the header's first byte, where each of these headers keeps the type of what follows.
void AddNext(TDecodeContext &context, TFieldKey key, std::uint32_t at)
{
    const int field = context.AddNumber(key, "Cabecera siguiente", TFieldFormat::Decimal, at, 1);
    if (context.Detailed())
        context.SetMeaning(field, IpProtocolName(context.U8(at)));
}

// The length byte, "N (M bytes)", and the bytes it stands for as a value worked out.
void AddLength(TDecodeContext &context,
               TFieldKey key,
               TFieldKey bytesKey,
               std::uint32_t at,
               std::uint32_t length)
{
    const int field = context.AddNumber(key, "Longitud", TFieldFormat::Decimal, at, 1);
    if (context.Detailed())
        context.SetText(field,
                        std::to_string(context.U8(at)) + " (" + std::to_string(length) + " bytes)");
    // The authentication header passes None, so it shows only the raw byte and its text.
    if (bytesKey != TFieldKey::None) {
        // Added with a width of 0 because the value is calculated and not read from bytes of its
        // own; `at` only ties it to the length byte.
        const int bytes
            = context.Add(bytesKey, "Longitud en bytes", TFieldFormat::Decimal, at, 0, length);
        context.SetUnit(bytes, "bytes");
    }
}

// The option's name; nullptr for a type this decoder does not know.
const char *OptionName(std::uint8_t type)
{
    switch (type) {
    case 0x00:
        return "Relleno de un byte (Pad1)";
    case 0x01:
        return "Relleno (PadN)";
    case 0x05:
        return "Alerta de router";
    case JumboOption:
        return "Carga útil jumbo";
    default:
        return nullptr;
    }
}

const char *ActionMeaning(unsigned action)
{
    // Indexed by the top two bits of the option type, so the order of the texts matters; the mask
    // below keeps the index within the four.
    static const char *const Meanings[4]
        = {"saltarla y seguir", "descartar el datagrama", "descartar y avisar por ICMP",
           "descartar y avisar por ICMP si el destino no es multicast"};
    return Meanings[action & 3];
}

// The option type byte with its action, change and rest bits (not for Pad1, whose byte is all
// it has).
void AddOptionType(TDecodeContext &context, std::uint32_t at, bool parts)
{
    context.AddNumber(TFieldKey::Ipv6OptionType, "Tipo", TFieldFormat::Hex, at, 1);
    // The whole byte is always shown; its parts need both an option that has them and detailed
    // output.
    if (!parts || !context.Detailed())
        return;
    context.Nest();
    const int action = context.AddNumber(TFieldKey::Ipv6OptionAction, "Acción si no se conoce",
                                         TFieldFormat::Decimal, at, 1, 0xC0);
    // A type of 0xC2 splits into action 0xC2 >> 6 = 3, change bit 0 and rest 2.
    context.SetMeaning(action, ActionMeaning(context.U8(at) >> 6));
    context.AddNumber(TFieldKey::Ipv6OptionChange, "Puede cambiar en ruta", TFieldFormat::Boolean,
                      at, 1, 0x20);
    context.AddNumber(TFieldKey::Ipv6OptionRest, "Resto del tipo", TFieldFormat::Hex, at, 1, 0x1F);
    context.Close();
}

// The options of a hop-by-hop or destination options header, from `at` to `end`.
void DecodeOptions(TDecodeContext &context, std::uint32_t at, std::uint32_t end, bool hopByHop)
{
    // The caller has checked that the whole header is held, so bytes before `end` can be read.
    // Each pass moves on by at least one byte.
    while (at < end) {
        const std::uint8_t type = context.U8(at);
        // Pad1 is a lone byte with no length. Without this branch the next option's type would be
        // taken for one.
        if (type == 0x00) {
            context.Open(OptionName(type), at, 1);
            AddOptionType(context, at, false);
            context.Close();
            ++at;
            continue;
        }
        // A type in the last byte has no length to read; 0 stands in until the check below reports
        // the option.
        const std::uint32_t length = at + 2 <= end ? context.U8(at + 1) : 0;
        // Clipped so the group stays inside its header: with 6 bytes left and a length of 10, it
        // covers 6 and not 12.
        const std::uint32_t size = std::min<std::uint32_t>(2 + length, end - at);
        const char *name = OptionName(type);
        const int option = context.Open(name != nullptr ? name : "Opción", at, size);
        if (context.Detailed() && name == nullptr) {
            std::string text = "tipo ";
            AppendHex(text, type, 2);
            context.SetText(option, std::move(text));
        }
        // Comes before the overrun check, so a cut option still shows its type.
        AddOptionType(context, at, true);
        // Ends this header's options but not the chain: DecodeIPv6Extensions still steps on by the
        // header's own length. The length byte is shown only when it lies inside the header.
        if (at + 2 > end || at + 2 + length > end) {
            if (at + 2 <= end)
                context.AddNumber(TFieldKey::Ipv6OptionLength, "Longitud", TFieldFormat::Decimal,
                                  at + 1, 1);
            context.Problem(option, TFieldProblem::OptionOverrun,
                            "la opción sigue más allá de su cabecera");
            context.Close();
            return;
        }
        // Unlike in IPv4, the length leaves out the type and length bytes: a jumbo option says 4
        // and takes up 6.
        const int lengthField = context.AddNumber(TFieldKey::Ipv6OptionLength, "Longitud",
                                                  TFieldFormat::Decimal, at + 1, 1);
        context.SetUnit(lengthField, "bytes");
        const std::uint32_t value = at + 2;
        if (type == 0x01) {
            context.Add(TFieldKey::Ipv6OptionPadN, "Relleno", TFieldFormat::Bytes, value, length,
                        0);
        } else if (type == 0x05 && length == 2 && hopByHop) {
            // Read as a value only in a hop-by-hop header and with exactly two bytes. Any other
            // placement or size ends in the generic branch below, which shows the bytes as data.
            const int alert = context.AddNumber(TFieldKey::Ipv6OptionRouterAlert, "Valor",
                                                TFieldFormat::Decimal, value, 2);
            const std::uint16_t what = context.U16(value);
            context.SetMeaning(alert, what == 0   ? "mensaje MLD"
                                      : what == 1 ? "mensaje RSVP"
                                      : what == 2 ? "red activa"
                                                  : nullptr);
        } else if (type == JumboOption && length == 4 && hopByHop) {
            const int jumbo
                = context.AddNumber(TFieldKey::Ipv6OptionJumbo, "Longitud de la carga útil",
                                    TFieldFormat::Decimal, value, 4);
            context.SetUnit(jumbo, "bytes");
            // The header's 16-bit field reaches 65535, so a jumbo length is valid only above that.
            // The value is still shown; the problem is attached to it.
            if (context.U32(value) <= 0xFFFF)
                context.Problem(jumbo, TFieldProblem::BadLength,
                                "una carga útil jumbo ha de pasar de 65535 bytes");
        } else if (length > 0) {
            // Types ending in 11110 are for experiments (RFC 4727).
            context.Add((type & 0x1F) == 0x1E ? TFieldKey::Ipv6OptionExperimental
                                              : TFieldKey::Ipv6OptionUnknown,
                        "Datos", TFieldFormat::Bytes, value, length, 0);
        }
        context.Close();
        // The overrun check keeps this at or before `end`. An option with no data still moves on
        // by its two leading bytes.
        at = value + length;
    }
}

// Gives nullptr for types with no name here; the number itself is shown in any case.
const char *RoutingTypeMeaning(unsigned type)
{
    switch (type) {
    case 0:
        return "ruta de origen (en desuso)";
    case 2:
        return "IPv6 móvil";
    case 3:
        return "RPL";
    case 4:
        return "enrutamiento por segmentos (SRH)";
    default:
        return nullptr;
    }
}

// A routing header's type and segments left, and the reserved bytes of types 0 and 2, as far as
// they were received.
void AddRoutingFixedFields(TDecodeContext &context, std::uint32_t at)
{
    // Also called for a header that was cut, so it asks for type and segments left together before
    // reading either.
    if (!context.Holds(at + 2, 2))
        return;
    const unsigned type = context.U8(at + 2);
    const int typeField
        = context.AddNumber(TFieldKey::Ipv6RoutingType, "Tipo", TFieldFormat::Decimal, at + 2, 1);
    context.SetMeaning(typeField, RoutingTypeMeaning(type));
    context.AddNumber(TFieldKey::Ipv6RoutingSegmentsLeft, "Segmentos restantes",
                      TFieldFormat::Decimal, at + 3, 1);
    // In type 4 these four bytes are real fields, and for the other types they belong to the raw
    // data. DecodeRouting adds both, so including them here would show them twice.
    if ((type == 0 || type == 2) && context.Holds(at + 4, 4))
        context.Add(type == 0 ? TFieldKey::Ipv6RoutingSourceReserved
                              : TFieldKey::Ipv6RoutingMobileReserved,
                    "Reservado", TFieldFormat::Bytes, at + 4, 4, 0);
}

// A whole routing header, at least 8 bytes long.
void DecodeRouting(TDecodeContext &context,
                   std::uint32_t at,
                   std::uint32_t length,
                   TNetworkPayload &payload)
{
    // Reading up to the eighth byte needs no check here, because the caller has turned away
    // headers below MinimumLength or not fully held.
    const unsigned type = context.U8(at + 2);
    const unsigned segmentsLeft = context.U8(at + 3);
    AddRoutingFixedFields(context, at);
    // Whole addresses after the 8 fixed bytes: a length of 40 gives (40 - 8) / 16 = 2. A remainder
    // under 16 bytes is not counted.
    const std::uint32_t addresses = (length - 8) / 16;
    // Points into the received bytes, and stays null for types whose addresses are not read. The
    // destination is replaced only when it is set and segments are left; with none left, the one
    // already in the payload stands.
    const std::uint8_t *final = nullptr;
    if (type == 0 || type == 2) {
        for (std::uint32_t i = 0; i < addresses; ++i)
            context.Add(type == 0 ? TFieldKey::Ipv6RoutingSourceAddress
                                  : TFieldKey::Ipv6RoutingHomeAddress,
                        type == 0 ? "Dirección" : "Dirección de origen (home address)",
                        TFieldFormat::IPv6, at + 8 + 16 * i, 16, 0);
        // Here the list runs in travel order, so the last address is the final one: with two of
        // them, the one at byte 24 of the header.
        if (addresses > 0)
            final = context.Bytes() + at + 8 + std::size_t(16) * (addresses - 1);
    } else if (type == 4) {
        context.AddNumber(TFieldKey::Ipv6RoutingSrhLastEntry, "Última entrada",
                          TFieldFormat::Decimal, at + 4, 1);
        context.AddNumber(TFieldKey::Ipv6RoutingSrhFlags, "Indicadores", TFieldFormat::Hex, at + 5,
                          1);
        context.Add(TFieldKey::Ipv6RoutingSrhTag, "Etiqueta", TFieldFormat::Bytes, at + 6, 2, 0);
        for (std::uint32_t i = 0; i < addresses; ++i)
            context.Add(TFieldKey::Ipv6RoutingSrhAddress, "Segmento", TFieldFormat::IPv6,
                        at + 8 + 16 * i, 16, 0);
        // The list holds the segments from the last to the first.
        if (addresses > 0)
            final = context.Bytes() + at + 8;
    } else if (length > 4) {
        // Types without a layout here, RPL among them, keep their bytes from the fifth on as raw
        // data and leave the destination alone.
        context.Add(TFieldKey::Ipv6RoutingData, "Datos", TFieldFormat::Bytes, at + 4, length - 4,
                    0);
    }
    // The transport's checksum is computed for where the datagram is going in the end.
    if (final != nullptr && segmentsLeft > 0)
        std::copy(final, final + 16, payload.Destination.begin());
}

// Only displays the header. The loop in DecodeIPv6Extensions reads the same word again to decide
// whether the chain goes on.
void DecodeFragment(TDecodeContext &context, std::uint32_t at)
{
    // Holds 13 bits of offset, 2 reserved and the more-fragments bit. For 0x05A9 the offset is
    // 0x05A9 >> 3 = 181 units, 181 * 8 = 1448 bytes, and the last bit says more fragments follow.
    const std::uint16_t word = context.U16(at + 2);
    context.AddNumber(TFieldKey::Ipv6FragmentReservedOctet, "Reservado", TFieldFormat::Hex, at + 1,
                      1);
    const int offset
        = context.AddNumber(TFieldKey::Ipv6FragmentOffset, "Desplazamiento del fragmento",
                            TFieldFormat::Decimal, at + 2, 2, 0xFFF8);
    if (context.Detailed()) {
        const unsigned units = word >> 3;
        context.SetText(offset,
                        std::to_string(units * 8) + " bytes (" + std::to_string(units) + " × 8)");
    }
    context.AddNumber(TFieldKey::Ipv6FragmentReservedBits, "Bits reservados", TFieldFormat::Decimal,
                      at + 2, 2, 0x0006);
    context.AddNumber(TFieldKey::Ipv6FragmentMore, "Más fragmentos", TFieldFormat::Boolean, at + 2,
                      2, 0x0001);
    const int id = context.AddNumber(TFieldKey::Ipv6FragmentId, "Identificación", TFieldFormat::Hex,
                                     at + 4, 4);
    if (context.Detailed()) {
        std::string text;
        AppendHex(text, context.U32(at + 4), 8);
        text += " (";
        AppendDecimal(text, context.U32(at + 4));
        text += ')';
        context.SetText(id, std::move(text));
    }
}

// An authentication header's fields as far as they were received: its integrity check value
// only when the whole header was.
void DecodeAuthentication(TDecodeContext &context, std::uint32_t at, std::uint32_t length)
{
    // Serves whole and cut headers alike: each field checks for its own bytes, so a cut header
    // shows the fields that arrived before the break.
    if (!context.Holds(at + 2, 2))
        return;
    context.Add(TFieldKey::AhReserved, "Reservado", TFieldFormat::Bytes, at + 2, 2, 0);
    if (context.Holds(at + 4, 4))
        context.AddNumber(TFieldKey::AhSpi, "Índice de parámetros de seguridad (SPI)",
                          TFieldFormat::Hex, at + 4, 4);
    if (context.Holds(at + 8, 4))
        context.AddNumber(TFieldKey::AhSequence, "Número de secuencia", TFieldFormat::Decimal,
                          at + 8, 4);
    // Everything after the 12 fixed bytes is the check value: a 24-byte header has 12 bytes of it,
    // a 12-byte one has none.
    if (length > 12 && context.Holds(at, length))
        context.Add(TFieldKey::AhIcv, "Valor de comprobación de integridad (ICV)",
                    TFieldFormat::Bytes, at + 12, length - 12, 0);
}

// The smallest header of each kind that holds its fixed fields.
std::uint32_t MinimumLength(std::uint8_t type)
{
    // An authentication header has its SPI and sequence number after the first four bytes, which
    // makes 12; the others have 8.
    return type == Authentication ? 12 : 8;
}

} // namespace

// The payload is both input and cursor. Each pass decodes the header at its Offset, then takes
// over that header's next type and moves past it. When the loop ends by itself, the payload
// describes the first thing that is not an extension header. After a cut it still points at the
// header that failed, and after a later fragment at the fragment's data.
TIPv6Chain DecodeIPv6Extensions(TDecodeContext &context, TNetworkPayload &payload)
{
    const bool quoted = context.Quoted();
    TIPv6Chain chain;
    // A datagram with no extension headers makes no pass, and its payload comes back unchanged.
    while (IsIPv6Extension(payload.Protocol)) {
        const std::uint8_t type = payload.Protocol;
        const std::uint32_t at = payload.Offset;
        const std::uint32_t held = payload.Available;
        if (held < 2 || !context.Holds(at, 2)) {
            // Not even its next header and length: nothing of what follows can be read.
            const int header = context.Open(HeaderName(type), at, std::min<std::uint32_t>(held, 2));
            // Less available than claimed means the capture stopped early. A payload of 8 with 1
            // byte held is missing bytes; a payload of 1 with 1 held is too small for any header.
            // Quoted datagrams get neither message here.
            if (!quoted)
                context.Problem(
                    header,
                    held < payload.Length ? TFieldProblem::MissingBytes : TFieldProblem::BadLength,
                    held < payload.Length ? "la cabecera sigue más allá de los bytes recibidos"
                                          : "la cabecera no cabe en la carga útil");
            context.Close();
            chain.End = TIPv6Chain::Cut;
            return chain;
        }
        // The type is needed because these headers do not count their length alike: the
        // authentication header uses 4-byte units, and a fragment header has a fixed size with no
        // length byte.
        const std::uint32_t length = IPv6ExtensionLength(type, context.U8(at + 1));
        const int header = context.Open(HeaderName(type), at, std::min(length, held));
        // Also serves as the test for a header that carries options, here and further down.
        const TOptionsKeys *options = type == HopByHop             ? &HopByHopKeys
                                      : type == DestinationOptions ? &DestinationKeys
                                                                   : nullptr;
        const TFieldKey nextKey = options != nullptr ? options->Next
                                  : type == Routing  ? TFieldKey::Ipv6RoutingNext
                                  : type == Fragment ? TFieldKey::Ipv6FragmentNext
                                                     : TFieldKey::AhNextHeader;
        AddNext(context, nextKey, at);
        // A fragment header has no branch here, since its second byte is reserved; DecodeFragment
        // shows it.
        if (options != nullptr)
            AddLength(context, options->Length, options->Bytes, at + 1, length);
        else if (type == Routing)
            AddLength(context, TFieldKey::Ipv6RoutingLength, TFieldKey::Ipv6RoutingBytes, at + 1,
                      length);
        else if (type == Authentication)
            AddLength(context, TFieldKey::AhLength, TFieldKey::None, at + 1, length);
        // The order of these checks sets the message. With 16 bytes claimed in a payload of 8, the
        // length is wrong even if the capture was cut as well; in a payload of 40 with 10 held,
        // bytes are missing.
        const bool tooShort = length < MinimumLength(type);
        if (tooShort || length > payload.Length || !context.Holds(at, length)) {
            std::string detail;
            TFieldProblem problem = TFieldProblem::BadLength;
            if (tooShort) {
                detail = "la cabecera dice " + std::to_string(length) + " bytes; el mínimo es "
                         + std::to_string(MinimumLength(type));
            } else if (length > payload.Length) {
                detail = "la cabecera de " + std::to_string(length)
                         + " bytes no cabe en la carga útil de " + std::to_string(payload.Length);
            } else {
                problem = TFieldProblem::MissingBytes;
                detail = "la cabecera de " + std::to_string(length)
                         + " bytes sigue más allá de los " + std::to_string(held) + " recibidos";
            }
            // What the cut header still holds of its fixed fields.
            if (problem == TFieldProblem::MissingBytes && type == Routing)
                AddRoutingFixedFields(context, at);
            else if (problem == TFieldProblem::MissingBytes && type == Authentication)
                DecodeAuthentication(context, at, length);
            // A quoted datagram may well be cut short; what it says is wrong is still wrong.
            if (!quoted || problem != TFieldProblem::MissingBytes)
                context.Problem(header, problem, detail);
            context.Close();
            // The next position depends on a length that is wrong or not fully held, so the chain
            // stops and the caller decodes no transport.
            chain.End = TIPv6Chain::Cut;
            return chain;
        }
        // The whole header is held from here on, which the decoders below count on. Options start
        // after the next-header and length bytes.
        if (options != nullptr) {
            DecodeOptions(context, at + 2, at + length, type == HopByHop);
        } else if (type == Routing) {
            // Takes the payload because it may replace the destination, before the cursor moves.
            DecodeRouting(context, at, length, payload);
        } else if (type == Fragment) {
            DecodeFragment(context, at);
        } else {
            DecodeAuthentication(context, at, length);
        }
        if (context.Detailed()) {
            // The name may be null for a protocol with none, and the number then takes its place
            // in the text.
            const char *next = IpProtocolName(context.U8(at));
            context.SetText(header, next != nullptr
                                        ? std::string("siguiente: ") + next
                                        : "siguiente: " + std::to_string(context.U8(at)));
        }
        context.Close();
        // Done only after decoding, which still needed the old offset. With Offset 40 and Length
        // 100, an 8-byte header leaves 48 and 92. The checks above keep the header within both the
        // claimed and the held bytes, so neither count wraps.
        payload.Protocol = context.U8(at);
        payload.Offset += length;
        payload.Length -= length;
        payload.Available -= length;
        if (type == Fragment) {
            const std::uint16_t word = context.U16(at + 2);
            const std::uint32_t offset = std::uint32_t(word >> 3) * 8;
            // After a nonzero offset the bytes are the middle of something, so the loop must stop
            // even if the next type names another extension header. At offset 0 the chain goes on,
            // as the first fragment still holds the headers that follow.
            if (offset > 0) {
                chain.End = TIPv6Chain::LaterFragment;
                chain.FragmentOffset = offset;
                return chain;
            }
            // The transport's lengths and checksum count bytes in other fragments.
            payload.Fragmented = payload.Fragmented || (word & 1) != 0;
        }
    }
    // Reached when the next type is not an extension header, with End as the chain was
    // constructed.
    return chain;
}
