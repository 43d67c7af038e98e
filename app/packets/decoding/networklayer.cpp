// SPDX-License-Identifier: MIT
#include "networklayer.h"

#include "decodecontext.h"
#include "icmpdecoder.h"
#include "igmpdecoder.h"
#include "ipv4decoder.h"
#include "tcpdecoder.h"
#include "udpdecoder.h"

#include <array>
#include <string>

namespace {

using TNetworkDecoder = void (*)(TDecodeContext &, std::uint32_t);
using TTransportDecoder = void (*)(TDecodeContext &, const TNetworkPayload &);

struct TNetworkEntry
{
    std::uint8_t Version;
    TNetworkDecoder Decode;
};

struct TTransportEntry
{
    std::uint8_t Protocol;
    TTransportDecoder Decode;
};

constexpr std::array<TNetworkEntry, 1> NetworkDecoders = {{
    {4, DecodeIPv4},
}};

constexpr std::array<TTransportEntry, 4> TransportDecoders = {{
    {1, DecodeIcmp},
    {2, DecodeIgmp},
    {6, DecodeTcp},
    {17, DecodeUdp},
}};

struct TProtocolEntry
{
    std::uint8_t Number;
    const char *Name;
};

constexpr TProtocolEntry ProtocolTable[] = {
    {0, "HOPOPT"}, {1, "ICMP"},        {2, "IGMP"},       {3, "GGP"},         {4, "IPv4"},
    {6, "TCP"},    {8, "EGP"},         {12, "PUP"},       {17, "UDP"},        {22, "IDP"},
    {41, "IPv6"},  {43, "IPv6-Route"}, {44, "IPv6-Frag"}, {46, "RSVP"},       {47, "GRE"},
    {50, "ESP"},   {51, "AH"},         {58, "ICMPv6"},    {59, "IPv6-NoNxt"}, {60, "IPv6-Opts"},
    {77, "ND"},    {88, "EIGRP"},      {89, "OSPF"},      {103, "PIM"},       {112, "VRRP"},
    {115, "L2TP"}, {132, "SCTP"},      {136, "UDPLite"},
};

} // namespace

void DecodeNetworkLayer(TDecodeContext &context, std::uint32_t offset)
{
    if (!context.Holds(offset, 1)) {
        const int node = context.Open("Datagrama", offset, 0);
        context.Problem(node, TFieldProblem::MissingBytes, "no se recibió ningún byte");
        context.Close();
        return;
    }
    const std::uint8_t version = context.U8(offset) >> 4;
    for (const TNetworkEntry &entry : NetworkDecoders) {
        if (entry.Version == version) {
            entry.Decode(context, offset);
            return;
        }
    }
    const int node = context.Open("Cabecera de red desconocida", offset,
                                  std::uint32_t(context.Length() - offset));
    context.AddNumber(TFieldKey::None, "Versión", TFieldFormat::Decimal, offset, 1, 0xF0);
    context.Problem(node, TFieldProblem::BadLength,
                    "versión " + std::to_string(version) + ": no es un datagrama IPv4");
    context.Close();
}

void DecodeTransport(TDecodeContext &context, const TNetworkPayload &payload)
{
    for (const TTransportEntry &entry : TransportDecoders) {
        if (entry.Protocol == payload.Protocol) {
            context.Limit(payload.Offset + payload.Available);
            entry.Decode(context, payload);
            context.Unlimit();
            return;
        }
    }
    if (payload.Available > 0)
        context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, payload.Offset,
                    payload.Available, 0);
}

const char *IpProtocolName(std::uint8_t protocol)
{
    for (const TProtocolEntry &entry : ProtocolTable) {
        if (entry.Number == protocol)
            return entry.Name;
    }
    return nullptr;
}
