// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One IPv4 address of a local interface.
struct LocalAddress
{
    QString Interface;     // the interface's name, as libpcap opens it
    std::uint32_t Address; // network byte order
};

// The machine's IPv4 interface addresses in the order the system lists them, loopback
// included; empty when the enumeration fails.
std::vector<LocalAddress> LocalIPv4Addresses();

// Resolves a dotted address or a host name to its first IPv4 address (network byte order).
// Blocks while a name server is asked. The text is taken as it is: blanks around an address
// make it no address, and a text with a NUL character names no host.
std::optional<std::uint32_t> ResolveIPv4(const QString &text);

// The interface that owns the address, if any.
std::optional<QString> InterfaceOwning(std::uint32_t address);

// The dotted-decimal text of an address in network byte order.
QString DottedText(std::uint32_t address);
