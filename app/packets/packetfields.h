// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// The fields of a received datagram that the packet list shows, read once from its bytes:
// the source of the list's texts, the console's lines and the display filter alike.
struct PacketFields
{
    std::int64_t TimestampUs = 0; // capture time, microseconds since the Unix epoch
    bool HasSource = false;
    bool HasDestination = false;
    std::uint32_t Source = 0;      // network byte order
    std::uint32_t Destination = 0; // network byte order
    std::int32_t Size = -1;        // "Tamaño"; -1 when the bytes do not hold the field
    std::int16_t Protocol = -1;    // the protocol number; -1 when not held
    std::int32_t SourcePort = -1;  // TCP and UDP, first fragment only; -1 otherwise
    std::int32_t DestinationPort = -1;
};

// Reads the fields from the first `length` bytes (IPv4 header first); a field they do not hold
// is left unset. The ports are taken for TCP and UDP from the transport header at 4 × IHL,
// and only in a first fragment. Size is the header's total length, or the received length
// where offload left that field 0 on a datagram whose whole header was received.
PacketFields DecodeFields(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs);
