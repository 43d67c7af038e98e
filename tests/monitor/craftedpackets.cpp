// SPDX-License-Identifier: MIT
#include "craftedpackets.h"

#include <QList>

// Packet headers are put together as big-endian byte strings, whatever the host's order. The
// makers of TCP, UDP and control messages leave the checksum as zero; WithChecksums fills it in
// once the message sits behind an IPv4 header, because the TCP and UDP sums also cover the
// addresses. It finishes through WithHeaderChecksum, and both rely on ModelChecksum. Both checksum
// fillers read fixed offsets unchecked, so a datagram needs its full 20-byte header.
QByteArray Be16(std::uint16_t value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value >> 8);
    bytes[1] = char(value & 0xFF);
    return bytes;
}

void PutBe16(QByteArray &bytes, qsizetype at, std::uint16_t value)
{
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value & 0xFF);
}

QByteArray Be32(std::uint32_t value)
{
    return Be16(std::uint16_t(value >> 16)) + Be16(std::uint16_t(value & 0xFFFF));
}

std::uint16_t ModelChecksum(const QByteArray &bytes)
{
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t high = std::uint8_t(bytes[i]);
        // An odd last byte counts as the high half of a word whose low half is zero.
        const std::uint32_t low = i + 1 < bytes.size() ? std::uint8_t(bytes[i + 1]) : 0;
        sum += high << 8 | low;
        // The carry is folded back at once, so the sum stays within 16 bits: FFFF plus 0002 is
        // 10001, which folds to 0002, and the result is FFFD.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return std::uint16_t(~sum & 0xFFFF);
}

QByteArray WithHeaderChecksum(QByteArray datagram)
{
    const int header = (std::uint8_t(datagram[0]) & 0x0F) * 4;
    // The field is part of what is summed, so an old value left here would spoil the result.
    PutBe16(datagram, 10, 0);
    PutBe16(datagram, 10, ModelChecksum(datagram.left(header)));
    return datagram;
}

QByteArray WithChecksums(QByteArray datagram)
{
    const int header = (std::uint8_t(datagram[0]) & 0x0F) * 4;
    const int protocol = std::uint8_t(datagram[9]);
    // The mask keeps the fragment offset and drops the flags, so a first fragment (0x2000) still
    // gets its checksum, while an offset of 185 does not.
    const bool laterFragment
        = ((std::uint8_t(datagram[6]) << 8 | std::uint8_t(datagram[7])) & 0x1FFF) != 0;
    QByteArray payload = datagram.mid(header);
    if (!laterFragment) {
        // The pseudo-header is summed but never stored. Its length is that of the bytes present,
        // not the one a UDP header claims.
        const QByteArray pseudo = datagram.mid(12, 8) + QByteArray(1, '\0')
                                  + QByteArray(1, char(protocol))
                                  + Be16(std::uint16_t(payload.size()));
        // A payload too short for its header is left alone, as its checksum field might not exist.
        if (protocol == 6 && payload.size() >= 20) {
            PutBe16(payload, 16, 0);
            PutBe16(payload, 16, ModelChecksum(pseudo + payload));
        } else if (protocol == 17 && payload.size() >= 8) {
            PutBe16(payload, 6, 0);
            const std::uint16_t sum = ModelChecksum(pseudo + payload);
            // In UDP over IPv4 a zero field means that no checksum was made.
            PutBe16(payload, 6, sum == 0 ? 0xFFFF : sum);
        } else if ((protocol == 1 || protocol == 2) && payload.size() >= 4) {
            PutBe16(payload, 2, 0);
            PutBe16(payload, 2, ModelChecksum(payload));
        }
    }
    return WithHeaderChecksum(datagram.left(header) + payload);
}

QByteArray TcpSegment(std::uint16_t sourcePort,
                      std::uint16_t destinationPort,
                      std::uint32_t sequence,
                      std::uint32_t ack,
                      int flags,
                      std::uint16_t window,
                      const QByteArray &options,
                      const QByteArray &payload)
{
    // The header length is in 4-byte words and goes in the top four bits: 4 bytes of options with
    // flags 0x002 give 0x6002.
    const int words = 5 + int(options.size()) / 4;
    return Be16(sourcePort) + Be16(destinationPort) + Be32(sequence) + Be32(ack)
           + Be16(std::uint16_t(words << 12 | (flags & 0x0FFF))) + Be16(window) + Be16(0) + Be16(0)
           + options + payload;
}

QByteArray UdpDatagram(std::uint16_t sourcePort,
                       std::uint16_t destinationPort,
                       const QByteArray &payload,
                       int length)
{
    // Any length from 0 up is written as given, even when it disagrees with the payload.
    const int size = length >= 0 ? length : 8 + int(payload.size());
    return Be16(sourcePort) + Be16(destinationPort) + Be16(std::uint16_t(size)) + Be16(0) + payload;
}

QByteArray ControlMessage(std::uint8_t type, std::uint8_t code, const QByteArray &rest)
{
    return QByteArray(1, char(type)) + QByteArray(1, char(code)) + Be16(0) + rest;
}

QByteArray DnsName(const char *dotted)
{
    QByteArray name;
    for (const QByteArray &label : QByteArray(dotted).split('.')) {
        // Empty labels are skipped, since a zero length would end the name early; "a.b" and "a.b."
        // both give 1, a, 1, b, 0.
        if (label.isEmpty())
            continue;
        name += char(label.size());
        name += label;
    }
    return name + QByteArray(1, '\0');
}

QByteArray DnsHeader(std::uint16_t id,
                     std::uint16_t flags,
                     int questions,
                     int answers,
                     int authorities,
                     int additional)
{
    return Be16(id) + Be16(flags) + Be16(std::uint16_t(questions)) + Be16(std::uint16_t(answers))
           + Be16(std::uint16_t(authorities)) + Be16(std::uint16_t(additional));
}
