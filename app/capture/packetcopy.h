// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The longest datagram a row keeps: libpcap's largest snapshot length, so that a live
// capture takes every frame whole and the store never cuts what the capture delivered.
constexpr std::uint32_t MaxDatagramLength = 262144;

// One captured datagram as a packet-list row holds it: the bytes as received, IPv4 header
// first, with their count and the capture time. A view: the packet store owns the bytes, read
// back for the asking, and they stay valid until the next read of a row (or a change of the
// list).
struct PacketCopy
{
    const std::uint8_t *Bytes = nullptr;
    std::uint32_t Length = 0;     // bytes received; the header's total length may differ
    std::int64_t TimestampUs = 0; // capture time, microseconds since the Unix epoch (UTC)
    // The whole frame's length on the wire, link-layer header included, as the capture
    // recorded it (also where fewer bytes were captured): what the traffic totals count.
    std::uint32_t FrameLength = 0;
    // The bytes could not be read back (the file that holds them changed or failed): Bytes is
    // null and Length 0, and the store says why.
    bool Unreadable = false;
};

// Floor division, for time stamps before the epoch: their seconds round down, so that what is
// left (the microseconds, or the milliseconds) stays in 0 .. divisor - 1.
inline std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}
