// SPDX-License-Identifier: MIT
// Intake of the captured datagrams into the packet list.
#include "mainwindow.h"

#include "packetcapture.h"
#include "packetlistmodel.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// One read event takes at most this much, so that a flood never holds the window up. The
// time bound keeps the window responsive; the count bound is high enough that each
// insertion (and the list's relayout it causes) carries thousands of rows during a flood.
constexpr int MaxFramesPerEvent = 4096;
constexpr qint64 MaxReceiveNs = 10'000'000;

} // namespace

void TformMenuPrincipal::ReceivePacket()
{
    // A read event dispatched while an earlier one lets messages run finds the intake busy;
    // the outer call re-arms the notifier after its receive, so nothing waits unseen.
    if (receiving_)
        return;
    receiving_ = true;
    QCoreApplication::processEvents();
    // Stop (or Stop and Start) may have run just now: only the capture open at this moment
    // is read, and none when it was closed.
    if (capture_) {
        ReceiveBatch();
        if (notifier_)
            notifier_->setEnabled(true);
    }
    receiving_ = false;
}

void TformMenuPrincipal::ReceiveBatch()
{
    const TPacketCapture::Sink stage
        = [this](const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs) {
              packetList_->Stage(bytes, length, timestampUs);
          };
    QElapsedTimer elapsed;
    elapsed.start();
    int frames = 0;
    bool failed = false;
    while (frames < MaxFramesPerEvent && elapsed.nsecsElapsed() < MaxReceiveNs) {
        const int taken = capture_->Read(MaxFramesPerEvent - frames, stage);
        if (taken <= 0) {
            failed = taken < 0;
            break;
        }
        frames += taken;
    }
    packetList_->CommitStaged();
    if (failed) {
        // The interface went away (a capture survives it going down): nothing more comes.
        Button2Click();
        ShowMessage(
            QStringLiteral("La captura se ha detenido: la interfaz ya no está disponible."));
    }
}

void TformMenuPrincipal::Button3Click()
{
    packetList_->Clear();
#ifdef __GLIBC__
    // glibc keeps freed blocks for reuse, and after some earlier allocations it holds tens of
    // MiB of a cleared list that way; a clear is the moment to give those pages back.
    malloc_trim(0);
#endif
}
