// SPDX-License-Identifier: MIT
// The benchmarks' flood as a program of its own, for the capture comparison script:
//
//   udpflood send PORT COUNT            sends COUNT datagrams to 127.0.0.1:PORT
//   udpflood sink                       binds a free port of 127.0.0.1, prints it, and holds
//                                       it until it is ended by a signal
//   udpflood pcap FILE COUNT [SIZE]     writes the same flood as a capture file, each datagram
//                                       SIZE bytes long (default 32)
//   udpflood send6 PORT COUNT, sink6, pcap6 FILE COUNT
//                                       the same over IPv6, between ports of ::1
#include "udpflood.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <time.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    using namespace udpflood;
    // The IPv6 flood's commands end in 6.
    const bool six
        = argc >= 2 && std::strlen(argv[1]) > 1 && argv[1][std::strlen(argv[1]) - 1] == '6';
    const Family family = six ? Family::IPv6 : Family::IPv4;
    const auto bound = [family](std::uint16_t &port) {
        return BoundSocket(family, port);
    };
    if (argc == 4 && (std::strcmp(argv[1], "send") == 0 || std::strcmp(argv[1], "send6") == 0)) {
        std::uint16_t port = 0;
        const int socket = bound(port);
        const int count = std::atoi(argv[3]);
        timespec start{};
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const auto to = std::uint16_t(std::atoi(argv[2]));
        const int sent = Send(family, socket, to, count);
        clock_gettime(CLOCK_MONOTONIC, &end);
        const double seconds
            = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
        std::printf("%d %.0f\n", sent, sent / seconds); // sent, datagrams per second
        return sent == count ? 0 : 1;
    }
    if (argc == 2 && (std::strcmp(argv[1], "sink") == 0 || std::strcmp(argv[1], "sink6") == 0)) {
        std::uint16_t port = 0;
        if (bound(port) < 0)
            return 1;
        std::printf("%u\n", unsigned(port));
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (argc == 4 && std::strcmp(argv[1], "pcap6") == 0)
        return WriteCapture(Family::IPv6, argv[2], 40000, 40001, std::atoi(argv[3])) ? 0 : 1;
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "pcap") == 0)
        return WriteCapture(Family::IPv4, argv[2], 40000, 40001, std::atoi(argv[3]),
                            argc == 5 ? std::atoi(argv[4]) : 0)
                   ? 0
                   : 1;
    std::fprintf(stderr, "usage: udpflood send PORT COUNT | sink | pcap FILE COUNT [SIZE] (send6, "
                         "sink6, pcap6: over IPv6)\n");
    return 2;
}
