// SPDX-License-Identifier: MIT
#include "floodpattern.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

namespace {

// Turns a sequence number into the full bytes of an IPv4 datagram and gets the number back from a
// captured copy's header. The constructor fixes the sizes and the key; after that Build() and
// SequenceOf() change no state, so sender and checker can share one pattern. Build() writes the IP
// header, then the payload, then the UDP header, because the UDP checksum covers the payload.
constexpr int IpHeaderSize = 20;
constexpr int UdpHeaderSize = 8;
constexpr std::uint8_t Udp = 17;
constexpr char Tag[4] = {'V', 'Q', 'F', 'L'};

void PutBigEndian16(std::uint8_t *out, std::uint32_t value)
{
    out[0] = std::uint8_t(value >> 8);
    out[1] = std::uint8_t(value);
}

std::uint16_t BigEndian16(const std::uint8_t *bytes)
{
    return std::uint16_t(bytes[0] << 8 | bytes[1]);
}

std::uint64_t SplitMix64(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The one's-complement sum of big-endian 16-bit words, folded to 16 bits on return.
std::uint32_t OnesSum(const std::uint8_t *bytes, int length, std::uint32_t sum = 0)
{
    int i = 0;
    // The sum cannot overflow: the longest input, 65,515 bytes, makes 32,758 words, at most about
    // 2.15 billion in all.
    for (; i + 1 < length; i += 2)
        sum += std::uint32_t(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (i < length)
        sum += std::uint32_t(bytes[i] << 8);
    // One fold can carry again: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return sum;
}

} // namespace

FloodPattern::FloodPattern(std::uint32_t source,
                           std::uint32_t destination,
                           std::uint16_t sourcePort,
                           std::uint16_t destinationPort,
                           std::uint32_t seed)
    : source_(source)
    , destination_(destination)
    , sourcePort_(sourcePort)
    , destinationPort_(destinationPort)
    , key_(SplitMix64(seed))
    , sizes_(Count)
{
    std::iota(sizes_.begin(), sizes_.end(), MinSize);
    if (seed != 0)
        std::shuffle(sizes_.begin(), sizes_.end(), std::mt19937(seed));
}

// A size outside MinSize to MaxSize is not found and gives Count, which is no valid sequence
// number.
int FloodPattern::SequenceOfSize(int size) const
{
    return int(std::find(sizes_.begin(), sizes_.end(), size) - sizes_.begin());
}

int FloodPattern::Build(int sequence, std::uint8_t *out) const
{
    const int size = SizeOf(sequence);
    const bool udp = size >= IpHeaderSize + UdpHeaderSize;
    std::memset(out, 0, IpHeaderSize);
    out[0] = 0x45;
    PutBigEndian16(out + 2, std::uint32_t(size));
    PutBigEndian16(out + 4, std::uint32_t(sequence + 1));
    out[8] = 64;
    out[9] = udp ? Udp : ShortProtocol;
    std::memcpy(out + 12, &source_, 4);
    std::memcpy(out + 16, &destination_, 4);
    // The checksum field is still zero here, as the sum requires.
    PutBigEndian16(out + 10, ~OnesSum(out, IpHeaderSize) & 0xFFFF);

    const int start = udp ? IpHeaderSize + UdpHeaderSize : IpHeaderSize;
    std::uint8_t *payload = out + start;
    const int payloadSize = size - start;
    int filled = 0;
    // Needs a datagram of 36 bytes or more; the short ones have at most 7 payload bytes.
    if (payloadSize >= 8) {
        std::memcpy(payload, Tag, sizeof Tag);
        payload[4] = std::uint8_t(sequence >> 24);
        payload[5] = std::uint8_t(sequence >> 16);
        payload[6] = std::uint8_t(sequence >> 8);
        payload[7] = std::uint8_t(sequence);
        filled = 8;
    }
    // The sequence number alters only the upper 32 bits and a payload takes at most 8,188 words,
    // so no two datagrams share a mixer input.
    const std::uint64_t stream = key_ ^ (std::uint64_t(sequence) << 32);
    for (std::uint64_t word = 0; filled < payloadSize; ++word) {
        const std::uint64_t value = SplitMix64(stream + word);
        const int count = std::min(8, payloadSize - filled);
        std::memcpy(payload + filled, &value, std::size_t(count));
        filled += count;
    }

    if (udp) {
        std::uint8_t *header = out + IpHeaderSize;
        const int udpLength = size - IpHeaderSize;
        PutBigEndian16(header, sourcePort_);
        PutBigEndian16(header + 2, destinationPort_);
        PutBigEndian16(header + 4, std::uint32_t(udpLength));
        PutBigEndian16(header + 6, 0);
        // The pseudo-header: both addresses, the protocol and the UDP length.
        std::uint32_t sum = OnesSum(out + 12, 8);
        sum += Udp + std::uint32_t(udpLength);
        const std::uint16_t checksum = std::uint16_t(~OnesSum(header, udpLength, sum));
        // In UDP over IPv4 a checksum of 0 means none was computed, so a computed 0 is sent as its
        // equal, 0xFFFF.
        PutBigEndian16(header + 6, checksum == 0 ? 0xFFFF : checksum);
    }
    return size;
}

std::optional<int> FloodPattern::SequenceOf(const std::uint8_t *bytes, std::uint32_t length) const
{
    // The length is tested first because the fields read after it lie within 20 bytes. Ports are
    // not compared.
    if (length < IpHeaderSize || (bytes[9] != Udp && bytes[9] != ShortProtocol)
        || std::memcmp(bytes + 12, &source_, 4) != 0
        || std::memcmp(bytes + 16, &destination_, 4) != 0)
        return std::nullopt;
    return int(BigEndian16(bytes + 4)) - 1;
}
