// SPDX-License-Identifier: MIT
#include "ipv4decoder.h"

#include "checksumfield.h"
#include "decodecontext.h"
#include "dsfield.h"
#include "fieldtext.h"
#include "internetchecksum.h"
#include "ipv4options.h"
#include "networklayer.h"

#include <algorithm>
#include <cstring>

namespace {

const char *FlagsMeaning(unsigned flags)
{
    static const char *const Names[8] = {nullptr,
                                         "Más fragmentos",
                                         "No fragmentar",
                                         "No fragmentar, más fragmentos",
                                         "Reservado",
                                         "Reservado, más fragmentos",
                                         "Reservado, no fragmentar",
                                         "Reservado, no fragmentar, más fragmentos"};
    return Names[flags & 7];
}

std::string HexAndDecimal(std::uint32_t value, int digits)
{
    std::string text;
    AppendHex(text, value, digits);
    text += " (";
    AppendDecimal(text, value);
    text += ')';
    return text;
}

std::string AddressText(std::uint32_t address)
{
    std::string text;
    AppendIPv4(text, address);
    return text;
}

// The header checksum and its status, checked over the header's `headerLength` bytes.
void AddHeaderChecksum(TDecodeContext &context,
                       std::uint32_t offset,
                       std::uint32_t headerLength,
                       bool offloaded)
{
    const std::uint32_t at = offset + 10;
    const std::uint16_t carried = context.U16(at);
    TChecksumVerdict verdict;
    if (offloaded && carried == 0) {
        verdict.Meaning = "sin verificar: aún por calcular, descarga de la tarjeta de red";
    } else if (!context.Holds(offset, headerLength)) {
        verdict.Meaning = "sin verificar: faltan bytes de la cabecera";
    } else if (context.VerifiesChecksums()) {
        const std::uint64_t sum
            = OnesComplementAddAround(0, context.Bytes() + offset, headerLength, 10);
        verdict = CompareChecksums(carried, ChecksumOf(sum));
    }
    AddChecksumField(context, TFieldKey::IpChecksum, TFieldKey::IpChecksumStatus,
                     "Suma de control de la cabecera", at, verdict);
}

void AddDifferentiatedServices(TDecodeContext &context, std::uint32_t at)
{
    const std::uint8_t ds = context.U8(at);
    const int field = context.AddNumber(TFieldKey::IpDsField, "Servicios diferenciados",
                                        TFieldFormat::Hex, at, 1);
    const char *dscp = DscpName(ds >> 2);
    context.SetText(field, DsFieldText(ds, 2));
    context.Nest();
    const int dscpField = context.AddNumber(TFieldKey::IpDscp,
                                            "Punto de código de servicios "
                                            "diferenciados (DSCP)",
                                            TFieldFormat::Decimal, at, 1, 0xFC);
    context.SetMeaning(dscpField, dscp);
    const int ecnField = context.AddNumber(TFieldKey::IpEcn,
                                           "Notificación explícita de "
                                           "congestión (ECN)",
                                           TFieldFormat::Decimal, at, 1, 0x03);
    context.SetMeaning(ecnField, EcnName(ds & 3));
    context.Close();
}

void AddFlagsAndOffset(TDecodeContext &context, std::uint32_t at)
{
    const std::uint16_t word = context.U16(at);
    const int flags
        = context.AddNumber(TFieldKey::IpFlags, "Indicadores", TFieldFormat::Hex, at, 1, 0xE0);
    context.SetMeaning(flags, FlagsMeaning(word >> 13));
    context.Nest();
    context.AddNumber(TFieldKey::IpFlagReserved, "Bit reservado", TFieldFormat::Boolean, at, 1,
                      0x80);
    context.AddNumber(TFieldKey::IpFlagDontFragment, "No fragmentar", TFieldFormat::Boolean, at, 1,
                      0x40);
    context.AddNumber(TFieldKey::IpFlagMoreFragments, "Más fragmentos", TFieldFormat::Boolean, at,
                      1, 0x20);
    context.Close();
    const int offsetField
        = context.AddNumber(TFieldKey::IpFragmentOffset, "Desplazamiento del fragmento",
                            TFieldFormat::Decimal, at, 2, 0x1FFF);
    // The field counts units of 8 bytes; the pane shows the bytes.
    const std::uint32_t units = word & 0x1FFF;
    context.SetText(offsetField,
                    std::to_string(units * 8) + " bytes (" + std::to_string(units) + " × 8)");
}

} // namespace

void DecodeIPv4(TDecodeContext &context, std::uint32_t offset)
{
    TDatagramSummary &summary = context.Summary();
    const bool quoted = context.Quoted();
    if (!quoted)
        summary.Version = 4;
    const std::uint32_t received = std::uint32_t(context.Length() - offset);
    const std::uint32_t headerLength = std::uint32_t(context.U8(offset) & 0x0F) * 4;
    const int root
        = context.Open(quoted ? "Datagrama IPv4 citado" : "Protocolo de Internet versión 4", offset,
                       std::min(received, std::max(headerLength, 1u)));

    context.AddNumber(TFieldKey::IpVersion, "Versión", TFieldFormat::Decimal, offset, 1, 0xF0);
    const int lengthField = context.Add(TFieldKey::IpHeaderLength, "Longitud de cabecera",
                                        TFieldFormat::Decimal, offset, 1, headerLength);
    if (TPacketField *field = context.Field(lengthField)) {
        field->BitMask = 0x0F;
        field->Unit = "bytes";
    }
    if (headerLength < 20) {
        context.Problem(lengthField, TFieldProblem::BadLength,
                        "la cabecera dice " + std::to_string(headerLength)
                            + " bytes; el mínimo es 20");
        context.Close();
        return;
    }
    if (!context.Holds(offset, headerLength))
        context.Problem(root, TFieldProblem::MissingBytes,
                        "la cabecera de " + std::to_string(headerLength)
                            + " bytes sigue más allá de los " + std::to_string(received)
                            + " recibidos");

    const auto holds = [&](std::uint32_t at, std::uint32_t width) {
        return context.Holds(offset + at, width);
    };
    if (holds(1, 1) && context.Detailed())
        AddDifferentiatedServices(context, offset + 1);

    std::uint32_t totalLength = received;
    bool offloaded = false;
    if (holds(2, 2)) {
        const std::uint16_t carried = context.U16(offset + 2);
        offloaded = carried == 0 && !quoted;
        totalLength = offloaded ? received : carried;
        const int field = context.Add(TFieldKey::IpLength, "Longitud total", TFieldFormat::Decimal,
                                      offset + 2, 2, totalLength);
        context.SetUnit(field, "bytes");
        if (offloaded)
            context.SetMeaning(field, "0 en la cabecera: descarga de segmentación, se toma la "
                                      "longitud recibida");
        if (totalLength < headerLength) {
            context.Problem(field, TFieldProblem::BadLength,
                            "la longitud total es menor que la cabecera ("
                                + std::to_string(headerLength) + " bytes)");
        } else if (totalLength > received && !quoted) {
            context.Problem(field, TFieldProblem::MissingBytes,
                            "se recibieron " + std::to_string(received) + " de sus "
                                + std::to_string(totalLength) + " bytes");
        }
    }
    if (holds(4, 2) && context.Detailed()) {
        const int field = context.AddNumber(TFieldKey::IpId, "Identificación", TFieldFormat::Hex,
                                            offset + 4, 2);
        context.SetText(field, HexAndDecimal(context.U16(offset + 4), 4));
    }
    std::uint32_t fragmentOffset = 0;
    bool moreFragments = false;
    if (holds(6, 2)) {
        const std::uint16_t word = context.U16(offset + 6);
        fragmentOffset = std::uint32_t(word & 0x1FFF) * 8;
        moreFragments = (word & 0x2000) != 0;
        if (context.Detailed())
            AddFlagsAndOffset(context, offset + 6);
    }
    if (holds(8, 1)) {
        context.AddNumber(TFieldKey::IpTtl, "Tiempo de vida", TFieldFormat::Decimal, offset + 8, 1);
        if (!quoted)
            summary.Ttl = context.U8(offset + 8);
    }
    std::uint8_t protocol = 0;
    const bool hasProtocol = holds(9, 1);
    if (hasProtocol) {
        protocol = context.U8(offset + 9);
        const int field = context.AddNumber(TFieldKey::IpProtocol, "Protocolo",
                                            TFieldFormat::Decimal, offset + 9, 1);
        if (context.Detailed())
            context.SetMeaning(field, IpProtocolName(protocol));
        if (quoted)
            summary.QuotedProtocol = protocol;
        else
            summary.Protocol = protocol;
    }
    if (holds(10, 2))
        AddHeaderChecksum(context, offset, headerLength, offloaded);
    TNetworkPayload payload;
    payload.Family = 4;
    payload.Protocol = protocol;
    payload.Offloaded = offloaded;
    const bool hasAddresses = holds(12, 8);
    if (holds(12, 4)) {
        context.AddNumber(TFieldKey::IpSource, "Origen", TFieldFormat::IPv4, offset + 12, 4);
        std::memcpy(payload.Source.data(), context.Bytes() + offset + 12, 4);
    }
    if (holds(16, 4)) {
        context.AddNumber(TFieldKey::IpDestination, "Destino", TFieldFormat::IPv4, offset + 16, 4);
        std::memcpy(payload.Destination.data(), context.Bytes() + offset + 16, 4);
    }
    if (hasAddresses) {
        const std::uint32_t source = context.U32(offset + 12);
        const std::uint32_t destination = context.U32(offset + 16);
        if (quoted) {
            summary.QuotedVersion = 4;
            std::memcpy(summary.QuotedSource.data(), context.Bytes() + offset + 12, 4);
            std::memcpy(summary.QuotedDestination.data(), context.Bytes() + offset + 16, 4);
        }
        if (context.Detailed())
            context.SetText(root, AddressText(source) + " → " + AddressText(destination));
    }
    // Options only from a whole header: where it was cut, they cannot be told from the cut.
    if (headerLength > 20 && context.Holds(offset, headerLength)) {
        const std::int64_t routed = DecodeIPv4Options(context, offset + 20, headerLength - 20);
        if (routed >= 0) {
            for (int i = 0; i < 4; ++i)
                payload.Destination[std::size_t(i)] = std::uint8_t(routed >> (24 - 8 * i));
        }
    }
    context.Close();

    if (!hasProtocol || !context.Holds(offset, headerLength) || totalLength < headerLength)
        return; // no payload can be told apart
    const std::uint32_t end = std::min(totalLength, received);
    payload.Offset = offset + headerLength;
    payload.Length = totalLength - headerLength;
    payload.Available = end - headerLength;

    if (fragmentOffset > 0) {
        if (!quoted) {
            summary.LaterFragment = true;
            summary.FragmentOffset = fragmentOffset;
        }
        const int field = context.Add(TFieldKey::None, "Fragmento", TFieldFormat::Bytes,
                                      payload.Offset, payload.Available, 0);
        if (context.Detailed())
            context.SetText(field, "fragmento, desplazamiento " + std::to_string(fragmentOffset)
                                       + " (" + std::to_string(payload.Length) + " bytes)");
    } else {
        payload.Fragmented = moreFragments;
        if (moreFragments && !quoted)
            summary.FirstFragment = true;
        DecodeTransport(context, payload);
    }
    // What follows the datagram in the received bytes: a link layer's padding.
    if (!quoted && end < received && totalLength >= headerLength)
        context.Add(TFieldKey::None, "Relleno tras el datagrama", TFieldFormat::Bytes, offset + end,
                    received - end, 0);
}
