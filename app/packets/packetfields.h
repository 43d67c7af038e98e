// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The fields of a received datagram that the packet list shows, read once from its bytes:
// the source of the list's texts, the console's lines and the display filter alike.
struct PacketFields
{
    std::int64_t TimestampUs = 0; // capture time, microseconds since the Unix epoch
    std::uint8_t Version = 4;     // 6 for an IPv6 datagram; 4 for any other
    bool HasSource = false;
    bool HasDestination = false;
    std::uint32_t Source = 0;               // IPv4, network byte order
    std::uint32_t Destination = 0;          // IPv4, network byte order
    std::array<std::uint8_t, 16> Source6{}; // IPv6
    std::array<std::uint8_t, 16> Destination6{};
    std::int32_t Size = -1;       // "Tamaño"; -1 when the bytes do not hold the field
    std::int16_t Protocol = -1;   // the protocol number (IPv6: after the extension headers);
                                  // -1 when not held
    std::int32_t SourcePort = -1; // TCP and UDP, first fragment only; -1 otherwise
    std::int32_t DestinationPort = -1;

    bool IsIPv6() const { return Version == 6; }
};

// Reads the fields from the first `length` bytes (IPv4 or IPv6 header first, told apart by
// the version; anything but 6 is read as IPv4); a field they do not hold is left unset.
// IPv4: the ports are taken for TCP and UDP from the transport header at 4 × IHL, and only in
// a first fragment; Size is the header's total length, or the received length where offload
// left that field 0 on a datagram whose whole header was received. IPv6: the protocol is the
// one after the extension headers, the ports are taken from its header unless the datagram is
// a later fragment; Size is the 40 bytes of the header and the payload length, or the received
// length where that is 0 (a jumbogram or a large send) on a whole header.
PacketFields DecodeFields(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs);
