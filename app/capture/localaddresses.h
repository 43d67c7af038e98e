// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One IPv4 address of a local interface.
struct LocalAddress
{
    QString Interface;     // the interface's name, as libpcap opens it
    std::uint32_t Address; // network byte order
};

// One IPv6 address of a local interface.
struct LocalIPv6Address
{
    QString Interface;
    std::array<std::uint8_t, 16> Address; // network byte order
    std::uint32_t ScopeId;                // the interface's index for a link-local address, else 0
};

// An address of either family, as a capture is chosen by it.
struct TIpAddress
{
    int Family = 0;                       // AF_INET or AF_INET6
    std::array<std::uint8_t, 16> Bytes{}; // network byte order; IPv4 in the first four
    std::uint32_t ScopeId = 0;            // IPv6: the zone's interface index; 0 for none

    bool IsIPv6() const;
    // IPv4 in network byte order; 0 for IPv6.
    std::uint32_t IPv4() const;
};

// The machine's IPv4 interface addresses in the order the system lists them, loopback
// included; empty when the enumeration fails.
std::vector<LocalAddress> LocalIPv4Addresses();
// The machine's IPv6 interface addresses in the order the system lists them; empty when there
// are none or the enumeration fails.
std::vector<LocalIPv6Address> LocalIPv6Addresses();

// Resolves a dotted address or a host name to its first IPv4 address (network byte order).
// Blocks while a name server is asked. The text is taken as it is: blanks around an address
// make it no address, and a text with a NUL character names no host.
std::optional<std::uint32_t> ResolveIPv4(const QString &text);
// Resolves the text to an address of either family: an IPv6 address as it stands ("::1",
// "fe80::1%eth0" with its zone, by name or index), else a dotted address or a host name to its
// first IPv4 address, else a host name to its first IPv6 address. The text is taken as
// ResolveIPv4 takes it.
std::optional<TIpAddress> ResolveAddress(const QString &text);

// The interface that owns the address, if any.
std::optional<QString> InterfaceOwning(std::uint32_t address);
// The same for either family; an IPv6 address with a zone is owned only by the zone's
// interface.
std::optional<QString> InterfaceOwning(const TIpAddress &address);

// The dotted-decimal text of an address in network byte order.
QString DottedText(std::uint32_t address);
// The RFC 5952 text of an IPv6 address ("2001:db8::1"), and its zone after '%' when one is
// given ("fe80::1%eth0").
QString IPv6Text(const std::uint8_t *address, const QString &zone = QString());
// How the chooser lists a local IPv6 address: a link-local one with its zone.
QString IPv6Text(const LocalIPv6Address &address);
// The text of an address of either family, an IPv6 zone by its interface's name.
QString AddressText(const TIpAddress &address);
