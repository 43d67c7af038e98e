// SPDX-License-Identifier: MIT
// The status line, following the newest row, copying rows, and the list's files.
#include "mainwindow.h"

#include "capturefilewriter.h"
#include "capturesession.h"
#include "consoleline.h"
#include "localaddresses.h"
#include "packetcapture.h"
#include "packetlistmodel.h"
#include "packetlistview.h"
#include "packetsource.h"
#include "statustext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

namespace {

// Keeps the status line up to date, scrolls the list along with new rows, copies the selected row
// and opens or saves captures. The status has two layers: a lasting label, which UpdateStatus
// composes from the packet source and the row count, and the status bar's timed messages, which
// StatusText prefers while one is shown. A note set through ShowStatusNote replaces the composed
// text until an empty note clears it. Following depends on two flags: one marks the window's own
// scrolling, the other remembers that the user has scrolled away from the end.
QString FileLabel(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("la entrada estándar")
                                      : QFileInfo(path).fileName();
}

// A field whose text will not do is tinted, with the reason as its tooltip.
void MarkField(QLineEdit *field, const QString &reason, const QString &usualTip)
{
    // An empty reason means the text is acceptable: the empty style sheet takes the tint off and
    // the usual tooltip comes back, so one call serves both to mark and to unmark.
    field->setStyleSheet(reason.isEmpty() ? QString()
                                          : QStringLiteral("QLineEdit { background: #ffd8d8; }"));
    field->setToolTip(reason.isEmpty() ? usualTip : reason);
}

constexpr int NoticeMs = 8000;

const QString CaptureFilterTip
    = QStringLiteral("Sintaxis de libpcap (pcap-filter), combinada con «ip»; vacío: todo");

} // namespace

QString TformMenuPrincipal::StatusText() const
{
    // A timed message counts first; once it expires, currentMessage() is empty and the label's
    // text is returned again.
    const QString message = StatusBar1->currentMessage();
    return message.isEmpty() ? StatusLabel->text() : message;
}

void TformMenuPrincipal::ShowStatusNote(const QString &note)
{
    // Kept in a member, so that later updates do not overwrite it; an empty note brings the
    // composed state back at once.
    statusNote_ = note;
    UpdateStatus();
}

void TformMenuPrincipal::UpdateStatus()
{
    // While a note stands, neither the source nor the row count is looked at.
    if (!statusNote_.isEmpty()) {
        StatusLabel->setText(statusNote_);
        return;
    }
    QString state;
    bool showDrops = false;
    switch (source_->Running()) {
    case TPacketSource::Kind::Live: {
        // The session is dereferenced unchecked, so the source must have one whenever it reports
        // Live.
        const TCaptureSession &session = *source_->Session();
        // One arg call with all the texts fills the markers in a single pass, so a percent sign
        // inside an interface name is not taken for a marker.
        state = QStringLiteral("Capturando en %1 (%2) desde %3")
                    .arg(session.InterfaceName(), DottedText(session.Address()),
                         source_->Started().toString(QStringLiteral("HH:mm:ss")));
        showDrops = true;
        break;
    }
    case TPacketSource::Kind::File:
        state = QStringLiteral("Leyendo %1").arg(FileLabel(source_->FileName()));
        break;
    case TPacketSource::Kind::None:
        // With nothing running, the last finished input decides the text: "-" is standard input,
        // "/tmp/a.pcap" gives "Archivo: a.pcap", and an empty name means there is no file to
        // mention.
        if (endedFile_ == QLatin1String("-"))
            state = QStringLiteral("Entrada estándar terminada");
        else if (!endedFile_.isEmpty())
            state = QStringLiteral("Archivo: %1").arg(FileLabel(endedFile_));
        else
            state = QStringLiteral("Detenido");
        break;
    }
    QString text = state + QStringLiteral(" · ")
                   + CountText(quint64(packetList_->rowCount()), "fila", "filas");
    // Only a live capture has a kernel count to report; a file or a stopped source shows just its
    // state and its rows.
    if (showDrops)
        text += QStringLiteral(" · ")
                + CountText(source_->KernelDrops(), "descartado por el núcleo",
                            "descartados por el núcleo");
    StatusLabel->setText(text);
}

void TformMenuPrincipal::CaptureFilterEdited()
{
    // Checks the text without its outer blanks and only marks the field; the filter is not applied
    // to any capture here.
    MarkField(CaptureFilterEdit, TPacketCapture::FilterError(CaptureFilterEdit->text().trimmed()),
              CaptureFilterTip);
}

// One scroll per batch, to the newest row, while following and not paused.
void TformMenuPrincipal::FollowNewRows()
{
    if (!FollowCheck->isChecked() || followPaused_)
        return;
    // The flag is up just for this scroll, so that ListScrolled ignores the movement; otherwise a
    // position short of the end could pause following as if the user had scrolled.
    following_ = true;
    ListView1->scrollToBottom();
    following_ = false;
}

// Scrolled by the user: away from the end pauses following, back to the end resumes it.
void TformMenuPrincipal::ListScrolled(int value)
{
    if (following_)
        return;
    // With a maximum of 500, a value of 499 pauses and 500 resumes. A list that fits its view has
    // a maximum of 0 and so never pauses.
    followPaused_ = value < ListView1->verticalScrollBar()->maximum();
}

void TformMenuPrincipal::CopySelectedRow()
{
    const int row = ListView1->SelectedRow();
    // A negative row means no selection; the clipboard then keeps what it had.
    if (row < 0)
        return;
    const PacketCopy copy = packetList_->Packet(row);
    // A new formatter for each copy, so nothing carries over from rows copied earlier.
    TConsoleLineFormat format;
    std::string line;
    format.Append(line, DecodeFields(copy.Bytes, copy.Length, copy.TimestampUs));
    // Append ends its line with a line feed; without it, pasting a row does not also insert a line
    // break.
    line.pop_back(); // the line feed
    QApplication::clipboard()->setText(QString::fromStdString(line));
}

void TformMenuPrincipal::CopySelectedBytes()
{
    const int row = ListView1->SelectedRow();
    if (row < 0)
        return;
    const PacketCopy copy = packetList_->Packet(row);
    const QByteArray bytes(reinterpret_cast<const char *>(copy.Bytes), qsizetype(copy.Length));
    // Two lowercase digits per byte with no separators: the bytes 0x45 0x00 become "4500", and 20
    // bytes give 40 characters.
    QApplication::clipboard()->setText(QString::fromLatin1(bytes.toHex()));
}

void TformMenuPrincipal::ShowListMenu(const QPoint &position)
{
    QMenu menu(this);
    // Read once, before the menu opens, to grey out both entries; the copy handlers check the
    // selection again themselves.
    const bool selected = ListView1->SelectedRow() >= 0;
    QAction *row
        = menu.addAction(QStringLiteral("Copiar fila"), this, &TformMenuPrincipal::CopySelectedRow);
    row->setShortcut(QKeySequence::Copy);
    row->setEnabled(selected);
    menu.addAction(QStringLiteral("Copiar bytes (hex)"), this,
                   &TformMenuPrincipal::CopySelectedBytes)
        ->setEnabled(selected);
    // The position is relative to the list's viewport, not to the whole widget, so it is mapped
    // from there; mapped from the list, the menu would be off by the header's height. The call
    // returns when the menu closes, which is why the menu can live on the stack.
    menu.exec(ListView1->viewport()->mapToGlobal(position));
}

void TformMenuPrincipal::OpenButtonClick()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Abrir captura"), QString(),
        QStringLiteral("Capturas (*.pcap *.pcapng *.cap *.dmp);;Todos los archivos (*)"));
    // An empty path means that the dialog was cancelled.
    if (!path.isEmpty())
        OpenCaptureFile(path);
}

void TformMenuPrincipal::SaveButtonClick()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar captura"),
                                                QStringLiteral("captura.pcap"),
                                                QStringLiteral("Capturas pcap (*.pcap)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pcap");
    SaveCaptureFile(path, true);
}

bool TformMenuPrincipal::SaveCaptureFile(const QString &path, bool onlyShown)
{
    Q_UNUSED(onlyShown);
    const int count = packetList_->rowCount();
    QString error;
    // The writer fetches the packets by row through the lambda, so they are not gathered in a
    // second list first. The row count is taken once, before writing starts.
    const bool written = WriteCaptureFile(
        path, count, [this](int row) { return packetList_->Packet(row); }, error);
    if (!written) {
        // A failure becomes a note, which stays until it is replaced or cleared, while a success
        // below is told only for NoticeMs. Path and error are filled in together, so a file name
        // containing "%2" stays intact.
        ShowStatusNote(QStringLiteral("No se puede guardar %1: %2").arg(path, error));
        return false;
    }
    // Clears the note of an earlier failure first, so that the ordinary state is what remains once
    // the timed message expires.
    ShowStatusNote(QString());
    StatusBar1->showMessage(QStringLiteral("%1 en %2")
                                .arg(CountText(quint64(count), "fila guardada", "filas guardadas"),
                                     QFileInfo(path).fileName()),
                            NoticeMs);
    return true;
}
