// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <cstdint>

// IPv6 datagrams and extension headers made to measure for the tests, with the transport's
// checksum worked out by the suite's own plain model (craftedpackets.h), walking the chain by
// the RFCs' rules written out here once more, not by the decoder's.

struct Ipv6Fields
{
    const char *Source = "2001:db8::1";
    const char *Destination = "2001:db8::2";
    std::uint8_t NextHeader = 17;
    QByteArray Payload;     // the extension headers, then what they carry
    int PayloadLength = -1; // -1: the real length
    std::uint8_t HopLimit = 64;
    std::uint8_t TrafficClass = 0;
    std::uint32_t FlowLabel = 0x12345;
};

QByteArray BuildIpv6(const Ipv6Fields &fields);
// An IPv6 datagram carrying `payload` under `nextHeader`, between the two addresses.
QByteArray Ipv6Datagram(std::uint8_t nextHeader,
                        const QByteArray &payload,
                        const char *source = "2001:db8::1",
                        const char *destination = "2001:db8::2");

// The 16 bytes of an IPv6 address.
QByteArray Ipv6Address(const char *text);

// Extension headers. Options are padded with PadN (or Pad1) to a multiple of 8 bytes.
QByteArray HopByHopHeader(std::uint8_t next, const QByteArray &options);
QByteArray DestinationOptionsHeader(std::uint8_t next, const QByteArray &options);
// A routing header of the type, with `data` after its first four bytes.
QByteArray RoutingHeader(std::uint8_t next,
                         std::uint8_t type,
                         std::uint8_t segmentsLeft,
                         const QByteArray &data);
QByteArray FragmentHeader(std::uint8_t next,
                          std::uint32_t offsetBytes,
                          bool more,
                          std::uint32_t identification);
// An authentication header with an ICV of `icvLength` bytes (its length counts 4-byte words
// beyond the first two).
QByteArray
AuthenticationHeader(std::uint8_t next, std::uint32_t spi, std::uint32_t sequence, int icvLength);
// An option: type, length, value.
QByteArray Ipv6Option(std::uint8_t type, const QByteArray &value);

// The datagram with the TCP, UDP or ICMPv6 checksum of what its chain of extension headers
// carries filled in (IPv6's pseudo-header with a routing header's final destination); a UDP
// checksum worked out as 0 is sent as 0xFFFF. A later fragment is left as it is, and so is a first
// fragment: its checksum covers bytes it does not hold.
QByteArray WithIpv6Checksums(QByteArray datagram);
