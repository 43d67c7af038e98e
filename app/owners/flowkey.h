// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// One direction of a TCP or UDP conversation: the datagram's source and destination end as
// the datagram carries them. Addresses are 16 bytes with their family beside them, so that an
// IPv6 flow fits the same key; an IPv4 address fills the first 4 bytes and the rest stay 0.
struct TFlowKey
{
    static constexpr std::uint8_t FamilyIPv4 = 4;
    static constexpr std::uint8_t FamilyIPv6 = 6;
    using TAddress = std::array<std::uint8_t, 16>;

    std::uint8_t Family = FamilyIPv4;
    std::uint8_t Protocol = 0; // 6 TCP, 17 UDP
    std::uint16_t SourcePort = 0;
    std::uint16_t DestinationPort = 0;
    TAddress Source{};
    TAddress Destination{};

    bool operator==(const TFlowKey &) const = default;

    // The same conversation seen from its other end.
    TFlowKey Reversed() const;
    // An IPv4 address (network byte order) as the key holds it.
    static TAddress IPv4(std::uint32_t address);
};

// The flow of a received datagram (IPv4 or IPv6 header first, IPv6's extension headers walked
// past): TCP and UDP in a first fragment whose transport header holds both ports; nothing for
// any other datagram.
std::optional<TFlowKey> FlowKeyOf(const std::uint8_t *bytes, std::size_t length);

struct TFlowKeyHash
{
    std::size_t operator()(const TFlowKey &key) const noexcept;
};
