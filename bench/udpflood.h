// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The benchmarks' flood: small UDP datagrams from 127.0.0.1 to a port of 127.0.0.1, sent as
// fast as sendmmsg goes. Each datagram's payload is its sequence number (4 bytes, big-endian),
// so a datagram is 32 bytes long in all.
namespace udpflood {

constexpr int PayloadSize = 4;
constexpr std::uint32_t DatagramSize = 20 + 8 + PayloadSize;

// A UDP socket bound to a free port of 127.0.0.1; -1 on failure. It never reads: the
// datagrams only need somewhere to go, so that no "port unreachable" comes back.
int BoundSocket(std::uint16_t &port);

// Sends `count` datagrams from the socket to the port; returns how many went out.
int Send(int socket, std::uint16_t port, int count);

// Writes the same flood as a capture file (Ethernet frames, 1 µs apart), each datagram `size`
// bytes long (its sequence number, then zeros); false on failure.
bool WriteCapture(const char *path,
                  std::uint16_t sourcePort,
                  std::uint16_t port,
                  int count,
                  int size = int(DatagramSize));

} // namespace udpflood
