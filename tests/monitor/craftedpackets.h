// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <cstdint>

// Transport headers made to measure, for the field decoder's suite, with checksums worked out
// by the suite's own plain model of the Internet checksum (word by word, as RFC 1071 states
// it), not by the decoder's.

// The one's complement checksum of the bytes, plainly.
std::uint16_t ModelChecksum(const QByteArray &bytes);
// The datagram (IPv4 header first, as BuildDatagram makes it) with its header checksum and the
// checksum of the TCP, UDP, ICMP or IGMP header it carries filled in; a UDP checksum worked out
// as 0 is sent as 0xFFFF. A later fragment keeps its payload as it is.
QByteArray WithChecksums(QByteArray datagram);
// The datagram with only its header checksum filled in.
QByteArray WithHeaderChecksum(QByteArray datagram);

// A TCP header with `options` (a multiple of 4 bytes) and the payload after it.
QByteArray TcpSegment(std::uint16_t sourcePort,
                      std::uint16_t destinationPort,
                      std::uint32_t sequence,
                      std::uint32_t ack,
                      int flags,
                      std::uint16_t window,
                      const QByteArray &options = {},
                      const QByteArray &payload = {});
// A UDP header and its payload; `length` -1: the real length.
QByteArray UdpDatagram(std::uint16_t sourcePort,
                       std::uint16_t destinationPort,
                       const QByteArray &payload,
                       int length = -1);
// An ICMP or IGMP message: type, code, the checksum's place, then `rest`.
QByteArray ControlMessage(std::uint8_t type, std::uint8_t code, const QByteArray &rest);
// A DNS name in labels ("www.example.org"), ending in the root's zero byte.
QByteArray DnsName(const char *dotted);
// A DNS header: id, flags, and the four counts.
QByteArray DnsHeader(std::uint16_t id,
                     std::uint16_t flags,
                     int questions,
                     int answers,
                     int authorities = 0,
                     int additional = 0);
// Big-endian numbers, and one written over two bytes at `at`.
QByteArray Be16(std::uint16_t value);
QByteArray Be32(std::uint32_t value);
void PutBe16(QByteArray &bytes, qsizetype at, std::uint16_t value);
