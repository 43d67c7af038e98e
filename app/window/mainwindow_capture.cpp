// SPDX-License-Identifier: MIT
// Start and stop of the capture, files as a source of rows, and the dispatch of the
// readiness messages.
#include "mainwindow.h"

#include "keepdialog.h"
#include "listbar.h"
#include "packetlistview.h"
#include "statusline.h"

#include "capture/packetcapture.h"
#include "packets/keeplimit.h"
#include "packets/packetfeed.h"
#include "packets/packetlistmodel.h"
#include "packets/statustext.h"
#include "platform/messagebox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
    TFailureFacts facts;
    facts.Detail = TPacketCapture::FilterError(filter);
    if (!facts.Detail.isEmpty()) {
        StatusBar1->ShowNote(FailureText(TFailureStep::Start, TCaptureFailure::FilterRefused, facts,
                                         TFailureReader::Window));
        return;
    }
    bool started = false;
    try {
        started = feed_->StartLive(text, filter);
    } catch (const std::system_error &) {
        ShowMessage(QStringLiteral("Error en puerto."));
        return;
    }
    if (!started) {
        const TCaptureSession &attempt = *feed_->Source().FailedStart();
        StatusBar1->ShowNote(FailureText(TFailureStep::Start, attempt.Failure(),
                                         FactsOf(attempt, text, filter), TFailureReader::Window));
        return;
    }
    SetCapturingControls(true);
}

void TformMenuPrincipal::Button2Click()
{
    feed_->Close();
    CancelReadingShortcut->setEnabled(false);
    SetCapturingControls(false);
    StatusBar1->Update();
}

void TformMenuPrincipal::Button3Click()
{
    packetList_->Clear();
    ListView1->ForgetChosenRow();
    feed_->ForgetEndedFile();
    StatusBar1->ShowNote(QString());
#ifdef __GLIBC__
    // glibc keeps freed blocks for reuse, and after some earlier allocations it holds tens of
    // MiB of a cleared list that way; a clear is the moment to give those pages back.
    malloc_trim(0);
#endif
}

void TformMenuPrincipal::SetCapturingControls(bool capturing)
{
    Button1->setEnabled(!capturing);
    Button2->setEnabled(capturing);
    // The chooser and the filter name the capture under way: they stay as it was started.
    ComboBox1->setEnabled(!capturing);
    CaptureFilterEdit->setEnabled(!capturing);
    Panel2->SetOpenEnabled(!capturing);
    StatusBar1->SetRunning(capturing);
}

int TformMenuPrincipal::CaptureSocket() const
{
    return feed_->Descriptor();
}

bool TformMenuPrincipal::Capturing() const
{
    return feed_->Running() == TPacketSource::Kind::Live;
}

std::uint64_t TformMenuPrincipal::KernelDrops() const
{
    return feed_->Source().KernelDrops();
}

std::size_t TformMenuPrincipal::StagedDatagrams() const
{
    return feed_->Source().Waiting();
}

bool TformMenuPrincipal::OpenCaptureFile(const QString &path)
{
    if (Capturing())
        Button2Click();
    TFailureFacts facts;
    facts.Source = path;
    TCaptureFailure failure = TCaptureFailure::OpenFailed;
    try {
        failure = feed_->OpenFile(path, facts.Detail);
    } catch (const std::system_error &exception) {
        facts.Detail = QString::fromLocal8Bit(exception.what());
    }
    if (failure != TCaptureFailure::None) {
        StatusBar1->ShowNote(
            FailureText(TFailureStep::Open, failure, facts, TFailureReader::Window));
        return false;
    }
    // The file's rows take the list's place; the hex view keeps what it shows.
    Button3Click();
    StatusBar1->SetRunning(true);
    return true;
}

// A capture or file has started: the list follows its newest rows again, and the status line
// tells its state.
void TformMenuPrincipal::SourceStarted()
{
    ListView1->ResumeFollowing();
    StatusBar1->ShowNote(QString());
    CancelReadingShortcut->setEnabled(feed_->Running() == TPacketSource::Kind::File);
}

void TformMenuPrincipal::CancelReading()
{
    if (feed_->Running() != TPacketSource::Kind::File)
        return;
    feed_->CancelReading();
    CancelReadingShortcut->setEnabled(false);
    StatusBar1->SetRunning(false);
    StatusBar1->Update();
}

void TformMenuPrincipal::KeepClick()
{
    TKeepDialog dialog(packetList_->KeepLimit(), this);
    if (dialog.exec() == QDialog::Accepted)
        SetKeepLimit(dialog.Limit());
}

void TformMenuPrincipal::SetKeepLimit(const TKeepLimit &limit)
{
    packetList_->SetKeepLimit(limit);
    // A tighter limit holds at once, not only when the next rows come.
    packetList_->CommitStaged();
    StatusBar1->Update();
}

// A row's bytes could not be read back: the status line says why until the next note.
void TformMenuPrincipal::BytesUnreadable(const QString &reason)
{
    QString text = reason;
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    StatusBar1->ShowNote(text + u'.');
}

// The source ended without Stop: the helper lost its capture or was ended from outside, or a
// file or stream was read to its end.
void TformMenuPrincipal::SourceEnded(bool live,
                                     TCaptureFailure failure,
                                     const QString &error,
                                     const QString &file)
{
    TFailureFacts facts;
    facts.Source = file;
    facts.Detail = error;
    facts.Rows = quint64(packetList_->TotalRows());
    CancelReadingShortcut->setEnabled(false);
    if (failure == TCaptureFailure::StoreFailed) {
        // The disk took no more: the capture or the reading stops, and its rows so far stay.
        SetCapturingControls(false);
        const QString text
            = FailureText(TFailureStep::Read, failure, facts, TFailureReader::Window);
        StatusBar1->ShowNote(text);
        if (live)
            ShowMessage(text);
        return;
    }
    if (live) {
        SetCapturingControls(false);
        StatusBar1->Update();
        // A capture that ended by itself is told in a message box, whatever the reason.
        ShowMessage(FailureText(
            TFailureStep::Read,
            failure == TCaptureFailure::CaptureLost ? failure : TCaptureFailure::HelperEnded, facts,
            TFailureReader::Window));
        return;
    }
    StatusBar1->SetRunning(false);
    if (error.isEmpty())
        StatusBar1->Update();
    else
        StatusBar1->ShowNote(
            FailureText(TFailureStep::Read, TCaptureFailure::None, facts, TFailureReader::Window));
}

void TformMenuPrincipal::ReceivePacket()
{
    feed_->ReceivePacket();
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
