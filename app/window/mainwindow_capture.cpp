// SPDX-License-Identifier: MIT
// Start and stop of the capture, files as a source of rows, and the dispatch of the
// readiness messages.
#include "mainwindow.h"

#include "datagramedits.h"
#include "keepdialog.h"
#include "keeprowsquestion.h"
#include "listbar.h"
#include "packetlistview.h"
#include "signalquit.h"
#include "statusline.h"

#include "capture/packetcapture.h"
#include "packets/keeplimit.h"
#include "packets/packetfeed.h"
#include "packets/packetlistmodel.h"
#include "packets/statustext.h"
#include "platform/messagebox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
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
    // A capture over rows of a file or of standard input starts a list of its own, once the
    // rows that would be lost are saved or let go; over captured rows it adds to them.
    using TOrigin = TUnsavedRows::TOrigin;
    const bool newList
        = unsaved_.Origin() == TOrigin::File || unsaved_.Origin() == TOrigin::StandardInput;
    if (newList && !MayReplaceRows(QStringLiteral("empezar una captura nueva")))
        return;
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
    // The capture's first rows are still staged: the list is new before any reaches it.
    if (newList || unsaved_.Origin() == TOrigin::None)
        StartNewList(TOrigin::Capture);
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
    // The hex view keeps what it shows, which is now no row's.
    datagramEdits_->ShowingRow(-1);
    // Rows still coming come from the same source; with none running the list is nobody's.
    if (feed_->Running() == TPacketSource::Kind::None)
        unsaved_.Cleared();
    else
        unsaved_.Start(unsaved_.Origin(), unsaved_.FileName());
    UpdateTitle();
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
    // The file's rows take the list's place, and the hex view no longer shows one of its rows.
    const bool standardInput = path == QLatin1String("-");
    StartNewList(standardInput ? TUnsavedRows::TOrigin::StandardInput : TUnsavedRows::TOrigin::File,
                 path);
    if (!standardInput)
        fileFolder_ = QFileInfo(path).absolutePath();
    StatusBar1->SetRunning(true);
    return true;
}

void TformMenuPrincipal::StartNewList(TUnsavedRows::TOrigin origin, const QString &fileName)
{
    Button3Click();
    EmptyHexView();
    unsaved_.Start(origin, fileName);
    UpdateTitle();
}

bool TformMenuPrincipal::HasUnsavedRows() const
{
    const bool reading = feed_->Running() == TPacketSource::Kind::File
                         && feed_->Source().FileName() == QLatin1String("-");
    return reading
           || unsaved_.Unsaved(packetList_->RowsCome(), packetList_->EditedRows(),
                               packetList_->EditsRevision());
}

bool TformMenuPrincipal::MayReplaceRows(const QString &action)
{
    datagramEdits_->TakeEdit();
    if (!HasUnsavedRows())
        return true;
    const QString what
        = unsaved_.Description(packetList_->TotalRows(), packetList_->RowsCome(),
                               packetList_->EditedRows(), packetList_->EditsRevision());
    const bool reading = feed_->Running() == TPacketSource::Kind::File;
    const QString note = reading ? QStringLiteral("La entrada estándar se sigue leyendo: se deja "
                                                  "de leer, y quien escribe en ella lo nota.")
                                 : QString();
    switch (AskToKeepRows(this, what, action, note)) {
    case TKeepRowsAnswer::Save:
        if (!SaveToChosenFile(false))
            return false;
        break;
    case TKeepRowsAnswer::Discard:
        break;
    case TKeepRowsAnswer::Cancel:
        return false;
    }
    // Standard input ends for its writer as soon as the rows may go: what it still sends
    // would go nowhere.
    if (reading) {
        feed_->Close();
        StatusBar1->SetRunning(false);
    }
    return true;
}

void TformMenuPrincipal::closeEvent(QCloseEvent *event)
{
    if (!TSignalQuit::Ending() && !MayReplaceRows(QStringLiteral("salir"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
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
