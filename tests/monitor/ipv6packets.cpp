// SPDX-License-Identifier: MIT
#include "ipv6packets.h"

#include "craftedpackets.h"

#include <arpa/inet.h>

// Makes IPv6 datagrams and their extension headers as plain byte arrays, in network order. The
// header functions return pieces to be joined by the caller, who names in each one the header that
// follows; BuildIpv6 then puts the fixed header in front. WithIpv6Checksums goes over a finished
// datagram, walking the same next-header chain to find the TCP, UDP or ICMPv6 part and write its
// checksum.
QByteArray Ipv6Address(const char *text)
{
    QByteArray bytes(16, '\0');
    inet_pton(AF_INET6, text, bytes.data());
    return bytes;
}

QByteArray BuildIpv6(const Ipv6Fields &fields)
{
    // The mask keeps a label to 20 bits, so it cannot spill into the traffic class: 0xB9 and
    // 0xABCDE give 0x6B9ABCDE.
    const std::uint32_t first
        = 6u << 28 | std::uint32_t(fields.TrafficClass) << 20 | (fields.FlowLabel & 0xFFFFF);
    // A negative length means the payload's real size; 0 is kept as given, for jumbograms.
    const int length
        = fields.PayloadLength >= 0 ? fields.PayloadLength : int(fields.Payload.size());
    return Be32(first) + Be16(std::uint16_t(length)) + QByteArray(1, char(fields.NextHeader))
           + QByteArray(1, char(fields.HopLimit)) + Ipv6Address(fields.Source)
           + Ipv6Address(fields.Destination) + fields.Payload;
}

QByteArray Ipv6Datagram(std::uint8_t nextHeader,
                        const QByteArray &payload,
                        const char *source,
                        const char *destination)
{
    Ipv6Fields fields;
    fields.NextHeader = nextHeader;
    fields.Payload = payload;
    fields.Source = source;
    fields.Destination = destination;
    return BuildIpv6(fields);
}

QByteArray Ipv6Option(std::uint8_t type, const QByteArray &value)
{
    // The length is one byte and leaves out the type and itself, so a value may have at most 255
    // bytes.
    return QByteArray(1, char(type)) + QByteArray(1, char(value.size())) + value;
}

namespace {

QByteArray OptionsHeader(std::uint8_t next, QByteArray options)
{
    const qsizetype used = 2 + options.size();
    // Pads the header to a multiple of 8. A gap of 1 takes Pad1, as PadN needs two bytes for
    // itself; 6 bytes used leave a gap of 2, a PadN without data.
    const qsizetype pad = (8 - used % 8) % 8;
    if (pad == 1)
        options += QByteArray(1, '\0');
    else if (pad > 1)
        options += Ipv6Option(1, QByteArray(int(pad - 2), '\0'));
    return QByteArray(1, char(next)) + QByteArray(1, char((2 + options.size()) / 8 - 1)) + options;
}

} // namespace

QByteArray HopByHopHeader(std::uint8_t next, const QByteArray &options)
{
    return OptionsHeader(next, options);
}

QByteArray DestinationOptionsHeader(std::uint8_t next, const QByteArray &options)
{
    return OptionsHeader(next, options);
}

QByteArray RoutingHeader(std::uint8_t next,
                         std::uint8_t type,
                         std::uint8_t segmentsLeft,
                         const QByteArray &data)
{
    const qsizetype size = 4 + data.size(); // a multiple of 8 when data is
    return QByteArray(1, char(next)) + QByteArray(1, char(size / 8 - 1)) + QByteArray(1, char(type))
           + QByteArray(1, char(segmentsLeft)) + data;
}

QByteArray FragmentHeader(std::uint8_t next,
                          std::uint32_t offsetBytes,
                          bool more,
                          std::uint32_t identification)
{
    // The offset sits in the upper 13 bits in 8-byte units: 24 gives 3 << 3 = 24, or 25 with the
    // more flag. An offset that is no multiple of 8 is rounded down.
    return QByteArray(1, char(next)) + QByteArray(1, '\0')
           + Be16(std::uint16_t((offsetBytes / 8) << 3 | (more ? 1 : 0))) + Be32(identification);
}

QByteArray
AuthenticationHeader(std::uint8_t next, std::uint32_t spi, std::uint32_t sequence, int icvLength)
{
    const int words = (12 + icvLength) / 4;
    return QByteArray(1, char(next)) + QByteArray(1, char(words - 2)) + Be16(0) + Be32(spi)
           + Be32(sequence) + QByteArray(icvLength, '\x5a');
}

QByteArray WithIpv6Checksums(QByteArray datagram)
{
    // Without a whole fixed header there are no addresses to sum.
    if (datagram.size() < 40)
        return datagram;
    std::uint8_t next = std::uint8_t(datagram[6]);
    qsizetype at = 40;
    QByteArray destination = datagram.mid(24, 16);
    // The chain, by the RFCs: hop-by-hop (0), routing (43), fragment (44), destination options
    // (60) in 8-byte units after the first 8; authentication (51) in 4-byte units after 8.
    while ((next == 0 || next == 43 || next == 44 || next == 60 || next == 51)
           && at + 8 <= datagram.size()) {
        const int lengthByte = std::uint8_t(datagram[at + 1]);
        const qsizetype length = next == 44   ? 8
                                 : next == 51 ? (lengthByte + 2) * 4
                                              : (lengthByte + 1) * 8;
        // With segments left, the checksum uses the final destination: the last address for types
        // 0 and 2, the first for type 4.
        if (next == 43 && datagram[at + 3] != 0 && length >= 24) {
            const int type = std::uint8_t(datagram[at + 2]);
            if (type == 0 || type == 2)
                destination = datagram.mid(at + length - 16, 16);
            else if (type == 4)
                destination = datagram.mid(at + 8, 16);
        }
        if (next == 44) {
            const int word = std::uint8_t(datagram[at + 2]) << 8 | std::uint8_t(datagram[at + 3]);
            // Nonzero for a later fragment or a set more flag; an atomic fragment has 0 and goes
            // on.
            if (word != 0)
                return datagram; // a fragment of several: its checksum is not all here
        }
        next = std::uint8_t(datagram[at]);
        at += length;
    }
    // The pseudo-header counts the bytes after the chain: the whole datagram is here.
    QByteArray upper = datagram.mid(at);
    const QByteArray pseudo = datagram.mid(8, 16) + destination + Be32(std::uint32_t(upper.size()))
                              + QByteArray(3, '\0') + QByteArray(1, char(next));
    if (next == 6 && upper.size() >= 20) {
        // The field counts as zero in its own sum, so it is cleared first.
        PutBe16(upper, 16, 0);
        PutBe16(upper, 16, ModelChecksum(pseudo + upper));
    } else if (next == 17 && upper.size() >= 8) {
        PutBe16(upper, 6, 0);
        const std::uint16_t sum = ModelChecksum(pseudo + upper);
        // In UDP 0 stands for no checksum, so a computed 0 is written as 0xFFFF.
        PutBe16(upper, 6, sum == 0 ? 0xFFFF : sum);
    } else if (next == 58 && upper.size() >= 4) {
        PutBe16(upper, 2, 0);
        PutBe16(upper, 2, ModelChecksum(pseudo + upper));
    }
    return datagram.left(at) + upper;
}
