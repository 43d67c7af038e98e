// SPDX-License-Identifier: MIT
#include "ipv6decoder.h"

#include "decodecontext.h"
#include "dsfield.h"
#include "fieldtext.h"
#include "ipv6extensions.h"
#include "networklayer.h"

#include "capture/ipv6header.h"

#include <algorithm>
#include <cstring>

namespace {

// Decodes an IPv6 header into fields and sends what it carries on its way. DecodeIPv6 shows the
// header fields that were received, settles the payload length, and gathers protocol, addresses
// and extent in a TNetworkPayload. DecodeIPv6Extensions then moves that payload past the extension
// headers and may replace its destination, so it has to run before DecodeTransport. How the chain
// ended decides whether the rest goes to the transport, is shown as a later fragment, or gets no
// further decoding. A quoted datagram takes the same path but fills its own summary members. The
// traffic class helper reads a full four-byte word, which its caller checks for first.
void AddTrafficClass(TDecodeContext &context, std::uint32_t offset)
{
    // The class straddles the first two bytes, after the 4-bit version. For 0x6B80, shifting by 4
    // and masking gives 0xB8: DSCP 0xB8 >> 2 = 46 and ECN 0xB8 & 3 = 0.
    const std::uint32_t trafficClass = (context.U16(offset) >> 4) & 0xFF;
    // The masks apply to the 32-bit word at `offset`: 0x0FF00000 is the class, 0x0FC00000 its
    // upper six bits and 0x00300000 its lower two.
    const int field = context.AddNumber(TFieldKey::Ipv6TrafficClass, "Clase de tráfico",
                                        TFieldFormat::Hex, offset, 4, 0x0FF00000);
    context.SetText(field, DsFieldText(trafficClass, 2));
    context.Nest();
    const int dscp = context.AddNumber(TFieldKey::Ipv6Dscp,
                                       "Punto de código de servicios diferenciados (DSCP)",
                                       TFieldFormat::Decimal, offset, 4, 0x0FC00000);
    context.SetMeaning(dscp, DscpName(trafficClass >> 2));
    const int ecn
        = context.AddNumber(TFieldKey::Ipv6Ecn, "Notificación explícita de congestión (ECN)",
                            TFieldFormat::Decimal, offset, 4, 0x00300000);
    context.SetMeaning(ecn, EcnName(trafficClass & 3));
    context.Close();
}

std::string AddressText(const std::uint8_t *address)
{
    std::string text;
    AppendIPv6(text, address);
    return text;
}

} // namespace

// `offset` must not lie past the context's length, since the received size comes from an unsigned
// narrowing of their difference.
void DecodeIPv6(TDecodeContext &context, std::uint32_t offset)
{
    using namespace ipv6header;
    TDatagramSummary &summary = context.Summary();
    // Keeps a quoted datagram from overwriting the outer one's version, hop limit, protocol and
    // fragment data in the summary.
    const bool quoted = context.Quoted();
    if (!quoted)
        summary.Version = 6;
    const std::uint32_t received = std::uint32_t(context.Length() - offset);
    // The length is provisional, clipped to what was received; it is set again once the extension
    // headers have been walked.
    const int root
        = context.Open(quoted ? "Datagrama IPv6 citado" : "Protocolo de Internet versión 6", offset,
                       std::min<std::uint32_t>(received, HeaderLength));
    context.AddNumber(TFieldKey::Ipv6Version, "Versión", TFieldFormat::Decimal, offset, 1, 0xF0);
    // Positions count from the header's start. Each field asks for its own bytes, so a header cut
    // in the middle still shows the part that arrived.
    const auto holds = [&](std::uint32_t at, std::uint32_t width) {
        return context.Holds(offset + at, width);
    };
    const bool wholeHeader = holds(0, HeaderLength);
    if (!wholeHeader)
        context.Problem(root, TFieldProblem::MissingBytes,
                        "la cabecera de 40 bytes sigue más allá de los " + std::to_string(received)
                            + " recibidos");
    if (holds(0, 4)) {
        if (context.Detailed())
            AddTrafficClass(context, offset);
        // The label is the low 20 bits of these three bytes; the top four bits belong to the
        // traffic class.
        context.AddNumber(TFieldKey::Ipv6FlowLabel, "Etiqueta de flujo", TFieldFormat::Hex,
                          offset + 1, 3, 0x0FFFFF);
    }
    std::uint32_t payloadLength = 0;
    bool offloaded = false;
    int lengthField = -1;
    if (holds(PayloadLengthOffset, 2)) {
        const std::uint16_t carried = context.U16(offset + PayloadLengthOffset);
        lengthField = context.AddNumber(TFieldKey::Ipv6PayloadLength, "Longitud de la carga útil",
                                        TFieldFormat::Decimal, offset + PayloadLengthOffset, 2);
        context.SetUnit(lengthField, "bytes");
        // Only a 0 sends the chain to be walked for a jumbogram's option.
        const std::int64_t jumbo
            = carried == 0 ? WalkIPv6(context.Bytes() + offset, received).PayloadLength : -1;
        // Taken as stated even when more than was received. The clipping comes later, in `end`.
        if (carried != 0) {
            payloadLength = carried;
        } else if (jumbo >= 0) {
            // WalkIPv6 has looked ahead for this value; the option itself becomes a field only
            // when DecodeIPv6Extensions reaches it.
            payloadLength = std::uint32_t(jumbo);
            context.SetMeaning(lengthField, "0 en la cabecera: jumbograma, la longitud la da su "
                                            "opción salto a salto");
        } else if (wholeHeader) {
            // Segmentation offload and large sends hand over whole datagrams with the field 0.
            offloaded = !quoted;
            // The whole header is held, so this cannot wrap: 1500 received bytes give a payload of
            // 1460. It also means no bytes are left over to count as padding.
            payloadLength = received - HeaderLength;
            context.SetMeaning(lengthField, "0 en la cabecera: descarga de segmentación, se toma "
                                            "la longitud recibida");
        }
        // The sum is made in 64 bits because a jumbo length near the top of 32 bits plus 40 would
        // wrap. With a payload of 1460 and 1000 bytes received, the message says 1000 of 1500. A
        // quoted datagram gets no such message.
        if (wholeHeader && HeaderLength + std::uint64_t(payloadLength) > received && !quoted)
            context.Problem(lengthField, TFieldProblem::MissingBytes,
                            "se recibieron " + std::to_string(received) + " de sus "
                                + std::to_string(HeaderLength + std::uint64_t(payloadLength))
                                + " bytes");
    }
    TNetworkPayload payload;
    payload.Family = 6;
    payload.Offloaded = offloaded;
    const bool hasNext = holds(NextHeaderOffset, 1);
    if (hasNext) {
        // Only the first link of the chain; DecodeIPv6Extensions replaces it with each following
        // header's value.
        payload.Protocol = context.U8(offset + NextHeaderOffset);
        const int field = context.AddNumber(TFieldKey::Ipv6NextHeader, "Cabecera siguiente",
                                            TFieldFormat::Decimal, offset + NextHeaderOffset, 1);
        if (context.Detailed())
            context.SetMeaning(field, IpProtocolName(payload.Protocol));
    }
    if (holds(HopLimitOffset, 1)) {
        context.AddNumber(TFieldKey::Ipv6HopLimit, "Límite de saltos", TFieldFormat::Decimal,
                          offset + HopLimitOffset, 1);
        if (!quoted)
            summary.Ttl = context.U8(offset + HopLimitOffset);
    }
    if (holds(SourceAddressOffset, 16)) {
        context.Add(TFieldKey::Ipv6Source, "Origen", TFieldFormat::IPv6,
                    offset + SourceAddressOffset, 16, 0);
        std::memcpy(payload.Source.data(), context.Bytes() + offset + SourceAddressOffset, 16);
    }
    if (holds(DestinationAddressOffset, 16)) {
        context.Add(TFieldKey::Ipv6Destination, "Destino", TFieldFormat::IPv6,
                    offset + DestinationAddressOffset, 16, 0);
        // The payload gets its own copy, so a routing header can later put another destination
        // there without touching the received bytes.
        std::memcpy(payload.Destination.data(), context.Bytes() + offset + DestinationAddressOffset,
                    16);
        if (quoted) {
            summary.QuotedVersion = 6;
            summary.QuotedSource = payload.Source;
            summary.QuotedDestination = payload.Destination;
        }
        // Built before the extension headers are read, so the text shows the header's own
        // destination and not a routing header's final one.
        if (context.Detailed())
            context.SetText(root, AddressText(payload.Source.data()) + " → "
                                      + AddressText(payload.Destination.data()));
    }
    if (!wholeHeader || !hasNext) {
        context.Close();
        return; // no payload can be told apart
    }

    // Counted from the datagram's start, the smaller of what it claims and what arrived. A payload
    // of 10 in 60 received bytes ends at 50 and leaves 10 of padding.
    const std::uint32_t end = std::uint32_t(
        std::min<std::uint64_t>(HeaderLength + std::uint64_t(payloadLength), received));
    payload.Offset = offset + HeaderLength;
    // Length is what the datagram claims and Available what arrived. The extension decoder
    // compares the two to tell a cut capture from a wrong length. Available cannot wrap, as a
    // whole header makes `end` at least 40.
    payload.Length = payloadLength;
    payload.Available = end - HeaderLength;
    // The extension headers read only the payload's bytes, not a link layer's padding after it.
    const std::size_t whole = context.Limit(offset + end);
    const TIPv6Chain chain = DecodeIPv6Extensions(context, payload);
    // Put back before the padding field is added, since that lies beyond the limit.
    context.Unlimit(whole);
    // The payload's offset has moved past the extension headers, so the root now covers them too:
    // 48 bytes with one 8-byte header.
    if (TPacketField *header = context.Field(root))
        header->Length = std::min(payload.Offset, offset + end) - offset;
    context.Close();

    // A later fragment starts in the middle of the data, so no transport header is looked for. A
    // chain that was cut matches neither branch: its summary protocol is not set and the transport
    // is not called.
    if (chain.End == TIPv6Chain::LaterFragment) {
        if (!quoted) {
            summary.LaterFragment = true;
            summary.FragmentOffset = chain.FragmentOffset;
            summary.Protocol = payload.Protocol;
        }
        const int field = context.Add(TFieldKey::None, "Fragmento", TFieldFormat::Bytes,
                                      payload.Offset, payload.Available, 0);
        if (context.Detailed())
            context.SetText(field, "fragmento, desplazamiento "
                                       + std::to_string(chain.FragmentOffset) + " ("
                                       + std::to_string(payload.Length) + " bytes)");
    } else if (chain.End == TIPv6Chain::Upper) {
        if (quoted) {
            summary.QuotedProtocol = payload.Protocol;
        } else {
            summary.Protocol = payload.Protocol;
            summary.FirstFragment = payload.Fragmented;
        }
        DecodeTransport(context, payload);
    }
    // What follows the datagram in the received bytes: a link layer's padding.
    if (!quoted && end < received)
        context.Add(TFieldKey::None, "Relleno tras el datagrama", TFieldFormat::Bytes, offset + end,
                    received - end, 0);
}
