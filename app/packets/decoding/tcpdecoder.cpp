// SPDX-License-Identifier: MIT
#include "tcpdecoder.h"

#include "decodecontext.h"
#include "fieldtext.h"
#include "internetchecksum.h"
#include "servicenames.h"
#include "tcpflowbases.h"
#include "tcpoptions.h"
#include "transportchecksum.h"

#include "capture/ipv6header.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns a TCP header into fields of the context, and feeds the flows that make its sequence
// numbers relative. DecodeTcp adds what the received bytes hold, in header order, with AddPort and
// AddFlags for the fields that need more than a number, and fills the summary unless the segment
// is quoted. LearnTcpFlow takes a raw datagram instead and hands the same values to the flows
// without adding fields. Both meet in TTcpFlowBases::Bases, which must be given the sender as
// source and the receiver as destination each time.
constexpr int SynFlag = 0x002;
constexpr int FinFlag = 0x001;
constexpr int AckFlag = 0x010;

// One flag, or a run of bits shown as one. A null `Short` keeps it out of the summary in brackets.
struct TFlagBit
{
    std::uint32_t Mask;
    TFieldKey Key;
    const char *Name;
    const char *Short; // in the flags' summary
    char Letter;       // in tcp.flags.str
};

// From the highest bit to the lowest, which is also the order of the names and letters shown. The
// masks cover the twelve bits of 0x0FFF once each; a gap would shift the letters.
constexpr TFlagBit FlagBits[] = {
    {0x0E00, TFieldKey::TcpFlagReserved, "Reservado", nullptr, 'R'},
    {0x0100, TFieldKey::TcpFlagAe, "ECN exacta (AE)", "AE", 'A'},
    {0x0080, TFieldKey::TcpFlagCwr, "Ventana de congestión reducida (CWR)", "CWR", 'C'},
    {0x0040, TFieldKey::TcpFlagEce, "Eco de ECN (ECE)", "ECE", 'E'},
    {0x0020, TFieldKey::TcpFlagUrg, "Urgente (URG)", "URG", 'U'},
    {0x0010, TFieldKey::TcpFlagAck, "Acuse (ACK)", "ACK", 'A'},
    {0x0008, TFieldKey::TcpFlagPush, "Entrega inmediata (PSH)", "PSH", 'P'},
    {0x0004, TFieldKey::TcpFlagReset, "Reinicio (RST)", "RST", 'R'},
    {0x0002, TFieldKey::TcpFlagSyn, "Sincronización (SYN)", "SYN", 'S'},
    {0x0001, TFieldKey::TcpFlagFin, "Fin (FIN)", "FIN", 'F'},
};

// The caller checks that both bytes are there. The name is looked up just for the detailed view,
// so a plain decoding does not need the services table.
void AddPort(TDecodeContext &context, TFieldKey key, const char *name, std::uint32_t at)
{
    const int field = context.AddNumber(key, name, TFieldFormat::Decimal, at, 2);
    if (context.Detailed())
        context.SetMeaning(
            field, TServiceNames::System().Name(context.U16(at), TServiceNames::TTransport::Tcp));
}

// `flags` must be the same twelve bits that lie at `at`: the texts are made from it, the fields
// from the bytes.
void AddFlags(TDecodeContext &context, std::uint32_t at, int flags)
{
    const int field
        = context.AddNumber(TFieldKey::TcpFlags, "Indicadores", TFieldFormat::Hex, at, 2, 0x0FFF);
    if (!context.Detailed())
        return;
    std::string shown;
    AppendHex(shown, std::uint32_t(flags), 4);
    std::string names;
    // For 0x012 this gives "ACK, SYN". With no named flag set the brackets are left out.
    for (const TFlagBit &bit : FlagBits) {
        if (bit.Short != nullptr && (flags & int(bit.Mask)) != 0) {
            names += names.empty() ? "" : ", ";
            names += bit.Short;
        }
    }
    if (!names.empty())
        shown += " (" + names + ")";
    context.SetText(field, std::move(shown));
    context.Nest();
    std::string letters;
    for (const TFlagBit &bit : FlagBits) {
        const int bitField
            = context.AddNumber(bit.Key, bit.Name, TFieldFormat::Boolean, at, 2, bit.Mask);
        // The reserved entry spans three bits, so its value may exceed 1, while a Boolean field
        // holds 0 or 1.
        if (TPacketField *flag = context.Field(bitField))
            flag->Value = flag->Value != 0;
        // The reserved bits take one letter each.
        for (std::uint32_t mask = bit.Mask; mask != 0; mask &= mask - 1) {
            // Isolates the lowest bit set, and the loop's step clears it: 0x0E00 gives 0x0200,
            // 0x0400 and 0x0800. The dot takes more than one byte in UTF-8, hence strings and not
            // characters. For 0x012 the whole text is "·······A··S·".
            const std::uint32_t one = mask & (~mask + 1);
            letters += (flags & int(one)) != 0 ? std::string(1, bit.Letter) : std::string("·");
        }
    }
    const int text = context.Add(TFieldKey::TcpFlagsText, "Indicadores en letras",
                                 TFieldFormat::Text, at, 2, 0);
    context.SetText(text, std::move(letters));
    context.Close();
}

// Marks the number as relative, so that it is not taken for the one in the header.
std::string RelativeText(std::uint32_t value, bool relative)
{
    std::string text;
    AppendDecimal(text, value);
    if (relative)
        text += " (relativo)";
    return text;
}

} // namespace

// Every read is preceded by a Holds, so a header cut short still shows the fields that arrived. A
// quoted segment leaves the summary alone except for its two ports, because the rest of the
// summary describes the outer datagram.
void DecodeTcp(TDecodeContext &context, const TNetworkPayload &payload)
{
    TDatagramSummary &summary = context.Summary();
    const bool quoted = context.Quoted();
    const std::uint32_t at = payload.Offset;
    const std::uint32_t available = payload.Available;
    const bool wholeHeader = context.Holds(at, 20);
    // The top four bits count words of 4 bytes: 0x50 gives 20 and 0x80 gives 32. It is 0 when the
    // byte was not received.
    const std::uint32_t headerLength
        = context.Holds(at + 12, 1) ? std::uint32_t(context.U8(at + 12) >> 4) * 4 : 0;
    // The group covers at least the fixed 20 bytes, even when the length field says less, but no
    // more than was received.
    const int root = context.Open("Protocolo de control de transmisión (TCP)", at,
                                  std::min(available, std::max(headerLength, 20u)));
    if (!quoted)
        summary.Transport = TDatagramSummary::TTransport::Tcp;
    // Not a problem in a quote, since an ICMP error may carry as little as the first 8 bytes of
    // the segment.
    if (!wholeHeader && !quoted)
        context.Problem(root, TFieldProblem::MissingBytes,
                        "la cabecera TCP sigue más allá de los " + std::to_string(available)
                            + " bytes recibidos");

    if (context.Holds(at, 2))
        AddPort(context, TFieldKey::TcpSourcePort, "Puerto de origen", at);
    if (context.Holds(at + 2, 2))
        AddPort(context, TFieldKey::TcpDestinationPort, "Puerto de destino", at + 2);
    if (context.Holds(at, 4) && quoted) {
        context.Summary().QuotedSourcePort = context.U16(at);
        context.Summary().QuotedDestinationPort = context.U16(at + 2);
    }
    if (context.Detailed() && context.Holds(at, 4))
        context.SetText(root, std::to_string(context.U16(at)) + " → "
                                  + std::to_string(context.U16(at + 2)));

    const int flags = context.Holds(at + 12, 2) ? context.U16(at + 12) & 0x0FFF : 0;
    // Tells flags that were not received from flags that are all clear, as both give 0 above.
    const bool hasFlags = context.Holds(at + 12, 2);
    // Measured against the length the datagram declares and not against the bytes received, so a
    // capture cut short keeps its true segment length: 1480 less a header of 32 is 1448. A length
    // of -1 means it cannot be known.
    const bool headerFits = headerLength >= 20 && headerLength <= payload.Length;
    const std::int64_t segmentLength
        = headerFits ? std::int64_t(payload.Length) - std::int64_t(headerLength) : -1;

    // Relative numbers need the flows, the flags and the whole header.
    TTcpBases bases;
    // Bases also learns from what it is given, as LearnTcpFlow relies on. Quoted segments stay
    // out, as they are copies of earlier traffic and not new segments of a flow.
    if (!quoted && wholeHeader && context.Flows() != nullptr) {
        TTcpEndpoints ends;
        ends.Family = payload.Family;
        ends.Source = payload.Source;
        ends.Destination = payload.Destination;
        ends.SourcePort = context.U16(at);
        ends.DestinationPort = context.U16(at + 2);
        bases = context.Flows()->Bases(ends, context.U32(at + 4), context.U32(at + 8), flags);
    }
    if (!quoted && segmentLength >= 0) {
        summary.PayloadLength = segmentLength;
        // A length of 0 marks a value worked out and not read; the offset just ties it to the
        // header.
        context.Add(TFieldKey::TcpLength, "Longitud del segmento", TFieldFormat::Decimal, at, 0,
                    std::uint64_t(segmentLength));
    }
    if (context.Holds(at + 4, 4)) {
        const std::uint32_t raw = context.U32(at + 4);
        if (bases.HasSequenceBase) {
            // Unsigned subtraction goes on through the wrap of the sequence space: 5 less a base
            // of 0xFFFFFFFB is 10.
            const std::uint32_t relative = raw - bases.SequenceBase;
            const int field = context.Add(TFieldKey::TcpSeq, "Número de secuencia",
                                          TFieldFormat::Decimal, at + 4, 4, relative);
            if (context.Detailed())
                context.SetText(field, RelativeText(relative, true));
        } else {
            context.Add(TFieldKey::TcpSeq, "Número de secuencia", TFieldFormat::Decimal, at + 4, 4,
                        raw);
        }
        if (!quoted)
            context.Add(TFieldKey::TcpSeqRaw, "Número de secuencia (bruto)", TFieldFormat::Decimal,
                        at + 4, 4, raw);
        if (!quoted && hasFlags && segmentLength >= 0) {
            const std::uint32_t base = bases.HasSequenceBase ? bases.SequenceBase : 0;
            // SYN and FIN take one sequence number each, besides the data. A SYN without data at
            // its own base gives 1, and relative number 1 with 1448 bytes gives 1449. Without a
            // base the result is absolute.
            const std::uint32_t next = raw - base + std::uint32_t(segmentLength)
                                       + ((flags & SynFlag) ? 1 : 0) + ((flags & FinFlag) ? 1 : 0);
            const int field = context.Add(TFieldKey::TcpNextSeq, "Siguiente número de secuencia",
                                          TFieldFormat::Decimal, at, 0, next);
            if (context.Detailed())
                context.SetText(field, RelativeText(next, bases.HasSequenceBase));
        }
    }
    if (context.Holds(at + 8, 4)) {
        const std::uint32_t raw = context.U32(at + 8);
        // Without ACK the field means nothing: it is shown as it stands.
        const bool relative = bases.HasAckBase && (flags & AckFlag);
        const std::uint32_t shown = relative ? raw - bases.AckBase : raw;
        const int field = context.Add(TFieldKey::TcpAck, "Número de acuse", TFieldFormat::Decimal,
                                      at + 8, 4, shown);
        if (context.Detailed())
            context.SetText(field, RelativeText(shown, relative));
        context.Add(TFieldKey::TcpAckRaw, "Número de acuse (bruto)", TFieldFormat::Decimal, at + 8,
                    4, raw);
    }
    if (context.Holds(at + 12, 1)) {
        const int field = context.Add(TFieldKey::TcpHeaderLength, "Longitud de cabecera",
                                      TFieldFormat::Decimal, at + 12, 1, headerLength);
        // Set by hand because the value added is already in bytes, while the header holds a count
        // of words in the upper half of the byte.
        if (TPacketField *length = context.Field(field)) {
            length->BitMask = 0xF0;
            length->Unit = "bytes";
        }
        // Either problem also makes `headerFits` false, so neither options, data nor segment
        // length are worked out from a length that cannot be right.
        if (headerLength < 20)
            context.Problem(field, TFieldProblem::BadLength,
                            "la cabecera dice " + std::to_string(headerLength)
                                + " bytes; el mínimo es 20");
        else if (headerLength > payload.Length)
            context.Problem(field, TFieldProblem::BadLength,
                            "la cabecera de " + std::to_string(headerLength)
                                + " bytes no cabe en los " + std::to_string(payload.Length)
                                + " del datagrama");
    }
    if (hasFlags) {
        AddFlags(context, at + 12, flags);
        if (!quoted)
            summary.TcpFlags = flags;
    }
    if (context.Holds(at + 14, 2)) {
        context.AddNumber(TFieldKey::TcpWindow, "Ventana", TFieldFormat::Decimal, at + 14, 2);
        if (!quoted)
            summary.TcpWindow = context.U16(at + 14);
    }
    if (context.Holds(at + 16, 2)) {
        // The checksum covers the whole segment as declared, so that length is passed and not the
        // number of bytes received.
        TTransportChecksum check;
        check.Key = TFieldKey::TcpChecksum;
        check.StatusKey = TFieldKey::TcpChecksumStatus;
        check.At = at + 16;
        check.SegmentLength = payload.Length;
        AddTransportChecksum(context, payload, check);
    }
    if (context.Holds(at + 18, 2))
        context.AddNumber(TFieldKey::TcpUrgentPointer, "Puntero urgente", TFieldFormat::Decimal,
                          at + 18, 2);
    if (headerFits && headerLength > 20 && context.Holds(at + 20, 1)) {
        // Options are cut to what arrived: a header of 32 with 26 bytes available leaves 6. The
        // Holds above, under the limit set by DecodeTransport, means more than 20 are available,
        // so the subtraction does not wrap.
        const std::uint32_t optionBytes = std::min<std::uint32_t>(headerLength, available) - 20;
        const int mss
            = DecodeTcpOptions(context, at + 20, optionBytes, bases.HasAckBase ? &bases : nullptr);
        if (!quoted)
            summary.TcpMss = mss;
    }
    // Closed before the data is added, which makes the data a neighbour of the TCP group and not
    // one of its fields.
    context.Close();
    if (headerFits && available > headerLength)
        context.Add(TFieldKey::None, quoted ? "Datos citados" : "Datos", TFieldFormat::Bytes,
                    at + headerLength, available - headerLength, 0);
}

// Lets the flows see a segment without decoding it. Anything that is not a first or whole TCP
// segment with its 20 fixed bytes present returns without touching them.
void LearnTcpFlow(const std::uint8_t *bytes, std::size_t length, TTcpFlowBases &flows)
{
    // Twenty bytes cover every fixed IPv4 offset read below, the last being 19.
    if (length < 20)
        return;
    const auto u16 = [bytes](std::size_t offset) {
        return std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
    };
    const auto u32 = [&u16](std::size_t offset) {
        return std::uint32_t(u16(offset)) << 16 | u16(offset + 2);
    };
    TTcpEndpoints ends;
    std::size_t at = 0;
    if ((bytes[0] >> 4) == 4) {
        if (bytes[9] != 6 || ((bytes[6] << 8 | bytes[7]) & 0x1FFF) != 0)
            return; // not TCP, or a later fragment: no TCP header in it
        // The header length in words of 4 bytes: 0x45 gives 20, and 0x46, with one word of
        // options, gives 24. Less than 20 cannot hold the addresses.
        at = std::size_t(bytes[0] & 0x0F) * 4;
        if (at < 20)
            return;
        ends.Family = 4;
        std::memcpy(ends.Source.data(), bytes + 12, 4);
        std::memcpy(ends.Destination.data(), bytes + 16, 4);
    } else if ((bytes[0] >> 4) == 6) {
        const TIPv6Walk walk = WalkIPv6(bytes, length);
        // The walk has passed any extension headers, so the protocol tested is the one they carry,
        // and `UpperOffset` is where its header starts.
        if (walk.Protocol != 6 || walk.LaterFragment())
            return;
        at = walk.UpperOffset;
        ends.Family = 6;
        std::memcpy(ends.Source.data(), bytes + ipv6header::SourceAddressOffset, 16);
        std::memcpy(ends.Destination.data(), bytes + ipv6header::DestinationAddressOffset, 16);
    } else {
        return;
    }
    // The first test must come first: with `at` beyond `length` the unsigned subtraction would
    // wrap to a huge number and pass the second.
    if (at > length || length - at < 20)
        return;
    ends.SourcePort = u16(at);
    ends.DestinationPort = u16(at + 2);
    // The same arguments as in DecodeTcp, with the flags cut to the same twelve bits. The bases
    // returned are dropped, as just the learning matters here.
    flows.Bases(ends, u32(at + 4), u32(at + 8), u16(at + 12) & 0x0FFF);
}
