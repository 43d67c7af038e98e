// SPDX-License-Identifier: MIT
#include "packetfeed.h"

#include "packetlistmodel.h"

#include "owners/ownerevents.h"
#include "owners/ownertracker.h"
#include "owners/savedowners.h"

#include <QCoreApplication>

#include <limits>

namespace {

// One read event takes at most this long, so that a flood never holds the window up; what is
// left waits for the next event, posted at once.
constexpr std::int64_t MaxReceiveNs = 10'000'000;

} // namespace

TPacketFeed::TPacketFeed(TPacketListModel &list,
                         std::function<void(int descriptor)> readEvent,
                         QObject *parent)
    : QObject(parent)
    , list_(list)
    , readEvent_(std::move(readEvent))
{
    // Called on the tracker's threads; one notice waits at a time.
    owners_ = std::make_unique<TOwnerTracker>([this] {
        if (!ownersPosted_.exchange(true))
            QMetaObject::invokeMethod(this, &TPacketFeed::OwnersFound, Qt::QueuedConnection);
    });
    list_.SetOwners(owners_.get());
    // Both called on the reading thread: the first only posts, the second queues its work.
    source_ = std::make_unique<TPacketSource>(
        [this](int descriptor) { readEvent_(descriptor); },
        [this] {
            QMetaObject::invokeMethod(this, &TPacketFeed::SourceEnded, Qt::QueuedConnection);
        });
    source_->SetLiveObserver(
        [owners = owners_.get()](const std::uint8_t *bytes, std::uint32_t length,
                                 std::int64_t timestampUs,
                                 std::uint32_t) { owners->Observe(bytes, length, timestampUs); });
}

// Out of line, where the source's classes are complete; any capture ends with the feed, and
// the tracker after it, since the reading thread shows it datagrams.
TPacketFeed::~TPacketFeed()
{
    Close();
    source_.reset();
    ownerEvents_.reset();
    list_.SetOwners(nullptr);
}

bool TPacketFeed::StartOwnerEvents(QString &failure)
{
    if (!ownerEvents_)
        ownerEvents_ = std::make_unique<TOwnerEvents>(*owners_);
    if (ownerEvents_->Start())
        return true;
    failure = ownerEvents_->FailureText();
    return false;
}

void TPacketFeed::StopOwnerEvents()
{
    if (ownerEvents_)
        ownerEvents_->Stop();
}

bool TPacketFeed::OwnerEventsRunning() const
{
    return ownerEvents_ && ownerEvents_->Running();
}

bool TPacketFeed::StartLive(const QString &addressText, const QString &filter)
{
    if (!source_->StartLive(addressText, filter))
        return false;
    Begin();
    return true;
}

TCaptureFailure TPacketFeed::OpenFile(const QString &path, QString &detail)
{
    const TCaptureFailure failure
        = source_->OpenFile(path, detail, QString(), TPacketSource::TFileStaging::InPlace);
    if (failure != TCaptureFailure::None)
        return failure;
    // Before anything is taken: the rows staged in place read from this file.
    if (const int file = source_->InPlaceFile(); file >= 0)
        list_.UseFile(file, path);
    // The file's rows take the list's place: their owners are those its comments name.
    owners_->Clear();
    if (path != QLatin1String("-"))
        LoadSavedOwners(path, *owners_);
    Begin();
    return failure;
}

void TPacketFeed::Begin()
{
    descriptor_ = source_->Descriptor();
    endedFile_.clear();
    cancelled_ = false;
    // A new source tries again where the last one found the disk full.
    list_.ResumeKeeping();
    emit Started();
}

void TPacketFeed::CancelReading()
{
    if (source_->Running() != TPacketSource::Kind::File)
        return;
    const QString file = source_->FileName();
    Close();
    endedFile_ = file;
    cancelled_ = true;
}

void TPacketFeed::Close()
{
    source_->Close();
}

void TPacketFeed::ReceivePacket()
{
    // A read event dispatched while an earlier one lets events run finds the intake busy; the
    // outer call takes everything staged, and a hand-over after that posts a new event.
    if (receiving_)
        return;
    receiving_ = true;
    QCoreApplication::processEvents();
    // Stop (or Stop and Start) may have run just now: only the source open at this moment is
    // read, and none when it was closed.
    if (source_->Running() != TPacketSource::Kind::None && TakeStaged(MaxReceiveNs))
        readEvent_(descriptor_);
    receiving_ = false;
}

bool TPacketFeed::TakeStaged(std::int64_t maxNs)
{
    const TPacketStaging::Sink stage = [this](const TStagedDatagram &datagram) {
        list_.Stage(datagram);
    };
    const int before = list_.TotalRows();
    const quint64 droppedBefore = list_.DroppedByLimit();
    const bool more = source_->Take(stage, maxNs);
    list_.CommitStaged();
    if (list_.TotalRows() != before || list_.DroppedByLimit() != droppedBefore)
        emit RowsAdded();
    if (!list_.StoreFailure().isEmpty() && source_->Running() != TPacketSource::Kind::None) {
        // The bytes have nowhere to go: the source ends here, and the rows so far stay.
        const bool live = source_->Running() == TPacketSource::Kind::Live;
        const QString file = live ? QString() : source_->FileName();
        Close();
        endedFile_ = file;
        emit Ended(live, TCaptureFailure::StoreFailed, list_.StoreFailure(), file);
        return false;
    }
    return more;
}

void TPacketFeed::OwnersFound()
{
    ownersPosted_.store(false);
    list_.OwnersChanged();
}

void TPacketFeed::SourceEnded()
{
    if (!source_->Ended())
        return; // a late notice of a source already closed
    // The rows read before the end are shown, all of them now: no read event follows.
    TakeStaged(std::numeric_limits<std::int64_t>::max());
    if (!source_->Ended())
        return; // the list could not keep them, and said so
    const bool live = source_->Running() == TPacketSource::Kind::Live;
    const QString file = live ? QString() : source_->FileName();
    QString error;
    const TCaptureFailure failure = source_->Finish(error);
    endedFile_ = file;
    emit Ended(live, failure, error, file);
}
