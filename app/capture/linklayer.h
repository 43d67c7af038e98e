// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// Where a captured frame's IPv4 datagram lies once the link-layer header is removed.
struct IPv4Datagram
{
    const std::uint8_t *Bytes = nullptr; // null when the frame carries no IPv4 datagram
    std::size_t Length = 0;
};

// Finds the IPv4 datagram in a frame of the given libpcap link type (DLT_*): Ethernet with
// any number of VLAN tags, Linux cooked headers v1 and v2, raw IP, BSD loopback (null and
// loop). Frames of other types or protocols (ARP, IPv6, ...), and frames too short for
// their link header or without a byte after it, give no datagram.
IPv4Datagram FindIPv4Datagram(int linkType, const std::uint8_t *frame, std::size_t captured);

// Whether FindIPv4Datagram reads frames of the link type at all. A capture of another type
// gives no datagram whatever it holds, so reading it would say nothing true about it.
bool IsKnownLinkType(int linkType);
