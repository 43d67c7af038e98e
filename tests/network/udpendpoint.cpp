// SPDX-License-Identifier: MIT
#include "udpendpoint.h"

#include "netnssocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Inet(const char *address, std::uint16_t port)
{
    sockaddr_in inet{};
    inet.sin_family = AF_INET;
    inet.sin_port = htons(port);
    inet_pton(AF_INET, address, &inet.sin_addr);
    return inet;
}

} // namespace

UdpEndpoint::UdpEndpoint(const char *address, const QString &netns)
{
    fd_ = SocketInNamespace(netns, SOCK_DGRAM, 0);
    if (fd_ < 0)
        return;
    // Port 0 asks the kernel for a free port; getsockname then overwrites inet with the port it
    // chose, which is why port_ is read from it afterwards.
    sockaddr_in inet = Inet(address, 0);
    socklen_t length = sizeof inet;
    if (bind(fd_, reinterpret_cast<sockaddr *>(&inet), sizeof inet) != 0
        || getsockname(fd_, reinterpret_cast<sockaddr *>(&inet), &length) != 0) {
        // Resetting fd_ after the close makes IsOpen() report the failure and keeps the destructor
        // from closing the same descriptor number again.
        close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(inet.sin_port);
}

UdpEndpoint::~UdpEndpoint()
{
    if (fd_ >= 0)
        close(fd_);
}

bool UdpEndpoint::SendTo(const char *address, std::uint16_t port, const QByteArray &payload) const
{
    const sockaddr_in inet = Inet(address, port);
    // True only when the whole payload went out as one datagram; an error returns -1, which no
    // payload size equals.
    return sendto(fd_, payload.constData(), std::size_t(payload.size()), 0,
                  reinterpret_cast<const sockaddr *>(&inet), sizeof inet)
           == payload.size();
}
