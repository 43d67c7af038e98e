// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The flood's datagrams: one of every IPv4 total length from 20 to 65,535 bytes, in an order
// shuffled by a seed (ascending for seed 0). Each is built whole by the test, header included,
// as a pure function of its sequence number, so that any captured copy is checked on its own
// by building the datagram again and comparing every byte. The sequence number travels in the
// identification field (plus one: the kernel replaces a 0 there) and, where the payload has
// room, after the tag "VQFL" at its start; the header checksum and the UDP checksum are real.
// Datagrams of 28 bytes and more are UDP; the shorter ones cannot hold a UDP header and carry
// protocol 253, which RFC 3692 sets aside for experiments.
class FloodPattern
{
public:
    static constexpr int MinSize = 20;
    static constexpr int MaxSize = 65535;
    static constexpr int Count = MaxSize - MinSize + 1;
    static constexpr std::uint8_t ShortProtocol = 253;

    // Addresses in network byte order.
    FloodPattern(std::uint32_t source,
                 std::uint32_t destination,
                 std::uint16_t sourcePort,
                 std::uint16_t destinationPort,
                 std::uint32_t seed);

    std::uint32_t Destination() const { return destination_; }
    int SizeOf(int sequence) const { return sizes_[std::size_t(sequence)]; }
    // The first sequence number whose datagram is `size` bytes long.
    int SequenceOfSize(int size) const;

    // Writes the datagram into `out`, which holds at least MaxSize bytes; returns its size.
    int Build(int sequence, std::uint8_t *out) const;

    // For a copy that belongs to this flood (its addresses and protocol say so), the sequence
    // number its identification field gives, whether or not it is in range; for other
    // traffic, nothing.
    std::optional<int> SequenceOf(const std::uint8_t *bytes, std::uint32_t length) const;

private:
    std::uint32_t source_;
    std::uint32_t destination_;
    std::uint16_t sourcePort_;
    std::uint16_t destinationPort_;
    std::uint64_t key_;
    std::vector<int> sizes_;
};
