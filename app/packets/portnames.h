// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

// The service names of TCP and UDP ports, from the system's services table (TServiceNames, read
// once): "53" is "domain". Any thread may ask.

// The port's service name for the protocol (6 TCP, 17 UDP); empty for another protocol or a port
// the table does not name.
QString PortServiceName(std::uint8_t protocol, std::uint16_t port);
// The name when known, else the number.
QString PortText(std::uint8_t protocol, std::uint16_t port);
