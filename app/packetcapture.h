// SPDX-License-Identifier: MIT
#pragma once

#include "packetcopy.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct pcap;
using pcap_t = struct pcap;

// A libpcap capture that delivers IPv4 datagrams, link-layer header removed: live on one
// interface, or read from a capture file. Closed when destroyed.
class TPacketCapture
{
public:
    // The largest frame a live capture takes whole.
    static constexpr int SnapLength = int(MaxDatagramLength);

    // Receives one datagram: its bytes (IPv4 header first), their count and the capture
    // time in microseconds since the Unix epoch. The bytes are valid during the call only.
    using Sink = std::function<void(
        const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs)>;

    // Opens a live capture of every IPv4 datagram the interface sends or receives: filter
    // "ip", handed over within 10 ms, not promiscuous, whole datagrams. Throws CaptureError:
    // "INVALID_SOCKET" when the capture cannot be opened (no rights, no such interface),
    // "No se ha podido abrir el puerto." when its settings are refused, "SOCKET_ERROR" when
    // the filter cannot be installed.
    static std::unique_ptr<TPacketCapture> OpenLive(const QString &interfaceName);

    // Opens a capture file; throws CaptureError with libpcap's reason, or when the file's
    // link type is one whose frames the link-layer removal does not read.
    static std::unique_ptr<TPacketCapture> OpenFile(const QString &path);

    ~TPacketCapture();
    TPacketCapture(const TPacketCapture &) = delete;
    TPacketCapture &operator=(const TPacketCapture &) = delete;

    // Switches to non-blocking reads; false on failure.
    bool SetNonBlocking();

    // The descriptor that becomes readable when frames wait, or -1.
    int SelectableFd() const;

    // Takes up to maxFrames waiting frames (all when maxFrames <= 0) and passes the IPv4
    // datagram of each to the sink. Returns the number of frames taken (0 when none waits,
    // or at the end of a file), or -1 on an error (ErrorText tells it).
    int Read(int maxFrames, const Sink &sink);

    // Makes a Read under way return after its current frame; safe from a signal handler.
    void BreakLoop();

    // Frames the kernel dropped for want of buffer space, as far as libpcap knows.
    std::uint64_t KernelDrops() const;

    QString ErrorText() const;

private:
    explicit TPacketCapture(pcap_t *handle);
    static void
    Deliver(unsigned char *user, const struct pcap_pkthdr *header, const unsigned char *frame);

    pcap_t *handle_;
    int linkType_;
    const Sink *sink_ = nullptr;
};
