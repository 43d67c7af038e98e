// SPDX-License-Identifier: MIT
#include "internetchecksum.h"

#include <bit>
#include <cstring>

// The bytes are summed in host order, eight at a time, with the carries added back in: the
// one's complement sum does not depend on the order of the bytes within its words, so the
// folded result only needs its two bytes swapped on a little-endian machine.
std::uint64_t OnesComplementAdd(std::uint64_t sum, const std::uint8_t *bytes, std::size_t length)
{
    std::uint64_t host = 0;
    const auto add = [&host](std::uint64_t word) {
        host += word;
        host += host < word; // the carry out of the top bit comes back in at the bottom
    };
    while (length >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        add(word);
        bytes += 8;
        length -= 8;
    }
    if (length >= 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        add(word);
        bytes += 4;
        length -= 4;
    }
    if (length >= 2) {
        std::uint16_t word;
        std::memcpy(&word, bytes, 2);
        add(word);
        bytes += 2;
        length -= 2;
    }
    if (length == 1) {
        std::uint16_t word = 0;
        std::memcpy(&word, bytes, 1); // the byte stays first, as the high byte of its word
        add(word);
    }
    // Fold to 16 bits in host order, then to network order.
    std::uint64_t folded = (host & 0xFFFFFFFF) + (host >> 32);
    folded = (folded & 0xFFFF) + (folded >> 16);
    folded = (folded & 0xFFFF) + (folded >> 16);
    folded = (folded & 0xFFFF) + (folded >> 16);
    std::uint16_t network = std::uint16_t(folded);
    if constexpr (std::endian::native == std::endian::little)
        network = std::uint16_t(network << 8 | network >> 8);
    return sum + network;
}

std::uint16_t FoldSum(std::uint64_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(sum);
}
