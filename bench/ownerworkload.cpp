// SPDX-License-Identifier: MIT
// The programs of bench/attribution-vs-nethogs.sh, one program run under several names (its
// name is what the kernel, ps, the monitor and nethogs call it):
//   ownerworkload tcp-server PORT          accepts connections one at a time, answers each
//                                          request until the client closes
//   ownerworkload udp-server PORT          takes datagrams
//   ownerworkload udp-echo PORT            sends each datagram back
//   ownerworkload udp-burst PORT COUNT     one datagram; after a line on standard input,
//                                          COUNT more at once, then exit
//   ownerworkload tcp-client PORT          one connection: a request, the answer, exit
//   ownerworkload udp-client PORT          one datagram, exit
//   ownerworkload tcp-chat PORT COUNT MS   one connection, COUNT requests and answers MS apart
//   ownerworkload udp-chat PORT COUNT MS   COUNT datagrams MS apart
// Everything goes to 127.0.0.1; the servers end on SIGTERM, and after 10 minutes at most.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int LifetimeSeconds = 600;
const char Request[] = "GET /owner HTTP/1.0\r\n\r\n";
const char Answer[] = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "ownerworkload: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

int TcpServer(int port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = Loopback(port);
    if (bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 1024) != 0)
        Die("listen");
    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // One answer for each request, until the client closes.
        char buffer[512];
        while (read(connection, buffer, sizeof buffer) > 0) {
            if (write(connection, Answer, sizeof Answer - 1) < 0)
                break;
        }
        close(connection);
    }
}

int UdpServer(int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in address = Loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        Die("bind");
    char buffer[2048];
    for (;;)
        [[maybe_unused]] const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
}

int UdpEcho(int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in address = Loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        Die("bind");
    char buffer[2048];
    for (;;) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const ssize_t got
            = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&peer), &size);
        if (got > 0)
            sendto(fd, buffer, std::size_t(got), 0, reinterpret_cast<sockaddr *>(&peer), size);
    }
}

int UdpBurst(int port, int count)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in address = Loopback(port);
    const auto send = [&] {
        if (sendto(fd, Request, sizeof Request - 1, 0, reinterpret_cast<const sockaddr *>(&address),
                   sizeof address)
            < 0)
            Die("sendto");
    };
    send();
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    for (int i = 0; i < count; ++i)
        send();
    return 0; // the socket closes as the process ends
}

int TcpClient(int port, int count, int pauseMs)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        Die("connect");
    for (int i = 0; i < count; ++i) {
        char buffer[512];
        if (write(fd, Request, sizeof Request - 1) < 0 || read(fd, buffer, sizeof buffer) <= 0)
            Die("request");
        if (i + 1 < count)
            usleep(useconds_t(pauseMs) * 1000);
    }
    close(fd);
    return 0;
}

int UdpClient(int port, int count, int pauseMs)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in address = Loopback(port);
    for (int i = 0; i < count; ++i) {
        if (sendto(fd, Request, sizeof Request - 1, 0, reinterpret_cast<const sockaddr *>(&address),
                   sizeof address)
            < 0)
            Die("sendto");
        if (count > 1)
            usleep(useconds_t(pauseMs) * 1000);
    }
    close(fd);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const int port = std::atoi(argv[2]);
    const int count = argc > 3 ? std::atoi(argv[3]) : 1;
    const int pauseMs = argc > 4 ? std::atoi(argv[4]) : 0;
    if (port <= 0 || port > 65535 || count <= 0 || count > 100000 || pauseMs < 0 || pauseMs > 10000)
        return 2;
    alarm(LifetimeSeconds);
    if (mode == "tcp-server")
        return TcpServer(port);
    if (mode == "udp-server")
        return UdpServer(port);
    if (mode == "udp-echo")
        return UdpEcho(port);
    if (mode == "udp-burst")
        return UdpBurst(port, count);
    if (mode == "tcp-client")
        return TcpClient(port, 1, 0);
    if (mode == "udp-client")
        return UdpClient(port, 1, 0);
    if (mode == "tcp-chat")
        return TcpClient(port, count, pauseMs);
    if (mode == "udp-chat")
        return UdpClient(port, count, pauseMs);
    return 2;
}
