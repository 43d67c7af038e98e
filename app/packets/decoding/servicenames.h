// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The names of TCP and UDP ports from a services table in the form of /etc/services ("domain
// 53/udp"); the first name given to a port wins, as getservbyport's does. Read once and never
// changed after, so any thread may ask.
class TServiceNames
{
public:
    enum class TTransport { Tcp, Udp };

    TServiceNames() = default;
    // From the text of a table.
    explicit TServiceNames(std::string_view table);

    // The table of the system, /etc/services (Debian's netbase), read on first use; empty
    // when there is none.
    static const TServiceNames &System();

    // The port's name, or nullptr when the table names none. Valid as long as the table.
    const char *Name(std::uint16_t port, TTransport transport) const;
    std::size_t Count() const { return names_.size(); }

private:
    static std::uint32_t KeyOf(std::uint16_t port, TTransport transport)
    {
        return std::uint32_t(port) << 1 | (transport == TTransport::Udp ? 1u : 0u);
    }

    std::unordered_map<std::uint32_t, std::string> names_;
};
