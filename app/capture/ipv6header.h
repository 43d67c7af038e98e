// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// Layout of the IPv6 header and of the extension headers between it and the protocol it
// carries, as byte offsets; multi-byte fields are big-endian.
namespace ipv6header {

constexpr int HeaderLength = 40;
constexpr int PayloadLengthOffset = 4; // 16 bits: the bytes after the fixed header
constexpr int NextHeaderOffset = 6;
constexpr int HopLimitOffset = 7;
constexpr int SourceAddressOffset = 8; // 128 bits
constexpr int DestinationAddressOffset = 24;

constexpr std::uint8_t HopByHop = 0;
constexpr std::uint8_t Routing = 43;
constexpr std::uint8_t Fragment = 44;
constexpr std::uint8_t Esp = 50;
constexpr std::uint8_t Authentication = 51;
constexpr std::uint8_t Icmpv6 = 58;
constexpr std::uint8_t NoNextHeader = 59;
constexpr std::uint8_t DestinationOptions = 60;

constexpr std::uint32_t FragmentHeaderLength = 8;
// The hop-by-hop option that carries a jumbogram's payload length.
constexpr std::uint8_t JumboOption = 0xC2;

} // namespace ipv6header

// Whether a next-header number names one of the extension headers that are walked past to find
// the protocol a datagram carries: hop-by-hop options, routing, fragment, destination options
// and the authentication header. Nothing else is: ESP hides what follows, "no next header"
// ends the chain, and a number not on this list is taken for the protocol carried, never for
// an extension of unknown length.
bool IsIPv6Extension(std::uint8_t nextHeader);

// The length in bytes of an extension header from its type and its second byte: a fragment
// header is 8, the authentication header counts 4-byte words after the first two, the others
// 8-byte units after the first.
std::uint32_t IPv6ExtensionLength(std::uint8_t type, std::uint8_t lengthByte);

// What the walk from an IPv6 header through its extension headers finds, from received bytes
// alone.
struct TIPv6Walk
{
    // The protocol carried (the next header after the last extension) and where its header
    // begins; -1 when the bytes end before it is known.
    int Protocol = -1;
    std::uint32_t UpperOffset = 0;
    // The payload's length after the fixed header: the header's field, a jumbogram's option
    // where the field is 0, or -1 where the field is 0 without one (offload; the received
    // bytes then tell it).
    std::int64_t PayloadLength = -1;
    bool Fragmented = false;          // a fragment header was met
    std::uint32_t FragmentOffset = 0; // its offset, bytes
    bool MoreFragments = false;
    // The destination the transport's checksum is computed with: the last one of a routing
    // header with segments left, else the header's.
    const std::uint8_t *FinalDestination = nullptr;

    bool LaterFragment() const { return Fragmented && FragmentOffset > 0; }
    bool FirstFragment() const { return Fragmented && FragmentOffset == 0 && MoreFragments; }
};

// Walks the IPv6 datagram's extension headers in the first `length` bytes (IPv6 header first,
// at least 40 bytes for anything to be found); stops at a later fragment, whose next header is
// its protocol but whose bytes are no header of it.
TIPv6Walk WalkIPv6(const std::uint8_t *bytes, std::size_t length);
