// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

// Layout of the IPv4 header fields that the packet list shows, as byte offsets from the
// datagram's first byte; multi-byte fields are big-endian.
namespace ipheader {

constexpr int VersionAndLengthOffset = 0; // high nibble version, low nibble header length (IHL)
constexpr int TotalLengthOffset = 2;      // 16 bits
constexpr int FragmentOffset = 6;         // 16 bits: 3 flag bits, then the 13-bit offset
constexpr int ProtocolOffset = 9;         // 8 bits
constexpr int SourceAddressOffset = 12;   // 32 bits
constexpr int DestinationAddressOffset = 16;
// The ports of a header without options (IHL 5). The transport header begins at 4 × IHL, so
// with options both ports move by the options' length.
constexpr int SourcePortOffset = 20;
constexpr int DestinationPortOffset = 22;

constexpr int MinimumHeaderLength = 20;
constexpr std::uint16_t FragmentOffsetMask = 0x1FFF;

constexpr std::uint8_t ProtocolTcp = 6;
constexpr std::uint8_t ProtocolUdp = 17;

} // namespace ipheader

struct TProtocolName
{
    std::uint16_t Number;
    const char *Name;
};

// The protocols the list names; any other number shows an empty name.
constexpr std::array<TProtocolName, 9> ProtocolNames = {{
    {0, "IP"},
    {1, "ICMP"},
    {2, "IGMP"},
    {3, "GGP"},
    {6, "TCP"},
    {12, "PUP"},
    {17, "UDP"},
    {22, "IDP"},
    {77, "ND"},
}};

// The name of a protocol number from ProtocolNames, or an empty text.
const char *ProtocolNameOf(std::uint8_t protocol);
// The same for a datagram of the IP version: IPv6 names ICMPv6 (58) besides, which IPv4 does
// not carry.
const char *ProtocolNameOf(std::uint8_t protocol, int version);
