// SPDX-License-Identifier: MIT
#include "pcapngwriter.h"

#include "pcapngformat.h"

#include <algorithm>

namespace {

// A comment is cut to what an option's 16-bit length holds, at a character's boundary.
QByteArray CommentBytes(const QString &comment)
{
    QByteArray bytes = comment.toUtf8();
    if (bytes.size() <= 0xFFFC)
        return bytes;
    // `end` is the first byte dropped. If it continues a character, the cut moves back to that
    // character's start: a 3-byte one starting at 65531 goes entirely.
    qsizetype end = 0xFFFC;
    while (end > 0 && (std::uint8_t(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

} // namespace

TPcapngWriter::TPcapngWriter(std::FILE *stream)
    : stream_(stream)
{
    // Section header: byte-order magic, version 1.0, section length unknown (-1), no options.
    Put32(pcapng::SectionHeaderBlock);
    // Numbers go out in the host's byte order, which the magic lets a reader detect.
    Put32(28);
    Put32(pcapng::ByteOrderMagic);
    Put16(1);
    Put16(0);
    const std::uint64_t unknownLength = ~0ULL;
    Put(&unknownLength, 8);
    Put32(28);
    // Interface 0: raw IPv4, whole datagrams, microseconds (if_tsresol 6, also the default).
    Put32(pcapng::InterfaceDescriptionBlock);
    Put32(32);
    Put16(pcapng::LinkTypeRaw);
    Put16(0);
    Put32(MaxDatagramLength);
    Put16(pcapng::OptionTimestampResolution);
    Put16(1);
    // One byte of value and three of padding, which the option's length of 1 leaves out.
    const std::uint8_t resolution[4] = {6, 0, 0, 0};
    Put(resolution, 4);
    Put16(pcapng::OptionEnd);
    Put16(0);
    Put32(32);
}

void TPcapngWriter::Put(const void *bytes, std::size_t size)
{
    // After a failure nothing more is written. Size 0 is passed over because fwrite would return 0
    // and look like a failure.
    if (good_ && size > 0 && std::fwrite(bytes, size, 1, stream_) != 1)
        good_ = false;
}

void TPcapngWriter::Pad(std::size_t size)
{
    static const std::uint8_t zeros[4] = {};
    Put(zeros, pcapng::Padded(std::uint32_t(size)) - size);
}

bool TPcapngWriter::Write(const PacketCopy &datagram, const QString &comment)
{
    const std::uint32_t length = std::min(datagram.Length, MaxDatagramLength);
    const QByteArray text = CommentBytes(comment);
    // Option header, padded text and end marker. The total precedes the body, so it is worked out
    // first: 60 bytes with a 5-byte comment make 32 + 60 + 16 = 108.
    const std::uint32_t options
        = text.isEmpty() ? 0 : 4 + pcapng::Padded(std::uint32_t(text.size())) + 4;
    const std::uint32_t total = 32 + pcapng::Padded(length) + options;
    const auto units = std::uint64_t(datagram.TimestampUs);
    Put32(pcapng::EnhancedPacketBlock);
    Put32(total);
    Put32(0); // interface 0
    Put32(std::uint32_t(units >> 32));
    Put32(std::uint32_t(units));
    Put32(length);
    // The length before the cut, so a reader can tell that bytes were left out.
    Put32(datagram.Length);
    Put(datagram.Bytes, length);
    Pad(length);
    if (!text.isEmpty()) {
        Put16(pcapng::OptionComment);
        Put16(std::uint16_t(text.size()));
        Put(text.constData(), std::size_t(text.size()));
        Pad(std::size_t(text.size()));
        Put16(pcapng::OptionEnd);
        Put16(0);
    }
    Put32(total);
    // Also false if an earlier write failed, the header's included.
    return good_;
}
