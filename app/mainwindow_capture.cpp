// SPDX-License-Identifier: MIT
// Start and stop of the capture, and the dispatch of its readiness messages.
#include "mainwindow.h"

#include "capturereader.h"
#include "capturesession.h"
#include "packetstaging.h"
#include "platform/messagebox.h"
#include "streaminput.h"

#include <QComboBox>
#include <QPushButton>

#include <limits>
#include <system_error>

void TformMenuPrincipal::Button1Click()
{
    // Blanks around a typed or pasted address are not part of it; blanks alone are no text.
    const QString text = ComboBox1->currentText().trimmed();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("Debe introducir una dirección IP."));
        return;
    }
    // Every failure up to the registration ends here silently, in the Idle state.
    auto session = std::make_unique<TCaptureSession>();
    if (!session->Start(text))
        return;

    CloseCapture();
    session_ = std::move(session);
    captureSocket_ = session_->Stream().DataFd();
    const int generation = ++captureGeneration_;
    const auto readEvent = [this, fd = captureSocket_] {
        PostMessage(this, WM_SOCKET_EVENT, std::uintptr_t(fd), FD_READ);
    };
    const auto ended = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { CaptureEnded(generation); }, Qt::QueuedConnection);
    };
    try {
        reader_ = std::make_unique<TCaptureReader>(session_->Stream(), *staging_, readEvent, ended);
    } catch (const std::system_error &) {
        CloseCapture();
        ShowMessage(QStringLiteral("Error en puerto."));
        return;
    }
    Button1->setEnabled(false);
    Button2->setEnabled(true);
}

void TformMenuPrincipal::Button2Click()
{
    CloseCapture();
    Button1->setEnabled(true);
    Button2->setEnabled(false);
}

void TformMenuPrincipal::CloseCapture()
{
    // The reader goes first: it must let go of the stream before the helper is ended.
    reader_.reset();
    if (session_) {
        session_->Stop();
        lastDrops_ = session_->Dropped();
        session_.reset();
    }
    // What was read and not yet shown goes with the capture, as a queued read event does.
    staging_->Discard();
}

std::uint64_t TformMenuPrincipal::KernelDrops() const
{
    return session_ ? session_->Dropped() : lastDrops_;
}

std::size_t TformMenuPrincipal::StagedDatagrams() const
{
    return staging_->Waiting();
}

// The stream ended without Stop: the helper lost its capture or was ended from outside.
void TformMenuPrincipal::CaptureEnded(int generation)
{
    if (generation != captureGeneration_ || !reader_)
        return;
    // The rows captured before the end are shown, all of them now: no read event follows.
    TakeStaged(std::numeric_limits<std::int64_t>::max());
    const TCaptureFailure failure = session_->Finish();
    Button2Click();
    ShowMessage(
        failure == TCaptureFailure::CaptureLost
            ? QStringLiteral("La captura se ha detenido: la interfaz ya no está disponible.")
            : QStringLiteral("La captura se ha detenido: el programa de captura ha terminado."));
}

bool TformMenuPrincipal::event(QEvent *event)
{
    if (event->type() == TWindowMessage::EventType()) {
        const auto *message = static_cast<TWindowMessage *>(event);
        if (message->Msg == WM_SOCKET_EVENT) {
            WMSocketEvent(*message);
            return true;
        }
    }
    return QWidget::event(event);
}

void TformMenuPrincipal::WMSocketEvent(const TWindowMessage &message)
{
    if (LoWord(message.LParam) == FD_READ)
        ReceivePacket();
}
