// SPDX-License-Identifier: MIT
#pragma once

#include "netaddress.h"

#include <cstdint>

// The records the traffic totals keep (TTrafficTotals): plain values, each one line of a table.

// Datagrams and the bytes of their frames.
struct TTrafficCount
{
    std::uint64_t Datagrams = 0;
    std::uint64_t Bytes = 0;

    void Add(std::uint32_t bytes)
    {
        ++Datagrams;
        Bytes += bytes;
    }
    TTrafficCount operator+(const TTrafficCount &other) const
    {
        return {Datagrams + other.Datagrams, Bytes + other.Bytes};
    }
    bool operator==(const TTrafficCount &) const = default;
};

// The first and last capture time counted, microseconds since the epoch. Times need not come
// in order: the earliest and the latest are kept.
struct TTrafficSpan
{
    std::int64_t FirstUs = 0;
    std::int64_t LastUs = 0;

    std::int64_t DurationUs() const { return LastUs - FirstUs; }
    void Start(std::int64_t timestampUs) { FirstUs = LastUs = timestampUs; }
    void Extend(std::int64_t timestampUs)
    {
        if (timestampUs < FirstUs)
            FirstUs = timestampUs;
        if (timestampUs > LastUs)
            LastUs = timestampUs;
    }
};

// Bytes per second over a span; 0 for a span of no length, where a rate says nothing.
inline double BytesPerSecond(std::uint64_t bytes, const TTrafficSpan &span)
{
    return span.DurationUs() > 0 ? double(bytes) * 1e6 / double(span.DurationUs()) : 0.0;
}

// A conversation between two addresses or, for TCP and UDP, between two address-and-port ends.
// A is the source of the first datagram counted; datagrams from A's end go A to B, all others B
// to A (a datagram from an address to itself goes A to B).
struct TConversation
{
    TNetAddress A;
    TNetAddress B;
    std::uint8_t Protocol = 0; // 6 or 17 between ports; 0 between addresses
    std::uint16_t PortA = 0;
    std::uint16_t PortB = 0;
    TTrafficCount AToB;
    TTrafficCount BToA;
    TTrafficSpan Span;

    TTrafficCount Total() const { return AToB + BToA; }
};

// One address: what it sent and what it received. A datagram from an address to itself counts
// in both, so Total() counts it twice.
struct TEndpoint
{
    TNetAddress Address;
    TTrafficCount Sent;
    TTrafficCount Received;
    TTrafficSpan Span;

    TTrafficCount Total() const { return Sent + Received; }
};

// One protocol number of the IPv4 header.
struct TProtocolTraffic
{
    std::uint8_t Protocol = 0;
    TTrafficCount Count;
    TTrafficSpan Span;
};
