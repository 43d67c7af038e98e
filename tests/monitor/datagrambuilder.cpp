// SPDX-License-Identifier: MIT
#include "datagrambuilder.h"

#include "craftedpackets.h"

#include <cstring>

#include <arpa/inet.h>

namespace {

// IPv4 datagrams are built from a set of fields, any of which may contradict the bytes that
// follow. MakeDatagram and SizedDatagram only fill in DatagramFields and leave the work to
// BuildDatagram. The header checksum stays zero until WithHeaderChecksum or WithChecksums sets it.
void PutAddress(QByteArray &bytes, int offset, const char *text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    std::memcpy(bytes.data() + offset, &address, sizeof address); // already big-endian
}

} // namespace

QByteArray BuildDatagram(const DatagramFields &fields)
{
    QByteArray bytes(20, '\0');
    // A negative HeaderWords means work it out: 8 bytes of options give 7 words. Options should
    // come in multiples of 4, as the division drops a remainder.
    const int words
        = fields.HeaderWords >= 0 ? fields.HeaderWords : 5 + int(fields.Options.size()) / 4;
    // The high half is version 4; only the low four bits of the word count fit, so 16 would become
    // 0.
    bytes[0] = char(0x40 | (words & 0x0F));
    bytes[8] = 64; // time to live
    bytes[9] = char(fields.Protocol);
    PutBe16(bytes, 6, fields.FragmentWord);
    PutAddress(bytes, 12, fields.Source);
    PutAddress(bytes, 16, fields.Destination);
    bytes += fields.Options;
    bytes += fields.Transport;
    // The size is taken after options and transport are appended, so it covers them. A given
    // TotalLength changes the field alone, never the bytes.
    const int total = fields.TotalLength >= 0 ? fields.TotalLength : int(bytes.size());
    PutBe16(bytes, 2, std::uint16_t(total));
    return bytes;
}

QByteArray MakeDatagram(std::uint8_t protocol,
                        const char *source,
                        const char *destination,
                        const QByteArray &transport,
                        std::uint16_t fragmentWord)
{
    DatagramFields fields;
    fields.Protocol = protocol;
    fields.Source = source;
    fields.Destination = destination;
    fields.Transport = transport;
    fields.FragmentWord = fragmentWord;
    return BuildDatagram(fields);
}

QByteArray SizedDatagram(std::uint8_t protocol,
                         const char *source,
                         const char *destination,
                         const QByteArray &transport,
                         int totalLength)
{
    DatagramFields fields;
    fields.Protocol = protocol;
    fields.Source = source;
    fields.Destination = destination;
    fields.Transport = transport;
    fields.TotalLength = totalLength;
    return BuildDatagram(fields);
}

QByteArray Ports(std::uint16_t source, std::uint16_t destination, int rest)
{
    // The bytes after the two ports stay zero, so a rest of 16 gives 20 bytes, the size of a bare
    // TCP header.
    QByteArray bytes(4 + rest, '\0');
    PutBe16(bytes, 0, source);
    PutBe16(bytes, 2, destination);
    return bytes;
}

std::unique_ptr<std::uint8_t[]> ExactCopy(const QByteArray &bytes)
{
    // The block has exactly the data's size, without the zero byte a QByteArray keeps after its
    // own, so a memory checker can catch a read one byte past the end.
    auto copy = std::make_unique<std::uint8_t[]>(std::size_t(bytes.size()));
    std::memcpy(copy.get(), bytes.constData(), std::size_t(bytes.size()));
    return copy;
}
