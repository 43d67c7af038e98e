// SPDX-License-Identifier: MIT
#include "flowkey.h"

#include "capture/ipv6header.h"

#include <cstring>

namespace {

// Turns the first bytes of an IP datagram into the key of its TCP or UDP flow, and hashes such
// keys for lookup tables. FlowKeyOf branches on the version nibble: IPv6 goes through WalkIPv6,
// IPv4 is parsed in place. Both copy addresses as raw network-order bytes but read ports into host
// order, so keys built elsewhere must do the same to compare equal.
std::uint16_t BigEndian16(const std::uint8_t *bytes)
{
    return std::uint16_t((bytes[0] << 8) | bytes[1]);
}

} // namespace

TFlowKey TFlowKey::Reversed() const
{
    TFlowKey other = *this;
    std::swap(other.Source, other.Destination);
    std::swap(other.SourcePort, other.DestinationPort);
    return other;
}

TFlowKey::TAddress TFlowKey::IPv4(std::uint32_t address)
{
    // The zero fill matters: equality and the hash cover all 16 bytes, not just the four copied.
    TAddress bytes{};
    std::memcpy(bytes.data(), &address, sizeof address);
    return bytes;
}

namespace {

// An IPv6 datagram's flow, found after its extension headers.
std::optional<TFlowKey> IPv6FlowKeyOf(const std::uint8_t *bytes, std::size_t length)
{
    const TIPv6Walk walk = WalkIPv6(bytes, length);
    // Only the four port bytes must be present, so a datagram cut right after them still gets a
    // key.
    if ((walk.Protocol != 6 && walk.Protocol != 17) || walk.LaterFragment()
        || std::size_t(walk.UpperOffset) + 4 > length)
        return std::nullopt;
    TFlowKey key;
    key.Family = TFlowKey::FamilyIPv6;
    key.Protocol = std::uint8_t(walk.Protocol);
    std::memcpy(key.Source.data(), bytes + ipv6header::SourceAddressOffset, 16);
    std::memcpy(key.Destination.data(), bytes + ipv6header::DestinationAddressOffset, 16);
    key.SourcePort = BigEndian16(bytes + walk.UpperOffset);
    key.DestinationPort = BigEndian16(bytes + walk.UpperOffset + 2);
    return key;
}

} // namespace

std::optional<TFlowKey> FlowKeyOf(const std::uint8_t *bytes, std::size_t length)
{
    constexpr std::size_t MinimumHeader = 20;
    if (length > 0 && (bytes[0] >> 4) == 6)
        return IPv6FlowKeyOf(bytes, length);
    // Twenty bytes cover every fixed field read below, up to the destination address at 16 to 19.
    if (length < MinimumHeader || (bytes[0] >> 4) != 4)
        return std::nullopt;
    const std::uint8_t protocol = bytes[9];
    if (protocol != 6 && protocol != 17)
        return std::nullopt;
    // The mask drops the three flag bits: 0x4000 (don't fragment) and 0x2000 (first of several)
    // pass, while 0x20B9 has offset 185 and is refused.
    if ((BigEndian16(bytes + 6) & 0x1FFF) != 0)
        return std::nullopt; // a later fragment: no ports
    // The low nibble counts 4-byte words: 0x45 gives 20, 0x46 gives 24 with the ports at 24 to 27.
    const std::size_t headerLength = std::size_t(bytes[0] & 0x0F) * 4;
    if (headerLength < MinimumHeader || headerLength + 4 > length)
        return std::nullopt;
    TFlowKey key;
    key.Family = TFlowKey::FamilyIPv4;
    key.Protocol = protocol;
    std::memcpy(key.Source.data(), bytes + 12, 4);
    std::memcpy(key.Destination.data(), bytes + 16, 4);
    key.SourcePort = BigEndian16(bytes + headerLength);
    key.DestinationPort = BigEndian16(bytes + headerLength + 2);
    return key;
}

std::size_t TFlowKeyHash::operator()(const TFlowKey &key) const noexcept
{
    // FNV-1a over the fields; the addresses dominate, so all 16 bytes of each are taken.
    std::uint64_t hash = 1469598103934665603ULL;
    const auto mix = [&hash](const void *data, std::size_t size) {
        const auto *p = static_cast<const std::uint8_t *>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ULL;
        }
    };
    mix(&key.Family, 1);
    mix(&key.Protocol, 1);
    // Ports are mixed in the machine's byte order, so a hash is not portable between machines.
    mix(&key.SourcePort, 2);
    mix(&key.DestinationPort, 2);
    mix(key.Source.data(), key.Source.size());
    mix(key.Destination.data(), key.Destination.size());
    return std::size_t(hash);
}
