// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// What a captured frame carries, as its link-layer header tells it (raw IP: the version in the
// first byte).
enum class TFrameKind : std::uint8_t {
    IPv4,
    IPv6,
    Arp,
    Other, // anything else, and a frame too short for its link header
};

// Where a captured frame's network datagram lies once the link-layer header is removed.
struct TNetworkDatagram
{
    const std::uint8_t *Bytes = nullptr; // null when no byte follows the link header
    std::size_t Length = 0;
    TFrameKind Kind = TFrameKind::Other; // the datagram's family when it is IPv4 or IPv6
};

// Where a captured frame's IPv4 datagram lies once the link-layer header is removed.
struct IPv4Datagram
{
    const std::uint8_t *Bytes = nullptr; // null when the frame carries no IPv4 datagram
    std::size_t Length = 0;
};

// Finds the IPv4 or IPv6 datagram in a frame of the given libpcap link type (DLT_*): Ethernet
// with any number of VLAN tags, Linux cooked headers v1 and v2, raw IP, BSD loopback (null and
// loop, with AF_INET and each system's AF_INET6: 24, 28 and 30). Frames of other types or
// protocols give no datagram and say what they are (ARP, another kind); a frame too short for
// its link header, or without a byte after it, gives none either.
TNetworkDatagram FindNetworkDatagram(int linkType, const std::uint8_t *frame, std::size_t captured);

// The same for IPv4 alone: an IPv6 datagram gives none.
IPv4Datagram FindIPv4Datagram(int linkType, const std::uint8_t *frame, std::size_t captured);

// Whether FindNetworkDatagram reads frames of the link type at all. A capture of another type
// gives no datagram whatever it holds, so reading it would say nothing true about it.
bool IsKnownLinkType(int linkType);
