// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The benchmarks' flood: small UDP datagrams from the loopback address to a port of it
// (127.0.0.1, or ::1 over IPv6), sent as fast as sendmmsg goes. Each datagram's payload is its
// sequence number (4 bytes, big-endian), so a datagram is 32 bytes long in all over IPv4 and
// 52 over IPv6 (40 of header).
namespace udpflood {

enum class Family { IPv4, IPv6 };

constexpr int PayloadSize = 4;

constexpr std::uint32_t HeaderSize(Family family)
{
    return family == Family::IPv6 ? 40 : 20;
}

constexpr std::uint32_t DatagramSize(Family family)
{
    return HeaderSize(family) + 8 + PayloadSize;
}

// A UDP socket bound to a free port of the family's loopback address; -1 on failure. It never
// reads: the datagrams only need somewhere to go, so that no "port unreachable" comes back.
int BoundSocket(Family family, std::uint16_t &port);

// Sends `count` datagrams from the socket to the port of the family's loopback address;
// returns how many went out.
int Send(Family family, int socket, std::uint16_t port, int count);

// Writes the same flood as a capture file (Ethernet frames, 1 µs apart), each datagram `size`
// bytes long (its sequence number, then zeros; 0: the flood's own size); false on failure.
// IPv6's UDP checksums are right; IPv4's are 0, which IPv4 allows.
bool WriteCapture(Family family,
                  const char *path,
                  std::uint16_t sourcePort,
                  std::uint16_t port,
                  int count,
                  int size = 0);

} // namespace udpflood
