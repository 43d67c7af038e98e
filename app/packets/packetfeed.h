// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetsource.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TOwnerEvents;
class TOwnerTracker;
class TPacketListModel;

// The way from a packet source into the packet list: it owns the source (a live capture, a
// file or standard input), and on each read event takes the datagrams the source staged into
// the list, for a bounded time, so that a flood never holds the event loop up. No widget inside:
// the window posts the read events to itself and hands each to ReceivePacket, and listens to the
// signals.
//
// The read event is posted by `readEvent` (with the source's descriptor): from the reading
// thread when datagrams wait, and from ReceivePacket when some are left for the next turn.
//
// The feed also keeps the owner tracker of its rows: a live capture's datagrams are shown to
// it on the reading thread, so that each new flow's owner is looked up at once, and a pcapng
// file's comments give its rows' owners back; the list repaints the column "Proceso" when
// owners are found.
class TPacketFeed : public QObject
{
    Q_OBJECT

public:
    TPacketFeed(TPacketListModel &list,
                std::function<void(int descriptor)> readEvent,
                QObject *parent = nullptr);
    ~TPacketFeed() override;

    // Starts a live capture (see TPacketSource::StartLive), ending what ran before; false, with
    // the attempt in Source().FailedStart(), when it does not start.
    bool StartLive(const QString &addressText, const QString &filter);
    // Starts reading a capture file, or standard input for "-" (see TPacketSource::OpenFile).
    // A file's rows read their bytes back from the file itself; a stream's go to the list's
    // spill file.
    TCaptureFailure OpenFile(const QString &path, QString &detail);
    // Ends whatever runs; what was read and not yet taken is dropped.
    void Close();
    // Ends the reading of a file or stream under way, keeping the rows it brought: the file
    // is then shown as ended (EndedFile), with ReadingCancelled true until the next source.
    void CancelReading();
    bool ReadingCancelled() const { return cancelled_; }

    // Whether the sources started from now on bring IPv6 datagrams too (see
    // TPacketSource::SetIncludeIPv6).
    void SetIncludeIPv6(bool include) { source_->SetIncludeIPv6(include); }

    const TPacketSource &Source() const { return *source_; }
    const TOwnerTracker &Owners() const { return *owners_; }
    TOwnerTracker &Owners() { return *owners_; }
    // The owners helper (see TOwnerEvents), which names short-lived processes, for the flows
    // seen from now on; false, with the helper's or the system's reason, when it cannot start.
    bool StartOwnerEvents(QString &failure);
    void StopOwnerEvents();
    bool OwnerEventsRunning() const;
    TPacketSource::Kind Running() const { return source_->Running(); }
    // The descriptor of the last source started (the one its read events carry); -1 before any.
    int Descriptor() const { return descriptor_; }
    // The file or stream shown once its reading has ended ("-" for standard input); empty while
    // a source runs, after a live capture and after ForgetEndedFile.
    const QString &EndedFile() const { return endedFile_; }
    void ForgetEndedFile()
    {
        endedFile_.clear();
        cancelled_ = false;
    }

    // One read event: lets the events waiting before it run (a Stop, a click), then takes what
    // the source staged into the list for at most the time budget, and posts another read event
    // when some is left. A read event that arrives while another is being handled is taken by
    // that one.
    void ReceivePacket();

signals:
    // Rows were committed to the list.
    void RowsAdded();
    // A source began: its read events are the ones taken from now on.
    void Started();
    // The running source ended by itself (not after Close): a capture lost or ended from
    // outside, or a file or stream read to its end. Every row it brought is in the list by
    // then. `failure` and `error` tell why (see TPacketSource::Finish); `file` names the file
    // or stream, empty for a live capture. StoreFailed: the list could not keep the bytes
    // (`error` says why), and the source was ended with the rows so far kept.
    void Ended(bool live, TCaptureFailure failure, const QString &error, const QString &file);

private:
    // Moves staged datagrams into the list for at most maxNs; true when some are left.
    bool TakeStaged(std::int64_t maxNs);
    void Begin();
    void SourceEnded();
    void OwnersFound();

    TPacketListModel &list_;
    std::function<void(int)> readEvent_;
    std::unique_ptr<TOwnerTracker> owners_;
    std::unique_ptr<TOwnerEvents> ownerEvents_;
    std::atomic<bool> ownersPosted_{false};
    std::unique_ptr<TPacketSource> source_;
    int descriptor_ = -1;
    QString endedFile_;
    bool receiving_ = false;
    bool cancelled_ = false;
};
