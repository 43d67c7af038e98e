/*
 * Gives tests a real IPv4 UDP socket bound to a chosen local address, optionally inside a named
 * network namespace. The constructor creates and binds the socket, and SendTo then sends each
 * payload through it. If a setup step fails, fd_ stays negative and port_ is not set from the
 * socket.
 */
#include "udpendpoint.h"

#include <QFile>

#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sched.h>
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

// A socket made in another network namespace stays there; only the thread that makes it
// enters the namespace, so the rest of the process is not moved.
int UdpSocketIn(const QString &netns)
{
    int fd = -1;
    std::thread maker([&] {
        const QByteArray path = QFile::encodeName(QStringLiteral("/run/netns/") + netns);
        const int nsfd = open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (nsfd < 0)
            return;
        if (setns(nsfd, CLONE_NEWNET) == 0)
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        close(nsfd);
    });
    // The thread writes fd by reference, so it must have finished before fd is read.
    maker.join();
    return fd;
}

} // namespace

UdpEndpoint::UdpEndpoint(const char *address, const QString &netns)
{
    fd_ = netns.isEmpty() ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : UdpSocketIn(netns);
    if (fd_ < 0)
        return;
    // Port 0 lets the kernel choose a free port, which getsockname then writes back into inet.
    sockaddr_in inet = Inet(address, 0);
    socklen_t length = sizeof inet;
    if (bind(fd_, reinterpret_cast<sockaddr *>(&inet), sizeof inet) != 0
        || getsockname(fd_, reinterpret_cast<sockaddr *>(&inet), &length) != 0) {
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
    // True only if the whole payload was accepted for sending; it says nothing about arrival.
    return sendto(fd_, payload.constData(), std::size_t(payload.size()), 0,
                  reinterpret_cast<const sockaddr *>(&inet), sizeof inet)
           == payload.size();
}
