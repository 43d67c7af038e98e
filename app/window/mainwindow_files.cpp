// SPDX-License-Identifier: MIT
// The list's files: "Abrir…" and "Guardar…", and what the status line says of them.
#include "mainwindow.h"

#include "datagramedits.h"
#include "packetlistview.h"
#include "statusline.h"

#include "capture/capturefilewriter.h"
#include "owners/ownertracker.h"
#include "packets/packetfeed.h"
#include "packets/packetlistmodel.h"
#include "packets/statustext.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

// Lets the user pick a capture file to open or to write, and reports the result of a save on the
// status line. Opening passes a chosen path straight to OpenCaptureFile; saving first settles
// which rows are meant, then the path, and only then calls SaveCaptureFile, which hands the rows
// to WriteCaptureFile through a callback. Both dialogs of a save can be cancelled, and nothing is
// written then. The two text getters only relay what the status line holds.
QString TformMenuPrincipal::StatusText() const
{
    return StatusBar1->Text();
}

QString TformMenuPrincipal::CursorValuesText() const
{
    return StatusBar1->CursorValuesText();
}

void TformMenuPrincipal::OpenButtonClick()
{
    if (!MayReplaceRows(QStringLiteral("abrir otro archivo")))
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Abrir captura"), fileFolder_,
        QStringLiteral("Capturas (*.pcap *.pcapng *.cap *.dmp);;Todos los archivos (*)"));
    if (!path.isEmpty())
        OpenCaptureFile(path);
}

void TformMenuPrincipal::SaveButtonClick()
{
    bool onlyShown = false;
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
        if (question.clickedButton() != shown && question.clickedButton() != all)
            return;
        onlyShown = question.clickedButton() == shown;
    }
    SaveToChosenFile(onlyShown);
}

// "Guardar lo mostrado…": the rows shown, with no question.
void TformMenuPrincipal::SaveShownClick()
{
    SaveToChosenFile(true);
}

bool TformMenuPrincipal::SaveToChosenFile(bool onlyShown)
{
    const QString path = AskSavePath();
    return !path.isEmpty() && SaveCaptureFile(path, onlyShown);
}

// "Guardar lo seleccionado…": the rows selected, in the list's order.
void TformMenuPrincipal::SaveSelectedClick()
{
    if (ListView1->SelectedRow() < 0)
        return;
    const QString path = AskSavePath();
    if (!path.isEmpty())
        SaveSelectedRows(path);
}

QString TformMenuPrincipal::AskSavePath()
{
    // pcap stays the default; pcapng, chosen by its filter or its extension, keeps each
    // datagram's owner as its comment.
    const QString pcap = QStringLiteral("Capturas pcap (*.pcap)");
    const QString pcapng
        = QStringLiteral("Capturas pcapng, con el proceso de cada datagrama (*.pcapng)");
    const QString suggested = fileFolder_.isEmpty()
                                  ? QStringLiteral("captura.pcap")
                                  : QDir(fileFolder_).filePath(QStringLiteral("captura.pcap"));
    QString chosen;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar captura"), suggested,
                                                pcap + QStringLiteral(";;") + pcapng, &chosen);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += chosen == pcapng ? QStringLiteral(".pcapng") : QStringLiteral(".pcap");
    return path;
}

bool TformMenuPrincipal::SaveCaptureFile(const QString &path, bool onlyShown)
{
    const int count = onlyShown ? packetList_->rowCount() : packetList_->TotalRows();
    return SaveRows(
        path, count,
        [this, onlyShown](int row) {
            return onlyShown ? packetList_->Packet(row) : packetList_->StoredPacket(row);
        },
        [this, onlyShown](int row) {
            return onlyShown ? packetList_->FlowOfRow(row) : packetList_->StoredFlow(row);
        },
        // In pcap, a capture's rows are copied from the spill file as they stand there.
        [this, onlyShown](TCaptureRecordWriter &writer, QString &reason) {
            return packetList_->WriteRows(writer, onlyShown, reason);
        });
}

bool TformMenuPrincipal::SaveSelectedRows(const QString &path)
{
    const std::vector<int> rows = ListView1->SelectedRows();
    return SaveRows(
        path, int(rows.size()),
        [this, &rows](int i) { return packetList_->Packet(rows[std::size_t(i)]); },
        [this, &rows](int i) { return packetList_->FlowOfRow(rows[std::size_t(i)]); });
}

bool TformMenuPrincipal::SaveRows(const QString &path,
                                  int count,
                                  const std::function<PacketCopy(int)> &rowAt,
                                  const std::function<std::uint32_t(int)> &flowAt,
                                  const TPcapRecords &pcapRecords)
{
    datagramEdits_->TakeEdit();
    QString error;
    bool written = false;
    if (pcapRecords && FormatOfName(path) == TCaptureFormat::Pcap) {
        written = WriteCaptureFile(path, pcapRecords, error);
    } else {
        // A row whose bytes cannot be read back fails the save, with the store's reason.
        QString unreadable;
        const TOwnerTracker &owners = feed_->Owners();
        written = WriteCaptureFile(
            path, count,
            [&rowAt, &unreadable, this](int row) {
                const PacketCopy copy = rowAt(row);
                if (copy.Unreadable && unreadable.isEmpty())
                    unreadable = packetList_->Store().ReadFailure();
                return copy;
            },
            error, FormatOfName(path),
            [&flowAt, &owners](int row) {
                const std::uint32_t flow = flowAt(row);
                return flow == TOwnerTracker::NoFlow ? QString() : OwnerComment(owners.Owner(flow));
            });
        if (!written && !unreadable.isEmpty())
            error = unreadable;
    }
    if (!written) {
        StatusBar1->ShowNote(QStringLiteral("No se puede guardar %1: %2").arg(path, error));
        return false;
    }
    // Every row written, edits and all: nothing of the list is lost with it from now on.
    if (count == packetList_->TotalRows())
        unsaved_.Saved(packetList_->RowsCome(), packetList_->EditsRevision());
    fileFolder_ = QFileInfo(path).absolutePath();
    StatusBar1->ShowNotice(QStringLiteral("%1 en %2")
                               .arg(CountText(quint64(count), "fila guardada", "filas guardadas"),
                                    QFileInfo(path).fileName()));
    return true;
}
