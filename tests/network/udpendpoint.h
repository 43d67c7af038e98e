// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A UDP socket bound to an address and an ephemeral port; closed when destroyed. An address
// with a ':' in it is IPv6 ("::1"), and the socket then sends to IPv6 addresses.
class UdpEndpoint
{
public:
    // Bound in the network namespace `netns` (a name under /run/netns) when one is given.
    explicit UdpEndpoint(const char *address, const QString &netns = QString());
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint &) = delete;
    UdpEndpoint &operator=(const UdpEndpoint &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    bool SendTo(const char *address, std::uint16_t port, const QByteArray &payload) const;

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};
