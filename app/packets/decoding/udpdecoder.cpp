// SPDX-License-Identifier: MIT
#include "udpdecoder.h"

#include "decodecontext.h"
#include "dnsdecoder.h"
#include "servicenames.h"
#include "transportchecksum.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using TApplicationDecoder = void (*)(TDecodeContext &, std::uint32_t, std::uint32_t);

// Decodes a UDP header as far as it was received, then hands the data to an application decoder
// chosen by port or adds it as plain bytes. The length field steers the rest: if it fits, it sets
// what the checksum covers and where the data ends; if not, the checksum falls back on the IP
// payload's length and the data is left out. A quoted header takes the same path, but its ports go
// to the summary's quoted fields and its data is not given to an application decoder.
struct TPortEntry
{
    std::uint16_t Port;
    TApplicationDecoder Decode;
};

// What UDP carries, by either port.
constexpr std::array<TPortEntry, 1> Applications = {{
    {53, DecodeDns},
}};

// Reads two bytes at `at`, which the caller has to have tested with Holds. The service name is
// looked up only for a detailed context.
void AddPort(TDecodeContext &context, TFieldKey key, const char *name, std::uint32_t at)
{
    const int field = context.AddNumber(key, name, TFieldFormat::Decimal, at, 2);
    if (context.Detailed())
        context.SetMeaning(
            field, TServiceNames::System().Name(context.U16(at), TServiceNames::TTransport::Udp));
}

} // namespace

void DecodeUdp(TDecodeContext &context, const TNetworkPayload &payload)
{
    TDatagramSummary &summary = context.Summary();
    const bool quoted = context.Quoted();
    const std::uint32_t at = payload.Offset;
    const int root = context.Open("Protocolo de datagramas de usuario (UDP)", at,
                                  std::min<std::uint32_t>(payload.Available, 8));
    if (!quoted)
        summary.Transport = TDatagramSummary::TTransport::Udp;
    if (!context.Holds(at, 8) && !quoted)
        context.Problem(root, TFieldProblem::MissingBytes,
                        "la cabecera UDP sigue más allá de los " + std::to_string(payload.Available)
                            + " bytes recibidos");
    // Fields are tested one by one so that a cut header still shows what arrived: with 5 bytes
    // both ports appear, but neither length nor checksum.
    if (context.Holds(at, 2))
        AddPort(context, TFieldKey::UdpSourcePort, "Puerto de origen", at);
    if (context.Holds(at + 2, 2))
        AddPort(context, TFieldKey::UdpDestinationPort, "Puerto de destino", at + 2);
    if (context.Holds(at, 4)) {
        if (quoted) {
            summary.QuotedSourcePort = context.U16(at);
            summary.QuotedDestinationPort = context.U16(at + 2);
        }
        if (context.Detailed())
            context.SetText(root, std::to_string(context.U16(at)) + " → "
                                      + std::to_string(context.U16(at + 2)));
    }
    std::uint32_t length = 0;
    // Stays false when the length field was not received, which also keeps the data from being
    // decoded below.
    bool lengthFits = false;
    if (context.Holds(at + 4, 2)) {
        length = context.U16(at + 4);
        const int field
            = context.AddNumber(TFieldKey::UdpLength, "Longitud", TFieldFormat::Decimal, at + 4, 2);
        context.SetUnit(field, "bytes");
        // In an IPv6 jumbogram the field is 0 and the payload's length counts (RFC 2675).
        if (length == 0 && payload.Family == 6 && payload.Length > 0xFFFF) {
            length = payload.Length;
            context.SetMeaning(field, "0 en un jumbograma: cuenta la longitud de la carga útil");
        }
        // A first fragment holds only the start of what the length counts.
        lengthFits = length >= 8 && (length <= payload.Length || payload.Fragmented);
        // A length of 3000 is accepted in a first fragment carrying 1480 bytes; in a whole
        // datagram of that size it is a problem, unless the header is quoted.
        if (length < 8)
            context.Problem(field, TFieldProblem::BadLength,
                            "la longitud UDP es " + std::to_string(length) + "; el mínimo es 8");
        else if (length > payload.Length && !quoted && !payload.Fragmented)
            context.Problem(field, TFieldProblem::BadLength,
                            "la longitud UDP (" + std::to_string(length)
                                + ") pasa de lo que lleva el datagrama IP ("
                                + std::to_string(payload.Length) + ")");
        if (!quoted && lengthFits)
            summary.PayloadLength = length - 8;
    }
    if (context.Holds(at + 6, 2)) {
        TTransportChecksum check;
        check.Key = TFieldKey::UdpChecksum;
        check.StatusKey = TFieldKey::UdpChecksumStatus;
        check.At = at + 6;
        // A length that does not fit covers what the IP header counts.
        check.SegmentLength = lengthFits ? length : payload.Length;
        check.ZeroMeansNone = payload.Family == 4;
        check.ZeroIllegal = payload.Family == 6;
        AddTransportChecksum(context, payload, check);
    }
    // Closed before the data, so what the application decoder adds is not part of the UDP header's
    // group.
    context.Close();

    if (!context.Holds(at, 8) || !lengthFits)
        return;
    // The capture may hold less than the length counts: 520 with 200 bytes available leaves 192 of
    // data.
    const std::uint32_t dataEnd = std::min<std::uint32_t>(length, payload.Available);
    if (dataEnd <= 8)
        return;
    const std::uint16_t source = context.U16(at);
    const std::uint16_t destination = context.U16(at + 2);
    if (!quoted) {
        for (const TPortEntry &entry : Applications) {
            // Either port will do, since a query has 53 as its destination and the answer has it
            // as its source.
            if (entry.Port == source || entry.Port == destination) {
                entry.Decode(context, at + 8, dataEnd - 8);
                return;
            }
        }
    }
    context.Add(TFieldKey::None, quoted ? "Datos citados" : "Datos", TFieldFormat::Bytes, at + 8,
                dataEnd - 8, 0);
}
