// SPDX-License-Identifier: MIT
#include "networklayer.h"

#include "decodecontext.h"
#include "espdecoder.h"
#include "icmpdecoder.h"
#include "icmpv6decoder.h"
#include "igmpdecoder.h"
#include "ipv4decoder.h"
#include "ipv6decoder.h"
#include "tcpdecoder.h"
#include "udpdecoder.h"

#include <array>
#include <string>

namespace {

using TNetworkDecoder = void (*)(TDecodeContext &, std::uint32_t);
using TTransportDecoder = void (*)(TDecodeContext &, const TNetworkPayload &);

// Pairs the version number of a header with the function that decodes it.
struct TNetworkEntry
{
    std::uint8_t Version;
    TNetworkDecoder Decode;
};

// Which network headers a protocol is decoded under: some numbers mean something only under
// one version (ICMPv6's 58; ESP, which IPv4 shows as bytes).
enum TFamilies : std::uint8_t { OverIPv4 = 1, OverIPv6 = 2, OverBoth = 3 };

// An entry applies when its `Families`, a mask of TFamilies, shares a bit with the family of the
// header above.
struct TTransportEntry
{
    std::uint8_t Protocol;
    std::uint8_t Families;
    TTransportDecoder Decode;
};

constexpr std::array<TNetworkEntry, 2> NetworkDecoders = {{
    {4, DecodeIPv4},
    {6, DecodeIPv6},
}};

// DecodeTransport takes the first entry that matches both number and family, so two entries for
// one number would need separate families.
constexpr std::array<TTransportEntry, 6> TransportDecoders = {{
    {1, OverIPv4, DecodeIcmp},
    {2, OverIPv4, DecodeIgmp},
    {6, OverBoth, DecodeTcp},
    {17, OverBoth, DecodeUdp},
    {50, OverIPv6, DecodeEsp},
    {58, OverIPv6, DecodeIcmpv6},
}};

struct TProtocolEntry
{
    std::uint8_t Number;
    const char *Name;
};

// Independent of the decoders: GRE and OSPF have a name here and are still shown as bytes. A
// number that is absent, such as 5, has no name.
constexpr TProtocolEntry ProtocolTable[] = {
    {0, "HOPOPT"}, {1, "ICMP"},        {2, "IGMP"},       {3, "GGP"},         {4, "IPv4"},
    {6, "TCP"},    {8, "EGP"},         {12, "PUP"},       {17, "UDP"},        {22, "IDP"},
    {41, "IPv6"},  {43, "IPv6-Route"}, {44, "IPv6-Frag"}, {46, "RSVP"},       {47, "GRE"},
    {50, "ESP"},   {51, "AH"},         {58, "ICMPv6"},    {59, "IPv6-NoNxt"}, {60, "IPv6-Opts"},
    {77, "ND"},    {88, "EIGRP"},      {89, "OSPF"},      {103, "PIM"},       {112, "VRRP"},
    {115, "L2TP"}, {132, "SCTP"},      {136, "UDPLite"},
};

} // namespace

// Also the way in for quoted datagrams, so `offset` need not be 0.
void DecodeNetworkLayer(TDecodeContext &context, std::uint32_t offset)
{
    // The version takes one byte to read. With none, an empty group carries the problem, so that
    // the datagram still shows something.
    if (!context.Holds(offset, 1)) {
        const int node = context.Open("Datagrama", offset, 0);
        context.Problem(node, TFieldProblem::MissingBytes, "no se recibió ningún byte");
        context.Close();
        return;
    }
    // The top four bits: 0x45 gives 4 and 0x60 gives 6.
    const std::uint8_t version = context.U8(offset) >> 4;
    for (const TNetworkEntry &entry : NetworkDecoders) {
        if (entry.Version == version) {
            entry.Decode(context, offset);
            return;
        }
    }
    // With no layout to follow, the group takes all the bytes left and shows just the version
    // bits.
    const int node = context.Open("Cabecera de red desconocida", offset,
                                  std::uint32_t(context.Length() - offset));
    context.AddNumber(TFieldKey::None, "Versión", TFieldFormat::Decimal, offset, 1, 0xF0);
    context.Problem(node, TFieldProblem::BadLength,
                    "versión " + std::to_string(version) + ": no es un datagrama IPv4 ni IPv6");
    context.Close();
}

void DecodeTransport(TDecodeContext &context, const TNetworkPayload &payload)
{
    // Any family other than 6 counts as IPv4. Protocol 50 under IPv4 then fails the mask test (2 &
    // 1 is 0) and ends up as bytes.
    const std::uint8_t family = payload.Family == 6 ? OverIPv6 : OverIPv4;
    for (const TTransportEntry &entry : TransportDecoders) {
        if (entry.Protocol == payload.Protocol && (entry.Families & family) != 0) {
            // The decoder sees nothing past the payload's available bytes, so Holds answers for
            // the payload and not for what trails it. The former limit must come back afterwards,
            // since a quote may be in progress.
            const std::size_t received = context.Limit(payload.Offset + payload.Available);
            entry.Decode(context, payload);
            context.Unlimit(received);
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
