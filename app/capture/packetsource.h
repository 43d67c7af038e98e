// SPDX-License-Identifier: MIT
#pragma once

#include "capturesession.h"
#include "packetcapture.h"
#include "packetstaging.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TCaptureReader;
class TStreamInput;

// Where the packet list's datagrams come from, one source at a time: a live capture (the
// capture helper, started through a TCaptureSession) or a capture file or stream (a file, or
// standard input as it grows). Either is read on a thread of its own into the staging area;
// the window takes the datagrams from there on its read events. No widget inside.
class TPacketSource
{
public:
    enum class Kind { None, Live, File };

    // Called on the reading thread: `staged` (with the source's descriptor) when datagrams
    // wait to be taken and the window has not been told since it last took everything;
    // `ended` once when the source ended by itself. Both must only post to the window.
    TPacketSource(std::function<void(int)> staged, std::function<void()> ended);
    ~TPacketSource();
    TPacketSource(const TPacketSource &) = delete;
    TPacketSource &operator=(const TPacketSource &) = delete;

    // Whether the sources started from now on deliver IPv6 datagrams beside IPv4 (off by
    // default: they are counted among the frames left out).
    void SetIncludeIPv6(bool include) { includeIPv6_ = include; }
    bool IncludeIPv6() const { return includeIPv6_; }

    // Starts a live capture on the interface owning the address (see TCaptureSession::Start),
    // ending what ran before; on failure nothing changes and FailedStart() tells why. An IPv6
    // address takes IPv6 datagrams whatever IncludeIPv6 says.
    bool StartLive(const QString &addressText, const QString &filter);
    // How a capture file's datagrams are staged: whole (the console prints them and lets them
    // go), or in place for a list that reads them back from the file (see InPlaceFile).
    // Standard input, and a file read through a filter, are staged whole either way.
    enum class TFileStaging { Whole, InPlace };

    // Starts reading a pcap or pcapng file, or standard input for "-", through the filter if one
    // is given (libpcap's syntax; the frames it takes of a kind not delivered are counted among
    // those left out). Returns None once reading has begun; on
    // failure nothing changes, and it returns OpenFailed or FilterRefused with the reason
    // through `detail`. A filter that standard input's link type refuses ends the reading
    // instead, and Finish tells FilterRefused. A file is read no faster than its datagrams are
    // taken, so that what waits for the list stays small however large the file.
    TCaptureFailure OpenFile(const QString &path,
                             QString &detail,
                             const QString &filter = QString(),
                             TFileStaging staging = TFileStaging::Whole);
    // Ends whatever runs; what was read and not yet taken is dropped. Standard input is ended
    // for its writer as well: from then on it reads as empty.
    void Close();
    // Sees every datagram of the live captures started from now on, on the reading thread, as
    // soon as it is read (before the window or the console takes it). Files are not observed.
    void SetLiveObserver(TPacketStaging::Observer observer) { liveObserver_ = std::move(observer); }

    Kind Running() const;
    // True once the running source has ended by itself and waits for Finish.
    bool Ended() const;
    // The descriptor the running source arrives on; -1 when none runs.
    int Descriptor() const;
    // The live capture running, or null.
    const TCaptureSession *Session() const { return session_.get(); }
    // The last StartLive that failed, for its reason; null after a successful one.
    const TCaptureSession *FailedStart() const { return failedStart_.get(); }
    // The name of the last file opened ("-" for standard input), and when the source started.
    const QString &FileName() const { return fileName_; }
    const QDateTime &Started() const { return started_; }

    // The file being read in place: a descriptor of its own for the caller to keep (-1 when the
    // running source stages its datagrams whole), which stays valid after the source ends.
    int InPlaceFile() const;
    // How far a file has been read: bytes so far, of how many (0 for a stream or a capture).
    std::uint64_t BytesRead() const;
    std::uint64_t BytesToRead() const { return bytesToRead_; }

    // Passes staged datagrams to the sink for at most maxNs; true when some are left.
    bool Take(const TPacketStaging::Sink &sink, std::int64_t maxNs);
    std::size_t Waiting() const { return staging_.Waiting(); }

    // After `ended`: lets go of the ended source and tells why it ended, with the reader's
    // error text, if any: OpenFailed for a stream that was no capture, FilterRefused for one
    // whose link type the filter does not fit; for a live capture CaptureLost or HelperEnded;
    // None for a file or stream read to its end.
    TCaptureFailure Finish(QString &error);

    // The kernel's drops in the live capture under way or, after it, in the last one.
    std::uint64_t KernelDrops() const;
    // The frames the source under way (or the last one) saw and did not deliver, by kind, and
    // whether it delivers IPv6 datagrams.
    const TLeftOutFrames &LeftOut() const { return leftOut_; }
    bool DeliversIPv6() const { return deliversIPv6_; }

private:
    // Starts the reading thread on the stream; when that throws, the source is closed before
    // the exception goes on.
    void StartReader(TStreamInput &stream,
                     const QString &filter,
                     TFileStaging staging,
                     const TPacketStaging::Observer &observer,
                     bool live);
    // Lets go of the stream ended or stopped, keeping a live capture's last drop count.
    void ReleaseStream();

    std::function<void(int)> staged_;
    std::function<void()> ended_;
    TPacketStaging::Observer liveObserver_;
    TPacketStaging staging_;
    std::unique_ptr<TCaptureSession> session_;
    std::unique_ptr<TCaptureSession> failedStart_;
    std::unique_ptr<TStreamInput> fileInput_;
    std::unique_ptr<TCaptureReader> reader_;
    QString fileName_;
    int inPlaceFd_ = -1;
    std::uint64_t bytesToRead_ = 0;
    // What the file read was when it was opened (device and inode): for standard input, to end
    // it for its writer while it is still the same.
    std::uint64_t inputDevice_ = 0;
    std::uint64_t inputNode_ = 0;
    QDateTime started_;
    std::uint64_t lastDrops_ = 0;
    bool includeIPv6_ = false;
    bool deliversIPv6_ = false;
    TLeftOutFrames leftOut_;
};
