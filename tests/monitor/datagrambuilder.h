// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

// IPv4 datagrams made to measure for the tests.
struct DatagramFields
{
    std::uint8_t Protocol = 6;
    const char *Source = "10.0.0.1";
    const char *Destination = "10.0.0.2";
    QByteArray Options;             // appended to the 20-byte header; a multiple of 4
    QByteArray Transport;           // the transport header and payload
    int TotalLength = -1;           // -1: the real length
    std::uint16_t FragmentWord = 0; // flags and fragment offset (8-byte units)
    int HeaderWords = -1;           // -1: from the options' length
};

QByteArray BuildDatagram(const DatagramFields &fields);

// The datagram of the protocol between the addresses, carrying `transport`, its other fields
// as DatagramFields has them.
QByteArray MakeDatagram(std::uint8_t protocol,
                        const char *source,
                        const char *destination,
                        const QByteArray &transport,
                        std::uint16_t fragmentWord = 0);
// The same, whose total length field says `totalLength` whatever its real length.
QByteArray SizedDatagram(std::uint8_t protocol,
                         const char *source,
                         const char *destination,
                         const QByteArray &transport,
                         int totalLength);

// A TCP or UDP header start: the two ports followed by `rest` zero bytes.
QByteArray Ports(std::uint16_t source, std::uint16_t destination, int rest);

// A heap copy of exactly the given bytes, so that AddressSanitizer reports any read past them.
std::unique_ptr<std::uint8_t[]> ExactCopy(const QByteArray &bytes);
