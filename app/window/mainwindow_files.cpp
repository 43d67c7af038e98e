// SPDX-License-Identifier: MIT
// The list's files: "Abrir…" and "Guardar…", and what the status line says of them.
#include "mainwindow.h"

#include "datagramedits.h"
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
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += chosen == pcapng ? QStringLiteral(".pcapng") : QStringLiteral(".pcap");
    return SaveCaptureFile(path, onlyShown);
}

bool TformMenuPrincipal::SaveCaptureFile(const QString &path, bool onlyShown)
{
    datagramEdits_->TakeEdit();
    const int count = onlyShown ? packetList_->rowCount() : packetList_->TotalRows();
    QString error;
    const TOwnerTracker &owners = feed_->Owners();
    bool written = false;
    if (FormatOfName(path) == TCaptureFormat::Pcap) {
        // A capture's rows are copied from the spill file as they stand there; a file's are
        // read back from it.
        written = WriteCaptureFile(
            path,
            [this, onlyShown](TCaptureRecordWriter &writer, QString &reason) {
                return packetList_->WriteRows(writer, onlyShown, reason);
            },
            error);
    } else {
        // pcapng, with each datagram's owner as its comment. A row whose bytes cannot be read
        // back fails the save, as in pcap.
        QString unreadable;
        written = WriteCaptureFile(
            path, count,
            [this, onlyShown, &unreadable](int row) {
                const PacketCopy copy
                    = onlyShown ? packetList_->Packet(row) : packetList_->StoredPacket(row);
                if (copy.Unreadable && unreadable.isEmpty())
                    unreadable = packetList_->Store().ReadFailure();
                return copy;
            },
            error, TCaptureFormat::Pcapng,
            [this, onlyShown, &owners](int row) {
                const std::uint32_t flow
                    = onlyShown ? packetList_->FlowOfRow(row) : packetList_->StoredFlow(row);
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
