// SPDX-License-Identifier: MIT
#include "capturebytes.h"

namespace {

// Capture files are assembled in memory: Pcap or Pcapng starts one with its header, and each later
// call appends one record or block and returns the object, so calls chain in file order. Every
// number goes through Word16 or Word32, which follow order_, so a Section call switches the byte
// order for all that comes after it. The packet calls also note in frames_ where the frame's own
// bytes begin. Nothing checks the order of calls: a packet block that names an interface needs its
// Interface block earlier in the same section.
QByteArray Padded(QByteArray bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
    return bytes;
}

} // namespace

CaptureBytes CaptureBytes::Pcap(TOrder order, int linkType, bool nanoseconds)
{
    CaptureBytes file;
    // The order must be set before the first Put32, since even the magic number is written in it;
    // a reader tells the byte order from that number.
    file.order_ = order;
    file.nanoseconds_ = nanoseconds;
    file.Put32(nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4);
    file.Put16(2);
    file.Put16(4);
    file.Put32(0); // time zone
    file.Put32(0); // accuracy
    file.Put32(262144);
    file.Put32(std::uint32_t(linkType));
    return file;
}

CaptureBytes CaptureBytes::Pcapng(TOrder order)
{
    CaptureBytes file;
    file.Section(order);
    return file;
}

CaptureBytes &CaptureBytes::Record(const QByteArray &frame, std::int64_t timeUs, int captured)
{
    // A captured of 0 is a real request for an empty record; only a negative value means the whole
    // frame. It must not exceed the frame's size, or the stated length would be more than the
    // bytes appended.
    const int kept = captured < 0 ? int(frame.size()) : captured;
    Put32(std::uint32_t(timeUs / 1000000));
    // The stamp is split into seconds and a fraction: 1500000 becomes 1 and 500000, or 1 and
    // 500000000 in a nanosecond file.
    Put32(std::uint32_t(nanoseconds_ ? timeUs % 1000000 * 1000 : timeUs % 1000000));
    Put32(std::uint32_t(kept));
    Put32(std::uint32_t(frame.size()));
    frames_.append(bytes_.size());
    bytes_.append(frame.left(kept));
    return *this;
}

CaptureBytes &CaptureBytes::Section(TOrder order)
{
    // The new order comes first so that the section's byte-order word is already written in it.
    // The block type 0x0A0D0D0A reads the same in both orders.
    order_ = order;
    QByteArray body = Word32(0x1A2B3C4D) + Word16(1) + Word16(0);
    body += Word32(0xFFFFFFFF) + Word32(0xFFFFFFFF); // section length unknown
    Block(0x0A0D0D0A, body);
    return *this;
}

CaptureBytes &CaptureBytes::Interface(int linkType, std::uint32_t snapLength)
{
    QByteArray body = Word16(std::uint16_t(linkType)) + Word16(0) + Word32(snapLength);
    // if_tsresol 6 (microseconds), then the end of options.
    body += Word16(9) + Word16(1) + QByteArray("\x06\0\0\0", 4) + Word16(0) + Word16(0);
    Block(1, body);
    return *this;
}

CaptureBytes &CaptureBytes::Enhanced(
    int interface, const QByteArray &frame, std::int64_t timeUs, int captured, bool withOptions)
{
    const int kept = captured < 0 ? int(frame.size()) : captured;
    // The stamp is stored as two words, high half first in either byte order; 4294967297 gives 1
    // and 1.
    const std::uint64_t stamp = std::uint64_t(timeUs);
    QByteArray body = Word32(std::uint32_t(interface)) + Word32(std::uint32_t(stamp >> 32))
                      + Word32(std::uint32_t(stamp)) + Word32(std::uint32_t(kept))
                      + Word32(std::uint32_t(frame.size()));
    // This must be taken before Block grows bytes_. The 8 bytes are the block's type and length,
    // and the body holds 20 so far, so the frame starts 28 bytes into the block.
    const qsizetype dataAt = bytes_.size() + 8 + body.size();
    body += Padded(frame.left(kept));
    if (withOptions) {
        const QByteArray comment("a comment beside the frame");
        // The option's length is the unpadded 26, while its text takes 28 bytes.
        body += Word16(1) + Word16(std::uint16_t(comment.size())) + Padded(comment);
        body += Word16(2) + Word16(4) + Word32(0x00000001); // epb_flags: inbound
        body += Word16(0) + Word16(0);
    }
    frames_.append(dataAt);
    Block(6, body);
    return *this;
}

CaptureBytes &CaptureBytes::Simple(const QByteArray &frame)
{
    // Type, block length and the frame's length word come before the data, 4 bytes each.
    const qsizetype dataAt = bytes_.size() + 12;
    frames_.append(dataAt);
    Block(3, Word32(std::uint32_t(frame.size())) + Padded(frame));
    return *this;
}

CaptureBytes &
CaptureBytes::ObsoletePacket(int interface, const QByteArray &frame, std::int64_t timeUs)
{
    const std::uint64_t stamp = std::uint64_t(timeUs);
    QByteArray body = Word16(std::uint16_t(interface)) + Word16(0)
                      + Word32(std::uint32_t(stamp >> 32)) + Word32(std::uint32_t(stamp))
                      + Word32(std::uint32_t(frame.size())) + Word32(std::uint32_t(frame.size()));
    frames_.append(bytes_.size() + 8 + body.size());
    Block(2, body + Padded(frame));
    return *this;
}

CaptureBytes &CaptureBytes::Other(std::uint32_t type, int bodyBytes)
{
    // A body of 5 bytes is rounded up to 8, and type 4 ignores bodyBytes altogether.
    QByteArray body(Padded(QByteArray(bodyBytes, '\x5A')));
    if (type == 4) // name resolution: one record's end
        body = Word16(0) + Word16(0);
    Block(type, body);
    return *this;
}

void CaptureBytes::Block(std::uint32_t type, const QByteArray &body)
{
    // The 12 bytes are the type and the length, which is written at both ends. The body must
    // already be a multiple of 4: a 5-byte frame in Simple makes a 12-byte body and a length of
    // 24.
    const std::uint32_t length = std::uint32_t(12 + body.size());
    Put32(type);
    Put32(length);
    bytes_.append(body);
    Put32(length);
}

QByteArray CaptureBytes::Word32(std::uint32_t value) const
{
    QByteArray word(4, '\0');
    for (int i = 0; i < 4; ++i) {
        const int shift = order_ == TOrder::Little ? 8 * i : 8 * (3 - i);
        word[i] = char((value >> shift) & 0xFF);
    }
    return word;
}

QByteArray CaptureBytes::Word16(std::uint16_t value) const
{
    QByteArray word(2, '\0');
    word[order_ == TOrder::Little ? 0 : 1] = char(value & 0xFF);
    word[order_ == TOrder::Little ? 1 : 0] = char(value >> 8);
    return word;
}

void CaptureBytes::Put32(std::uint32_t value)
{
    bytes_.append(Word32(value));
}

void CaptureBytes::Put16(std::uint16_t value)
{
    bytes_.append(Word16(value));
}
