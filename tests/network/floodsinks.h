// SPDX-License-Identifier: MIT
#pragma once

#include "udpendpoint.h"

#include <QString>

#include <cstdint>

// Sockets at the flood's destination that take its datagrams and never read them (a full
// socket drops quietly), so that the destination answers none of them with an ICMP error:
// such answers would be rows of other traffic, and their drops would count with the flood's.
class FloodSinks
{
public:
    // In the network namespace `netns` when one is given.
    explicit FloodSinks(const char *address, const QString &netns = QString());
    ~FloodSinks();
    FloodSinks(const FloodSinks &) = delete;
    FloodSinks &operator=(const FloodSinks &) = delete;

    bool IsOpen() const { return udp_.IsOpen() && raw_ >= 0; }
    // The UDP port the flood's UDP datagrams go to.
    std::uint16_t UdpPort() const { return udp_.Port(); }

private:
    UdpEndpoint udp_;
    int raw_ = -1; // takes the datagrams of the flood's short protocol
};
