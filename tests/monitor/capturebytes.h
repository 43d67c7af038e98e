// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Capture files made byte by byte, in either byte order and with every kind of record, for
// the suites that follow a file's framing: what libpcap writes, and what other writers write
// (pcapng with options, Simple and obsolete Packet Blocks, blocks libpcap skips, sections of
// both byte orders).
class CaptureBytes
{
public:
    enum class TOrder { Little, Big };

    // A pcap file: the header for the link type, with microsecond or nanosecond stamps.
    static CaptureBytes Pcap(TOrder order, int linkType, bool nanoseconds = false);
    // A pcapng file, starting with a section header.
    static CaptureBytes Pcapng(TOrder order);

    // pcap: a record of the frame's first `captured` bytes (-1: all of them).
    CaptureBytes &Record(const QByteArray &frame, std::int64_t timeUs, int captured = -1);

    // pcapng blocks.
    CaptureBytes &Section(TOrder order); // a new section, in its own byte order
    CaptureBytes &Interface(int linkType, std::uint32_t snapLength = 262144);
    CaptureBytes &Enhanced(int interface,
                           const QByteArray &frame,
                           std::int64_t timeUs,
                           int captured = -1,
                           bool withOptions = false);
    CaptureBytes &Simple(const QByteArray &frame);
    CaptureBytes &ObsoletePacket(int interface, const QByteArray &frame, std::int64_t timeUs);
    // A block libpcap skips: name resolution, statistics, or of a type it does not know.
    CaptureBytes &Other(std::uint32_t type, int bodyBytes);

    const QByteArray &Bytes() const { return bytes_; }
    // Where each frame's first byte lies, in the order written.
    const QList<qsizetype> &FrameOffsets() const { return frames_; }

private:
    void Put32(std::uint32_t value);
    void Put16(std::uint16_t value);
    void Block(std::uint32_t type, const QByteArray &body);
    QByteArray Word32(std::uint32_t value) const;
    QByteArray Word16(std::uint16_t value) const;

    TOrder order_ = TOrder::Little;
    bool nanoseconds_ = false;
    QByteArray bytes_;
    QList<qsizetype> frames_;
};
