// SPDX-License-Identifier: MIT
// Inspection of a datagram: a click on the packet list shows the selected row's bytes in
// the hex view.
#include "mainwindow.h"

#include "datagramedits.h"
#include "hexview/hexeditor.h"
#include "packetlistview.h"
#include "packets/packetlistmodel.h"
#include "platform/exception.h"
#include "platform/messagebox.h"

#include <algorithm>

namespace {

// The integer a column text shows; the message names the text, as a failed conversion
// reports it.
int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace

// The hex view's settings on this window; it starts empty once they are applied.
void TformMenuPrincipal::SetUpHexEditor()
{
    HexEditor1->SetBytesPerLine(16);
    HexEditor1->SetBytesPerColumn(2);
    HexEditor1->SetTranslation(ttAnsi);
    HexEditor1->SetOffsetDisplay(odHex);
    HexEditor1->SetOffsetSeparator(':');
    HexEditor1->SetFocusFrame(true);
    HexEditor1->SetBackupExtension(QStringLiteral(".bak"));
    HexEditor1->setCursor(Qt::IBeamCursor);
    HexEditor1->viewport()->setCursor(Qt::IBeamCursor);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    HexEditor1->setFont(font);
    HexEditor1->SetFontColor(clWindowText);
    TColors &colors = HexEditor1->Colors();
    colors.SetBackground(clWindow);
    colors.SetPositionBackground(clMaroon);
    colors.SetPositionText(clWhite);
    colors.SetChangedBackground(11075583);
    colors.SetChangedText(clMaroon);
    colors.SetCursorFrame(clNavy);
    colors.SetOffset(clBlack);
    colors.SetOddColumn(clBlue);
    colors.SetEvenColumn(clNavy);
    HexEditor1->Loaded();
}

void TformMenuPrincipal::EmptyHexView()
{
    datagramEdits_->ShowingRow(-1);
    try {
        if (HexEditor1->DataSize() > 0) {
            HexEditor1->SetSelStart(0);
            HexEditor1->SetSelEnd(HexEditor1->DataSize() - 1);
            HexEditor1->DeleteSelection();
        }
    } catch (const Exception &e) {
        ShowMessage(e.Message());
    }
    HexEditor1->ResetUndo();
}

void TformMenuPrincipal::ListView1Click()
{
    // While the view is emptied and loaded it shows no row: none of that is an edit of one.
    datagramEdits_->ShowingRow(-1);
    int shownRow = -1;
    int shownBytes = 0;
    // Failures the steps do not catch themselves end here with their message, as any
    // handler's would, instead of leaving the event loop.
    try {
        if (HexEditor1->DataSize() > 0) {
            HexEditor1->SetSelStart(0);
            HexEditor1->SetSelEnd(HexEditor1->DataSize() - 1);
            HexEditor1->DeleteSelection();
        }
        const int row = ListView1->SelectedRow();
        ShowRowDetail(row);
        if (row < 0) {
            HexEditor1->ResetUndo();
            return;
        }
        const int size = StrToInt(packetList_->SizeText(row));
        const PacketCopy copy = packetList_->Packet(row);
        // Bytes that cannot be read back leave the view empty; the status line says why.
        if (copy.Unreadable) {
            HexEditor1->ResetUndo();
            ListView1->RememberChosenRow();
            return;
        }
        // Never more than the row's copy holds: the header may promise more than came.
        const int count = int(std::clamp<qint64>(size, 0, copy.Length));
        HexEditor1->InsertBuffer(reinterpret_cast<const char *>(copy.Bytes), count, 0);
        shownRow = packetList_->SourceRow(row);
        shownBytes = count;
        HexEditor1->SetSelStart(0);
        HexEditor1->SetSelEnd(0);
    } catch (const Exception &e) {
        ShowMessage(e.Message());
    }
    // Showing a datagram is no edit of it: Undo takes back only what the user then types, and
    // what is typed goes to the row shown.
    HexEditor1->ResetUndo();
    datagramEdits_->ShowingRow(shownRow, shownBytes);
    // A row chosen by the user holds the list where it is, and stays chosen through the
    // display filter's changes.
    ListView1->RememberChosenRow();
}
