// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// The Internet checksum (RFC 1071) of IPv4, ICMP, IGMP, TCP and UDP.

// The one's complement sum of the bytes read as big-endian 16-bit words (an odd last byte
// padded with a zero byte), added to `sum`, not yet folded: chain calls for a pseudo-header
// and its segment, each piece but the last of even length.
std::uint64_t OnesComplementAdd(std::uint64_t sum, const std::uint8_t *bytes, std::size_t length);

// OnesComplementAdd over `length` bytes but the two at `skip` (the checksum field itself, summed
// as zero); `skip` is even.
inline std::uint64_t OnesComplementAddAround(std::uint64_t sum,
                                             const std::uint8_t *bytes,
                                             std::size_t length,
                                             std::size_t skip)
{
    sum = OnesComplementAdd(sum, bytes, skip);
    return OnesComplementAdd(sum, bytes + skip + 2, length - skip - 2);
}

// The sum folded to 16 bits.
std::uint16_t FoldSum(std::uint64_t sum);

// The checksum a header would carry for that sum: its folded sum, complemented.
inline std::uint16_t ChecksumOf(std::uint64_t sum)
{
    return std::uint16_t(~FoldSum(sum));
}
