// SPDX-License-Identifier: MIT
#include "udpendpoint.h"

#include "netnssocket.h"

#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket address of an IPv4 or an IPv6 address, by the text's form.
struct TSocketAddress
{
    // Large enough for either family, so one object can serve bind, getsockname and sendto.
    sockaddr_storage Storage{};
    socklen_t Length = 0;
    int Family = AF_INET;

    TSocketAddress(const char *address, std::uint16_t port)
    {
        if (std::strchr(address, ':') != nullptr) {
            sockaddr_in6 inet6{};
            inet6.sin6_family = AF_INET6;
            inet6.sin6_port = htons(port);
            inet_pton(AF_INET6, address, &inet6.sin6_addr);
            std::memcpy(&Storage, &inet6, sizeof inet6);
            // The size of the family's own structure, not of Storage, is what bind and sendto are
            // given.
            Length = sizeof inet6;
            Family = AF_INET6;
        } else {
            sockaddr_in inet{};
            inet.sin_family = AF_INET;
            inet.sin_port = htons(port);
            inet_pton(AF_INET, address, &inet.sin_addr);
            std::memcpy(&Storage, &inet, sizeof inet);
            Length = sizeof inet;
        }
    }
    sockaddr *Address() { return reinterpret_cast<sockaddr *>(&Storage); }
    // Reads Storage rather than the constructor's argument, so after getsockname has overwritten
    // it this is the port the kernel assigned.
    std::uint16_t Port() const
    {
        return Family == AF_INET6
                   ? ntohs(reinterpret_cast<const sockaddr_in6 *>(&Storage)->sin6_port)
                   : ntohs(reinterpret_cast<const sockaddr_in *>(&Storage)->sin_port);
    }
};

} // namespace

UdpEndpoint::UdpEndpoint(const char *address, const QString &netns)
{
    TSocketAddress local(address, 0);
    fd_ = SocketInNamespace(netns, SOCK_DGRAM, 0, local.Family);
    if (fd_ < 0)
        return;
    // getsockname needs the buffer's capacity on entry and stores the actual address length there.
    socklen_t length = sizeof local.Storage;
    if (bind(fd_, local.Address(), local.Length) != 0
        || getsockname(fd_, local.Address(), &length) != 0) {
        close(fd_);
        // Keeps IsOpen() false and stops the destructor from closing the same descriptor number
        // twice.
        fd_ = -1;
        return;
    }
    port_ = local.Port();
}

UdpEndpoint::~UdpEndpoint()
{
    if (fd_ >= 0)
        close(fd_);
}

bool UdpEndpoint::SendTo(const char *address, std::uint16_t port, const QByteArray &payload) const
{
    TSocketAddress remote(address, port);
    // A failed send returns -1, which matches no payload size; an empty datagram succeeds as 0 ==
    // 0.
    return sendto(fd_, payload.constData(), std::size_t(payload.size()), 0, remote.Address(),
                  remote.Length)
           == payload.size();
}
