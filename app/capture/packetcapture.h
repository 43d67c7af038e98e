// SPDX-License-Identifier: MIT
#pragma once

#include "linklayer.h"
#include "packetcopy.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

struct pcap;
using pcap_t = struct pcap;

// The frames a capture saw and did not deliver, by what they carry. Counted on the reading
// thread, read from any other.
struct TLeftOutFrames
{
    std::atomic<std::uint64_t> IPv6{0};  // IPv6 datagrams while only IPv4 is delivered
    std::atomic<std::uint64_t> Arp{0};   // ARP
    std::atomic<std::uint64_t> Other{0}; // every other kind, and frames too short to tell
    void Clear()
    {
        IPv6.store(0);
        Arp.store(0);
        Other.store(0);
    }
    std::uint64_t Total() const { return IPv6.load() + Arp.load() + Other.load(); }
};

// Which frames a capture delivers as datagrams: IPv4 always, IPv6 when asked.
struct TFrameDelivery
{
    bool IPv6 = false; // off: IPv6 datagrams are counted as left out
    // The stream is the capture helper's: a frame it cut short (CaptureProtocol::IsLeftOutFrame)
    // is one of a kind it leaves out, counted and never delivered.
    bool CutFramesLeftOut = false;
    TLeftOutFrames *LeftOut = nullptr; // where the frames not delivered are counted, if anywhere
};

// One datagram as the capture delivers it, with the frame it came in: enough to find its bytes
// again in a capture file (see TRecordLocator). The bytes are valid during the call only.
struct TCapturedDatagram
{
    const std::uint8_t *Bytes = nullptr; // network header first
    std::uint32_t Length = 0;            // bytes captured
    std::uint32_t OriginalLength = 0;    // the datagram's length as the frame's header tells it
    std::int64_t TimestampUs = 0;        // microseconds since the Unix epoch
    std::uint32_t LinkHeaderLength = 0;  // the frame's bytes before the datagram
    std::uint32_t FrameLength = 0;       // the frame's bytes captured
    std::uint32_t FrameOriginalLength = 0;
    std::uint64_t Frame = 0; // the frame's number in the capture, from 0, counting every frame
};

// A libpcap savefile reader that delivers IPv4 datagrams, and IPv6 datagrams when asked to,
// link-layer header removed: from a capture file, or from a stream (the capture helper's
// output). The frames it does not deliver it counts by kind. Closed when destroyed.
class TPacketCapture
{
public:
    // Receives one datagram: its bytes (network header first), their count, the capture time in
    // microseconds since the Unix epoch and the length of the frame that carried it on the wire
    // (link-layer header included, bytes not captured too). The bytes are valid during the call
    // only.
    using Sink = std::function<void(const std::uint8_t *bytes,
                                    std::uint32_t length,
                                    std::int64_t timestampUs,
                                    std::uint32_t frameLength)>;
    using DatagramSink = std::function<void(const TCapturedDatagram &datagram)>;

    // Opens a capture file; throws CaptureError with libpcap's reason, or when the file's
    // link type is one whose frames the link-layer removal does not read.
    static std::unique_ptr<TPacketCapture> OpenFile(const QString &path);
    // Opens a pcap or pcapng stream read from the FILE (a pipe: the capture helper's output,
    // or standard input), which the capture then owns and closes, also when this throws as
    // OpenFile does. Blocks until the stream's header has arrived.
    static std::unique_ptr<TPacketCapture> OpenStream(FILE *file);

    // Lets only the frames through that the filter (libpcap's syntax) takes: of those, the
    // datagrams of the families delivered become datagrams and the rest are counted. Throws
    // CaptureError with FilterFailure() as its message and libpcap's reason as its detail when
    // the expression is refused.
    void SetFilter(const QString &expression);
    // Which datagrams are delivered, and where the others are counted.
    void SetDelivery(const TFrameDelivery &delivery) { delivery_ = delivery; }
    static QString FilterFailure();
    // Why libpcap (or the capture helper, which takes printable ASCII only) would refuse the
    // filter; empty for a filter it takes, and for no filter. Needs no capture.
    static QString FilterError(const QString &expression);
    // Why the capture helper would refuse the filter's text whatever libpcap makes of it (it
    // takes 1 to MaxFilterLength printable ASCII characters); empty for a text it takes, and
    // for no filter.
    static QString FilterTextError(const QString &expression);

    ~TPacketCapture();
    TPacketCapture(const TPacketCapture &) = delete;
    TPacketCapture &operator=(const TPacketCapture &) = delete;

    // Takes up to maxFrames waiting frames (all when maxFrames <= 0) and passes the datagram
    // of each to the sink. Returns the number of frames taken (0 when none waits,
    // or at the end of a file), or -1 on an error (ErrorText tells it).
    int Read(int maxFrames, const Sink &sink);
    // The same, each datagram with its frame.
    int ReadDatagrams(int maxFrames, const DatagramSink &sink);

    // Makes a Read under way return after its current frame; safe from a signal handler.
    void BreakLoop();

    QString ErrorText() const;

private:
    explicit TPacketCapture(pcap_t *handle);
    static void Compile(pcap_t *handle, const QString &expression, struct bpf_program &program);
    static void
    Deliver(unsigned char *user, const struct pcap_pkthdr *header, const unsigned char *frame);

    void LeaveOut(TFrameKind kind) const;

    pcap_t *handle_;
    int linkType_;
    const DatagramSink *sink_ = nullptr;
    std::uint64_t frames_ = 0; // frames delivered by libpcap so far, of any kind
    TFrameDelivery delivery_;
};
