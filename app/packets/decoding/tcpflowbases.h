// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

// The two ends of a TCP segment, as the flow it belongs to is told apart: the address family
// (4 or 6), the addresses (an IPv4 address in the first four bytes, the rest zero) and the
// ports, from the segment's sender to its receiver.
struct TTcpEndpoints
{
    std::uint8_t Family = 4;
    std::array<std::uint8_t, 16> Source{};
    std::array<std::uint8_t, 16> Destination{};
    std::uint16_t SourcePort = 0;
    std::uint16_t DestinationPort = 0;
};

// The numbers a segment's sequence and acknowledgement numbers are shown relative to.
struct TTcpBases
{
    bool HasSequenceBase = false;
    std::uint32_t SequenceBase = 0; // the sender's direction
    bool HasAckBase = false;
    std::uint32_t AckBase = 0; // the receiver's direction
};

// Where the relative numbers of TCP come from: the first sequence number seen in each
// direction of a flow. A direction seen for the first time takes its base from the segment at
// hand: its sequence number (one less when it is no SYN, so that the first byte counts as 1),
// and for the other direction, when the segment acknowledges, its acknowledgement number less
// one. Later segments of the flow only read the bases. Whoever holds the flows (the console as
// it reads, the packet list as rows arrive) implements it; the decoder only asks.
class TTcpFlowBases
{
public:
    virtual ~TTcpFlowBases() = default;

    // `flags`: the segment's twelve flag bits.
    virtual TTcpBases
    Bases(const TTcpEndpoints &segment, std::uint32_t sequence, std::uint32_t ack, int flags)
        = 0;
};
