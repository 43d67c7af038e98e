// SPDX-License-Identifier: MIT
// The status line, following the newest row, copying rows, and the list's files.
#include "mainwindow.h"

#include "capture/capturefilewriter.h"
#include "capture/capturesession.h"
#include "capture/localaddresses.h"
#include "capture/packetcapture.h"
#include "capture/packetsource.h"
#include "hexview/hexeditor.h"
#include "packetlistview.h"
#include "packets/consoleline.h"
#include "packets/displayfilter.h"
#include "packets/packetlistmodel.h"
#include "packets/statustext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCharFormat>
#include <QTimer>

namespace {

// Gives the short name for the status line: "/tmp/a.pcap" becomes "a.pcap", while "-", which
// stands for standard input, gets words of its own as it has no file name.
QString FileLabel(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("la entrada estándar")
                                      : QFileInfo(path).fileName();
}

// A field whose text will not do is tinted, with the reason as its tooltip.
void MarkField(QLineEdit *field, const QString &reason, const QString &usualTip)
{
    field->setStyleSheet(reason.isEmpty() ? QString()
                                          : QStringLiteral("QLineEdit { background: #ffd8d8; }"));
    field->setToolTip(reason.isEmpty() ? usualTip : reason);
}

constexpr int NoticeMs = 8000;

// Underlines the spans of the field's text in red, or none: QLineEdit draws text formats
// handed to it as an input method's, placed relative to the cursor.
void UnderlineSpans(QLineEdit *field, const QList<QPair<int, int>> &spans)
{
    // With no spans the list stays empty, and the event sent with it removes the underlines of an
    // earlier call.
    QList<QInputMethodEvent::Attribute> formats;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wavy.setUnderlineColor(Qt::red);
    // Each start is counted from the beginning of the text and must be made relative to the
    // cursor: a span at 4 with the cursor at 10 goes in as -6.
    for (const auto &[start, length] : spans)
        formats << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                start - field->cursorPosition(), length, wavy);
    QInputMethodEvent event(QString(), formats);
    QCoreApplication::sendEvent(field, &event);
}

const QString CaptureFilterTip
    = QStringLiteral("Sintaxis de libpcap (pcap-filter), combinada con «ip»; vacío: todo");
const QString DisplayFilterTip = QStringLiteral(
    "Muestra solo las filas que cumplen todos los términos: un texto de columna (udp, "
    "10.0.0.1, 53) o src=, dst=, ip=, port=, proto=, len>, len<");

} // namespace

// A temporary message of the status bar covers the label while it lasts, so it is returned first;
// the label's text counts once the message is gone.
QString TformMenuPrincipal::StatusText() const
{
    const QString message = StatusBar1->currentMessage();
    return message.isEmpty() ? StatusLabel->text() : message;
}

QString TformMenuPrincipal::CursorValuesText() const
{
    return CursorValueLabel->text();
}

void TformMenuPrincipal::ShowCursorValues()
{
    CursorValueLabel->setText(HexEditor1->CursorValuesText());
}

// The note stays until the next call replaces it; an empty one lets UpdateStatus show the state
// and the counts again.
void TformMenuPrincipal::ShowStatusNote(const QString &note)
{
    statusNote_ = note;
    UpdateStatus();
}

// Builds the label from the source's state, the count of stored rows and, where they apply, the
// shown rows and the kernel's drops. For an ended file a.pcap with 10 rows, 3 of them shown, that
// reads "Archivo: a.pcap · 10 filas, 3 mostradas".
void TformMenuPrincipal::UpdateStatus()
{
    // A note outranks the state, so a refresh caused by a filter edit does not wipe out a
    // failure's reason.
    if (!statusNote_.isEmpty()) {
        StatusLabel->setText(statusNote_);
        return;
    }
    QString state;
    bool showDrops = false;
    switch (source_->Running()) {
    case TPacketSource::Kind::Live: {
        const TCaptureSession &session = *source_->Session();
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
        // With nothing running, the name of the last ended file decides the text; Button3Click
        // empties that name, which leaves "Detenido".
        if (endedFile_ == QLatin1String("-"))
            state = QStringLiteral("Entrada estándar terminada");
        else if (!endedFile_.isEmpty())
            state = QStringLiteral("Archivo: %1").arg(FileLabel(endedFile_));
        else
            state = QStringLiteral("Detenido");
        break;
    }
    QString text = state + QStringLiteral(" · ")
                   + CountText(quint64(packetList_->TotalRows()), "fila", "filas");
    if (!packetList_->DisplayFilter().IsEmpty())
        text += QStringLiteral(", ")
                + CountText(quint64(packetList_->rowCount()), "mostrada", "mostradas");
    if (showDrops)
        text += QStringLiteral(" · ")
                + CountText(source_->KernelDrops(), "descartado por el núcleo",
                            "descartados por el núcleo");
    StatusLabel->setText(text);
}

// Only judges the text and marks the field; no capture is started or changed here. The blanks are
// trimmed as in Button1Click, so both pass the same text to FilterError.
void TformMenuPrincipal::CaptureFilterEdited()
{
    MarkField(CaptureFilterEdit, TPacketCapture::FilterError(CaptureFilterEdit->text().trimmed()),
              CaptureFilterTip);
}

// Applied as typed. The selected row stays selected when it is still shown, and in view.
void TformMenuPrincipal::DisplayFilterEdited()
{
    const TDisplayFilter filter = TDisplayFilter::Parse(DisplayFilterEdit->text());
    QStringList unreadable;
    for (const auto &[start, length] : filter.UnreadableTerms())
        unreadable << QuotedText(filter.Text().mid(start, length));
    MarkField(
        DisplayFilterEdit,
        unreadable.isEmpty()
            ? QString()
            : QStringLiteral("No se entiende %1: no oculta nada.").arg(unreadable.join(u", ")),
        DisplayFilterTip);
    UnderlineSpans(DisplayFilterEdit, filter.UnreadableTerms());
    // The marks above are refreshed first because they follow every edit, while the rows are
    // filtered again only when the terms differ.
    if (filter.SameTerms(packetList_->DisplayFilter()))
        return;
    packetList_->SetDisplayFilter(filter);
    // chosenRow_ numbers the stored rows, so it outlives a change of filter; ViewRow turns it into
    // the row now shown, negative when the filter hides it.
    const int row = chosenRow_ >= 0 ? packetList_->ViewRow(chosenRow_) : -1;
    if (row >= 0) {
        const QModelIndex index = packetList_->index(row, 0);
        ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                | QItemSelectionModel::Rows);
        ListView1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    UpdateStatus();
}

// One scroll per batch, to the newest row, while following and not paused.
void TformMenuPrincipal::FollowNewRows()
{
    if (!FollowCheck->isChecked() || followPaused_)
        return;
    // scrollToBottom moves the scroll bar, and ListScrolled could take that for the user's doing
    // and pause; the flag makes it return at once.
    following_ = true;
    ListView1->scrollToBottom();
    following_ = false;
}

// Scrolled by the user: away from the end pauses following, back to the end resumes it.
void TformMenuPrincipal::ListScrolled(int value)
{
    if (following_)
        return;
    // With the maximum at 100, a value of 90 pauses and 100 resumes.
    followPaused_ = value < ListView1->verticalScrollBar()->maximum();
}

// Copies the row as one line of the console format, decoded from the row's bytes rather than taken
// from the list's columns. With no row selected the clipboard keeps its contents.
void TformMenuPrincipal::CopySelectedRow()
{
    const int row = ListView1->SelectedRow();
    if (row < 0)
        return;
    const PacketCopy copy = packetList_->Packet(row);
    TConsoleLineFormat format;
    std::string line;
    format.Append(line, DecodeFields(copy.Bytes, copy.Length, copy.TimestampUs));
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
    // Two lowercase digits per byte with nothing between them: the bytes 0x45 0x00 become "4500".
    QApplication::clipboard()->setText(QString::fromLatin1(bytes.toHex()));
}

void TformMenuPrincipal::ShowListMenu(const QPoint &position)
{
    QMenu menu(this);
    const bool selected = ListView1->SelectedRow() >= 0;
    QAction *row
        = menu.addAction(QStringLiteral("Copiar fila"), this, &TformMenuPrincipal::CopySelectedRow);
    row->setShortcut(QKeySequence::Copy);
    row->setEnabled(selected);
    menu.addAction(QStringLiteral("Copiar bytes (hex)"), this,
                   &TformMenuPrincipal::CopySelectedBytes)
        ->setEnabled(selected);
    // For a scroll area the requested position is in the viewport's coordinates, so the viewport
    // does the mapping; mapping from the view itself would be off by the header's height.
    menu.exec(ListView1->viewport()->mapToGlobal(position));
}

void TformMenuPrincipal::OpenButtonClick()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Abrir captura"), QString(),
        QStringLiteral("Capturas (*.pcap *.pcapng *.cap *.dmp);;Todos los archivos (*)"));
    if (!path.isEmpty())
        OpenCaptureFile(path);
}

void TformMenuPrincipal::SaveButtonClick()
{
    bool onlyShown = false;
    // Fewer shown than stored rows means the filter hides some; otherwise the question is skipped
    // and onlyShown stays false, which writes the same rows.
    if (packetList_->rowCount() < packetList_->TotalRows()) {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Guardar captura"),
                             QStringLiteral("El filtro «Mostrar» oculta filas. ¿Qué filas "
                                            "quiere guardar?"),
                             QMessageBox::NoButton, this);
        QPushButton *shown
            = question.addButton(QStringLiteral("Las %1").arg(CountText(
                                     quint64(packetList_->rowCount()), "mostrada", "mostradas")),
                                 QMessageBox::AcceptRole);
        QPushButton *all = question.addButton(
            QStringLiteral("Todas (%1)")
                .arg(CountText(quint64(packetList_->TotalRows()), "fila", "filas")),
            QMessageBox::AcceptRole);
        question.addButton(QMessageBox::Cancel);
        question.setDefaultButton(shown);
        question.exec();
        // Compared by button, since both answers share the accept role; anything else, Cancel
        // included, ends the save before a path is asked for.
        if (question.clickedButton() != shown && question.clickedButton() != all)
            return;
        onlyShown = question.clickedButton() == shown;
    }
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar captura"),
                                                QStringLiteral("captura.pcap"),
                                                QStringLiteral("Capturas pcap (*.pcap)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pcap");
    SaveCaptureFile(path, onlyShown);
}

bool TformMenuPrincipal::SaveCaptureFile(const QString &path, bool onlyShown)
{
    // Counted here and not taken from the buttons' labels, since the dialogs run an event loop in
    // which new rows can arrive.
    const int count = onlyShown ? packetList_->rowCount() : packetList_->TotalRows();
    QString error;
    // The callback must number rows as the count does: Packet goes by shown rows, StoredPacket by
    // all stored ones.
    const bool written = WriteCaptureFile(
        path, count,
        [this, onlyShown](int row) {
            return onlyShown ? packetList_->Packet(row) : packetList_->StoredPacket(row);
        },
        error);
    if (!written) {
        ShowStatusNote(QStringLiteral("No se puede guardar %1: %2").arg(path, error));
        return false;
    }
    // Clears an earlier failure's note first; otherwise it would be back in view once the message
    // times out.
    ShowStatusNote(QString());
    StatusBar1->showMessage(QStringLiteral("%1 en %2")
                                .arg(CountText(quint64(count), "fila guardada", "filas guardadas"),
                                     QFileInfo(path).fileName()),
                            NoticeMs);
    return true;
}
