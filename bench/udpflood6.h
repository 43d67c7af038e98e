// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The benchmarks' flood over IPv6: small UDP datagrams from ::1 to a port of ::1, sent as fast
// as sendmmsg goes, each payload its sequence number (4 bytes, big-endian), so that a datagram
// is 52 bytes long in all (40 of header, 8 of UDP).
namespace udpflood6 {

constexpr int PayloadSize = 4;
constexpr std::uint32_t DatagramSize = 40 + 8 + PayloadSize;

// A UDP socket bound to a free port of ::1; -1 on failure. It never reads.
int BoundSocket(std::uint16_t &port);

// Sends `count` datagrams from the socket to the port of ::1; returns how many went out.
int Send(int socket, std::uint16_t port, int count);

// Writes the same flood as a capture file (Ethernet frames, 1 µs apart, the UDP checksums
// right); false on failure.
bool WriteCapture(const char *path, std::uint16_t sourcePort, std::uint16_t port, int count);

} // namespace udpflood6
