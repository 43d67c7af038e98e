// SPDX-License-Identifier: MIT
#pragma once

#include "captureerror.h"
#include "packetcapture.h"
#include "packetstaging.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class TStreamInput;

// Reads a pcap stream on a thread of its own, so that the kernel's capture buffer is drained
// however busy the window is: each datagram delivered (see TFrameDelivery) goes into the
// staging area, and the window is told when there is something to take. Stops (and joins its
// thread) when destroyed.
class TCaptureReader
{
public:
    using Notify = std::function<void()>;

    // How datagrams are staged: whole, or, for a capture file read from its first byte, as
    // their places in the file with their first InPlacePrefix bytes (whole where the place
    // cannot be told; see TRecordLocator). In place takes no filter.
    enum class TStaging { Whole, InPlace };
    static constexpr std::uint32_t InPlacePrefix = 128;
    // How many of a datagram's `length` bytes are staged with its place: InPlacePrefix, or more
    // for an IPv6 datagram whose extension headers run past them, so that the ports after them
    // are among the bytes staged.
    static std::uint32_t InPlaceCarried(const std::uint8_t *bytes, std::uint32_t length);

    // Starts reading at once. `staged` is called on the reading thread when datagrams were
    // handed over and the window has not been told since it last took everything; `ended` once
    // when the stream has ended by itself (not after Stop). A filter (libpcap's syntax) lets only
    // the frames through that it takes; a filter libpcap refuses ends the stream at once.
    // `observe`, when given, sees each datagram on the reading thread just before it is staged (the
    // moment a flow's first datagram is known).
    TCaptureReader(TStreamInput &stream,
                   TPacketStaging &staging,
                   Notify staged,
                   Notify ended,
                   QString filter = QString(),
                   TStaging stagingKind = TStaging::Whole,
                   TPacketStaging::Observer observe = {},
                   TFrameDelivery delivery = {});
    ~TCaptureReader();
    TCaptureReader(const TCaptureReader &) = delete;
    TCaptureReader &operator=(const TCaptureReader &) = delete;

    // Ends the reading and waits for the thread; what it had not handed over is dropped.
    void Stop();

    // Why the stream could not be read, once it has ended; empty for a plain end.
    QString ErrorText() const { return errorText_; }
    // Once the stream has ended: OpenFailed when it was no capture stream libpcap reads,
    // FilterRefused when its filter was refused (ErrorText says why), None otherwise.
    TCaptureFailure OpenFailure() const { return openFailure_; }
    // True once the stream has ended by itself (just before `ended` is called).
    bool Ended() const { return endedFlag_.load(); }

private:
    void Run();

    TStreamInput &stream_;
    TPacketStaging &staging_;
    Notify staged_;
    Notify ended_;
    const QString filter_;
    const TStaging stagingKind_;
    const TPacketStaging::Observer observe_;
    const TFrameDelivery delivery_;
    QString errorText_;
    TCaptureFailure openFailure_ = TCaptureFailure::None;
    std::atomic<bool> endedFlag_{false};
    std::thread thread_;
};
