// SPDX-License-Identifier: MIT
// Start and stop of the capture, files as a source of rows, and the dispatch of the
// readiness messages.
#include "mainwindow.h"

#include "capture/capturesession.h"
#include "capture/packetcapture.h"
#include "capture/packetsource.h"
#include "packets/packetlistmodel.h"
#include "packets/statustext.h"
#include "platform/messagebox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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
    // Every failure up to the registration ends here in the Idle state, with no message box;
    // the status line says why.
    const QString filter = CaptureFilterEdit->text().trimmed();
    const QString filterError = TPacketCapture::FilterError(filter);
    if (!filterError.isEmpty()) {
        TFailureFacts facts;
        facts.Detail = filterError;
        ShowStatusNote(FailureText(TFailureStep::Start, TCaptureFailure::FilterRefused, facts,
                                   TFailureReader::Window));
        return;
    }
    bool started = false;
    try {
        started = source_->StartLive(text, filter);
    } catch (const std::system_error &) {
        ShowMessage(QStringLiteral("Error en puerto."));
        return;
    }
    if (!started) {
        const TCaptureSession &attempt = *source_->FailedStart();
        ShowStatusNote(FailureText(TFailureStep::Start, attempt.Failure(),
                                   FactsOf(attempt, text, filter), TFailureReader::Window));
        return;
    }
    SetCapturingControls(true);
    SourceStarted();
}

void TformMenuPrincipal::Button2Click()
{
    CloseCapture();
    SetCapturingControls(false);
    UpdateStatus();
}

void TformMenuPrincipal::SetCapturingControls(bool capturing)
{
    Button1->setEnabled(!capturing);
    Button2->setEnabled(capturing);
    // The chooser and the filter name the capture under way: they stay as it was started.
    ComboBox1->setEnabled(!capturing);
    CaptureFilterEdit->setEnabled(!capturing);
    OpenButton->setEnabled(!capturing);
    if (capturing)
        statusTimer_->start();
    else
        statusTimer_->stop();
}

void TformMenuPrincipal::CloseCapture()
{
    source_->Close();
}

bool TformMenuPrincipal::Capturing() const
{
    return source_->Running() == TPacketSource::Kind::Live;
}

std::uint64_t TformMenuPrincipal::KernelDrops() const
{
    return source_->KernelDrops();
}

std::size_t TformMenuPrincipal::StagedDatagrams() const
{
    return source_->Waiting();
}

bool TformMenuPrincipal::OpenCaptureFile(const QString &path)
{
    if (Capturing())
        Button2Click();
    TFailureFacts facts;
    facts.Source = path;
    TCaptureFailure failure = TCaptureFailure::OpenFailed;
    try {
        failure = source_->OpenFile(path, facts.Detail);
    } catch (const std::system_error &exception) {
        facts.Detail = QString::fromLocal8Bit(exception.what());
    }
    if (failure != TCaptureFailure::None) {
        ShowStatusNote(FailureText(TFailureStep::Open, failure, facts, TFailureReader::Window));
        return false;
    }
    // The file's rows take the list's place; the hex view keeps what it shows.
    Button3Click();
    statusTimer_->start();
    SourceStarted();
    return true;
}

void TformMenuPrincipal::SourceStarted()
{
    captureSocket_ = source_->Descriptor();
    endedFile_.clear();
    followPaused_ = false;
    ShowStatusNote(QString());
}

// The source ended without Stop: the helper lost its capture or was ended from outside, or a
// file or stream was read to its end.
void TformMenuPrincipal::SourceEnded()
{
    if (!source_->Ended())
        return; // a late notice of a source already closed
    // The rows read before the end are shown, all of them now: no read event follows.
    TakeStaged(std::numeric_limits<std::int64_t>::max());
    const bool live = Capturing();
    const QString file = source_->FileName();
    QString error;
    const TCaptureFailure failure = source_->Finish(error);
    TFailureFacts facts;
    facts.Source = file;
    facts.Detail = error;
    facts.Rows = quint64(packetList_->TotalRows());
    if (live) {
        SetCapturingControls(false);
        UpdateStatus();
        // A capture that ended by itself is told in a message box, whatever the reason.
        ShowMessage(FailureText(
            TFailureStep::Read,
            failure == TCaptureFailure::CaptureLost ? failure : TCaptureFailure::HelperEnded, facts,
            TFailureReader::Window));
        return;
    }
    statusTimer_->stop();
    endedFile_ = file;
    if (error.isEmpty())
        UpdateStatus();
    else
        ShowStatusNote(
            FailureText(TFailureStep::Read, TCaptureFailure::None, facts, TFailureReader::Window));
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
