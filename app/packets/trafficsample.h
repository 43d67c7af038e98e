// SPDX-License-Identifier: MIT
#pragma once

#include "netaddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>

struct PacketCopy;
struct PacketFields;

// What one datagram adds to the traffic totals: its ends, its protocol, its ports for TCP and
// UDP, the bytes of the frame that carried it and its capture time.
struct TTrafficSample
{
    TNetAddress Source;
    TNetAddress Destination;
    std::uint8_t Protocol = 0;
    bool HasPorts = false; // TCP or UDP with both ports read (a first fragment)
    std::uint16_t SourcePort = 0;
    std::uint16_t DestinationPort = 0;
    std::uint32_t Bytes = 0; // the frame's length on the wire, link-layer header included
    std::int64_t TimestampUs = 0;

    // The same datagram's flow key without its time and size: two samples of one flow have
    // the same ends, protocol and ports.
    bool SameFlow(const TTrafficSample &other) const
    {
        return Source == other.Source && Destination == other.Destination
               && Protocol == other.Protocol && HasPorts == other.HasPorts
               && SourcePort == other.SourcePort && DestinationPort == other.DestinationPort;
    }
};

// Whether a received datagram's bytes begin with a sound header: for IPv4, version 4, a header
// length of at least 20 bytes, all of it received, and a total length that covers the header
// (or 0, which segmentation offload leaves); for IPv6, its 40 bytes received and the protocol
// after its extension headers known. A datagram without one has no ends to count; the list
// still shows its row. `available` bytes are at hand, of the `length` received: IPv4 reads no
// more than the first 20, IPv6 as far as its extension headers go (a prefix of 128 bytes holds
// the usual chains; a longer one counts only when given whole).
bool HasCountableHeader(const std::uint8_t *bytes, std::size_t available, std::size_t length);
// The sample of a received datagram (IPv4 or IPv6 header first), or nothing without a
// countable header.
std::optional<TTrafficSample> TrafficSampleOf(const std::uint8_t *bytes,
                                              std::size_t length,
                                              std::int64_t timestampUs,
                                              std::uint32_t frameLength);
std::optional<TTrafficSample> TrafficSampleOf(const PacketCopy &copy);
// The sample of a datagram whose header HasCountableHeader took, from its decoded fields.
TTrafficSample TrafficSampleOf(const PacketFields &fields, std::uint32_t frameLength);
