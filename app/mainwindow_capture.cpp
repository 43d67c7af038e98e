// SPDX-License-Identifier: MIT
// Start and stop of the capture, and the dispatch of its readiness messages.
#include "mainwindow.h"

#include "captureerror.h"
#include "localaddresses.h"
#include "packetcapture.h"
#include "platform/messagebox.h"

#include <QComboBox>
#include <QPushButton>
#include <QSocketNotifier>

void TformMenuPrincipal::Button1Click()
{
    // Blanks around a typed or pasted address are not part of it; blanks alone are no text.
    const QString text = ComboBox1->currentText().trimmed();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("Debe introducir una dirección IP."));
        return;
    }
    // Every failure up to the registration ends here silently, in the Idle state.
    const std::optional<std::uint32_t> address = ResolveIPv4(text);
    if (!address)
        return;
    const std::optional<QString> interfaceName = InterfaceOwning(*address);
    if (!interfaceName)
        return;
    std::unique_ptr<TPacketCapture> capture;
    try {
        capture = TPacketCapture::OpenLive(*interfaceName);
    } catch (const Exception &) {
        return;
    }

    const int fd = capture->SelectableFd();
    if (fd < 0 || !capture->SetNonBlocking()) {
        ShowMessage(QStringLiteral("Error en puerto."));
        return;
    }
    CloseCapture();
    capture_ = std::move(capture);
    captureSocket_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TformMenuPrincipal::CaptureReady);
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
    // The notifier goes first: it must never watch a descriptor that has been closed.
    notifier_.reset();
    capture_.reset();
}

void TformMenuPrincipal::CaptureReady()
{
    // Off until ReceivePacket has taken what waits, so that one wave of datagrams posts
    // one message, as a level-triggered notifier would otherwise post one per loop pass.
    notifier_->setEnabled(false);
    if (WindowHandleExists(this))
        PostMessage(this, WM_SOCKET_EVENT, std::uintptr_t(captureSocket_), FD_READ);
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
