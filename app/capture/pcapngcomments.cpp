// SPDX-License-Identifier: MIT
#include "pcapngcomments.h"

#include "linklayer.h"
#include "pcapngformat.h"

#include <QFile>

#include <pcap/pcap.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A block larger than this is taken for damage.
constexpr std::uint32_t MaxBlockLength = 16 << 20;

// What an interface block tells about the packets that name it; the defaults hold where it carries
// no timestamp options.
struct TInterface
{
    int LinkType = -1; // libpcap's DLT_*, -1 for one the capture does not read
    // Stays at least 1, since the time conversion divides by it.
    std::uint64_t UnitsPerSecond = 1'000'000;
    bool PowerOfTwo = false;
    std::int64_t OffsetSeconds = 0;
};

// libpcap's DLT_* of a pcapng LINKTYPE_* among those the capture reads; -1 for others.
int LinkTypeOf(std::uint16_t linkType)
{
    // The cases are the numbers stored in files, which are fixed, while a DLT_* value can vary by
    // platform: raw IP is 101 in the file but 12 or 14 as DLT_RAW.
    switch (linkType) {
    case 0:
        return DLT_NULL;
    case 1:
        return DLT_EN10MB;
    case pcapng::LinkTypeRaw:
        return DLT_RAW;
    case 108:
        return DLT_LOOP;
    case 113:
        return DLT_LINUX_SLL;
    case 228:
        return DLT_IPV4;
    case 276:
        return DLT_LINUX_SLL2;
    default:
        return -1;
    }
}

// Reads the fields of one whole block, so offsets count from its type word. The accessors rely on
// the caller to have compared the block's total length with the fixed part it reads.
class TBlockReader
{
public:
    explicit TBlockReader(const std::vector<std::uint8_t> &block, bool swapped)
        : block_(block)
        , swapped_(swapped)
    {}
    std::uint16_t U16(std::size_t at) const
    {
        std::uint16_t value;
        std::memcpy(&value, block_.data() + at, 2);
        return swapped_ ? std::uint16_t((value >> 8) | (value << 8)) : value;
    }
    std::uint32_t U32(std::size_t at) const
    {
        std::uint32_t value;
        std::memcpy(&value, block_.data() + at, 4);
        return swapped_ ? __builtin_bswap32(value) : value;
    }
    std::uint64_t U64(std::size_t at) const
    {
        std::uint64_t value;
        std::memcpy(&value, block_.data() + at, 8);
        return swapped_ ? __builtin_bswap64(value) : value;
    }

    // Calls `option(code, at, length)` for each option from `at` to the block's end.
    template<typename Option> void Options(std::size_t at, Option option) const
    {
        const std::size_t end = block_.size() - 4; // the trailing total length
        while (at + 4 <= end) {
            const std::uint16_t code = U16(at);
            const std::uint16_t length = U16(at + 2);
            at += 4;
            // An option that would run into the trailing length ends the walk, so `option` only
            // gets values that lie within the block.
            if (code == pcapng::OptionEnd || at + length > end)
                return;
            option(code, at, length);
            // The stored length leaves out the padding: a 5-byte value moves on by 8.
            at += pcapng::Padded(length);
        }
    }

private:
    // A reference, so the vector has to outlive the reader.
    const std::vector<std::uint8_t> &block_;
    bool swapped_;
};

} // namespace

// Goes through the file one block at a time in a single buffer, keeping the byte order and the
// interfaces of the current section. A `break` from the outer loop still closes the file and
// returns the comments passed on so far; a `continue` skips just one packet, its block having been
// read whole by then.
int ReadPcapngComments(const QString &path, const TPacketCommentSink &sink)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "rbe");
    if (file == nullptr)
        return 0;
    int comments = 0;
    bool swapped = false;
    bool inSection = false;
    std::vector<TInterface> interfaces;
    std::vector<std::uint8_t> block;
    for (;;) {
        std::uint32_t head[2];
        if (std::fread(head, sizeof head, 1, file) != 1)
            break;
        // This type reads the same in both byte orders, so it is recognised before the new
        // section's order is known.
        if (head[0] == pcapng::SectionHeaderBlock) {
            std::uint32_t magic;
            if (std::fread(&magic, 4, 1, file) != 1)
                break;
            if (magic == pcapng::ByteOrderMagic)
                swapped = false;
            else if (magic == __builtin_bswap32(pcapng::ByteOrderMagic))
                swapped = true;
            else
                break;
            // Back over the magic, so that the read below gets the body from its start.
            if (std::fseek(file, -4, SEEK_CUR) != 0)
                break;
            inSection = true;
            // Interface ids start again at 0 in a new section.
            interfaces.clear();
        } else if (!inSection) {
            break; // no pcapng file
        }
        const std::uint32_t type = swapped ? __builtin_bswap32(head[0]) : head[0];
        const std::uint32_t total = swapped ? __builtin_bswap32(head[1]) : head[1];
        // The smallest block is 12 bytes, its type and two lengths, so `total - 8` below cannot
        // wrap. The cap comes before the resize, or a damaged length could ask for gigabytes.
        if (total < 12 || total % 4 != 0 || total > MaxBlockLength)
            break;
        block.resize(total);
        std::memcpy(block.data(), head, sizeof head);
        if (std::fread(block.data() + 8, total - 8, 1, file) != 1)
            break;
        const TBlockReader read(block, swapped);
        if (type == pcapng::InterfaceDescriptionBlock && total >= 20) {
            TInterface interface;
            interface.LinkType = LinkTypeOf(read.U16(8));
            read.Options(16, [&](std::uint16_t code, std::size_t at, std::uint16_t length) {
                if (code == pcapng::OptionTimestampResolution && length >= 1) {
                    const std::uint8_t resolution = block[at];
                    interface.PowerOfTwo = (resolution & 0x80) != 0;
                    const int exponent = resolution & 0x7F;
                    // 2^62 and 10^18 are the highest such powers that fit the signed 64-bit value
                    // used for the conversion; a larger exponent leaves the default. A resolution
                    // of 9 gives 1,000,000,000 units, 0x8A gives 2^10 = 1024.
                    if ((interface.PowerOfTwo && exponent < 63)
                        || (!interface.PowerOfTwo && exponent <= 18)) {
                        std::uint64_t units = 1;
                        for (int i = 0; i < exponent; ++i)
                            units *= interface.PowerOfTwo ? 2 : 10;
                        interface.UnitsPerSecond = units;
                    }
                } else if (code == pcapng::OptionTimestampOffset && length == 8) {
                    interface.OffsetSeconds = std::int64_t(read.U64(at));
                }
            });
            // Kept even if its link type is not read, since packets name interfaces by position.
            interfaces.push_back(interface);
        } else if (type == pcapng::EnhancedPacketBlock && total >= 32) {
            const std::uint32_t id = read.U32(8);
            // The high word comes first in either byte order, hence two 32-bit reads and not U64.
            const std::uint64_t units = (std::uint64_t(read.U32(12)) << 32) | read.U32(16);
            const std::uint32_t captured = read.U32(20);
            if (id >= interfaces.size() || 28 + std::uint64_t(pcapng::Padded(captured)) > total - 4)
                continue;
            QString comment;
            read.Options(28 + pcapng::Padded(captured),
                         [&](std::uint16_t code, std::size_t at, std::uint16_t length) {
                             if (code == pcapng::OptionComment && comment.isNull())
                                 comment = QString::fromUtf8(
                                     reinterpret_cast<const char *>(block.data() + at), length);
                         });
            const TInterface &interface = interfaces[id];
            if (comment.isEmpty() || interface.LinkType < 0)
                continue;
            // Either family's: an owner is a flow's, IPv4 or IPv6.
            const TNetworkDatagram datagram
                = FindNetworkDatagram(interface.LinkType, block.data() + 28, captured);
            if (datagram.Bytes == nullptr
                || (datagram.Kind != TFrameKind::IPv4 && datagram.Kind != TFrameKind::IPv6))
                continue;
            // Whole seconds and the rest are converted apart, the rest in 128 bits, since its
            // product with 1,000,000 can exceed 64. With nanosecond units, 1,500,000,000 gives 1
            // second and 500,000,000 left over, so 1,500,000 microseconds.
            const auto perSecond = std::int64_t(interface.UnitsPerSecond);
            const std::int64_t seconds = std::int64_t(units / std::uint64_t(perSecond));
            const std::int64_t fraction = std::int64_t(units % std::uint64_t(perSecond));
            const std::int64_t timestampUs
                = (seconds + interface.OffsetSeconds) * 1'000'000
                  + std::int64_t(__int128(fraction) * 1'000'000 / perSecond);
            // The buffer that holds the frame is reused for the next block, so a sink that keeps
            // the bytes must copy them.
            sink(datagram.Bytes, std::uint32_t(datagram.Length), timestampUs, comment);
            ++comments;
        }
    }
    std::fclose(file);
    return comments;
}
