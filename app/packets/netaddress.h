// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

// A network address as the traffic totals, the list's order and the names key on it: its family
// and 16 bytes, so that an IPv6 address fits the same value. An IPv4 address fills the first 4
// bytes in network order and leaves the rest 0. Plain bytes: copied, compared and hashed as
// they are, with no allocation.
struct TNetAddress
{
    static constexpr std::uint8_t FamilyNone = 0;
    static constexpr std::uint8_t FamilyIPv4 = 4;
    static constexpr std::uint8_t FamilyIPv6 = 6;

    std::array<std::uint8_t, 16> Bytes{};
    std::uint8_t Family = FamilyNone;

    // An IPv4 address in network byte order, as PacketFields holds it; an IPv6 address's bytes.
    static TNetAddress IPv4(std::uint32_t address);
    static TNetAddress IPv6(const std::array<std::uint8_t, 16> &address);
    // The address a column shows (dotted decimal, or IPv6 as inet_ntop writes it); no address
    // (FamilyNone) for any other text.
    static TNetAddress FromText(QStringView text);
    // The IPv4 address in network byte order; only for FamilyIPv4.
    std::uint32_t IPv4Address() const;

    // Addresses as addresses: by family (IPv4 before IPv6), then byte by byte, so that
    // 10.0.0.9 comes before 10.0.0.10.
    auto operator<=>(const TNetAddress &other) const
    {
        if (Family != other.Family)
            return Family <=> other.Family;
        return Bytes <=> other.Bytes;
    }
    bool operator==(const TNetAddress &) const = default;

    // Dotted decimal for IPv4, RFC 5952 for IPv6; empty for no address.
    QString Text() const;
    std::size_t Hash() const;
};

struct TNetAddressHash
{
    std::size_t operator()(const TNetAddress &address) const noexcept { return address.Hash(); }
};
