// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

// Service names of TCP and UDP ports from the system's services table (/etc/services, as
// nsswitch.conf says), each port read once and kept: "53" is "domain". Any thread may own one;
// it is not shared between threads.
class TServiceNames
{
public:
    // The port's service name for the protocol (6 TCP, 17 UDP); empty when the table has none.
    QString Name(std::uint8_t protocol, std::uint16_t port) const;
    // The name when known, else the number.
    QString Text(std::uint8_t protocol, std::uint16_t port) const;

private:
    mutable QHash<std::uint32_t, QString> names_;
};
