// SPDX-License-Identifier: MIT
// Intake of the captured datagrams into the packet list.
#include "mainwindow.h"

#include "capture/packetsource.h"
#include "packets/packetlistmodel.h"

#include <QCoreApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// One read event takes at most this long, so that a flood never holds the window up; what is
// left waits for the next event, posted at once.
constexpr std::int64_t MaxReceiveNs = 10'000'000;

} // namespace

void TformMenuPrincipal::ReceivePacket()
{
    // A read event dispatched while an earlier one lets messages run finds the intake busy;
    // the outer call takes everything staged, and a hand-over after that posts a new event.
    if (receiving_)
        return;
    receiving_ = true;
    QCoreApplication::processEvents();
    // Stop (or Stop and Start) may have run just now: only the capture open at this moment
    // is read, and none when it was closed.
    if (source_->Running() != TPacketSource::Kind::None)
        ReceiveBatch();
    receiving_ = false;
}

void TformMenuPrincipal::ReceiveBatch()
{
    if (TakeStaged(MaxReceiveNs))
        PostMessage(this, WM_SOCKET_EVENT, std::uintptr_t(captureSocket_), FD_READ);
}

bool TformMenuPrincipal::TakeStaged(std::int64_t maxNs)
{
    const TPacketStaging::Sink stage
        = [this](const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs) {
              packetList_->Stage(bytes, length, timestampUs);
          };
    const int before = packetList_->rowCount();
    const bool more = source_->Take(stage, maxNs);
    packetList_->CommitStaged();
    if (packetList_->rowCount() != before)
        FollowNewRows();
    return more;
}

void TformMenuPrincipal::Button3Click()
{
    packetList_->Clear();
    chosenRow_ = -1;
    endedFile_.clear();
    ShowStatusNote(QString());
#ifdef __GLIBC__
    // glibc keeps freed blocks for reuse, and after some earlier allocations it holds tens of
    // MiB of a cleared list that way; a clear is the moment to give those pages back.
    malloc_trim(0);
#endif
}
