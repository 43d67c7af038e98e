// SPDX-License-Identifier: MIT
#include "datagramedits.h"

#include "hexview/hexeditor.h"
#include "packetlistview.h"
#include "packets/packetlistmodel.h"

#include <QAction>

#include <algorithm>

TDatagramEdits::TDatagramEdits(THexEditor *view,
                               TPacketListModel *list,
                               TPacketListView *listView,
                               QObject *parent)
    : QObject(parent)
    , view_(view)
    , list_(list)
{
    connect(view_, &THexEditor::stateChanged, this, &TDatagramEdits::ViewChanged);
    restore_ = new QAction(QStringLiteral("Deshacer cambios del datagrama"), this);
    restore_->setObjectName(QStringLiteral("ActionRestoreDatagram"));
    listView->addAction(restore_);
    connect(listView, &TPacketListView::RowMenuOpening, this, [this](int row) {
        menuRow_ = row;
        restore_->setEnabled(row >= 0 && list_->Edited(row));
    });
    connect(restore_, &QAction::triggered, this, [this] { RestoreRow(menuRow_); });
}

void TDatagramEdits::ShowingRow(int sourceRow, int shownBytes)
{
    // The view tells its changes by a message to itself: one may still be on its way for the
    // row shown until now, whose edit is taken before the view moves on.
    ViewChanged();
    shownSerial_ = sourceRow >= 0 ? list_->Store().Serial(sourceRow) : NoRow;
    shownBytes_ = shownBytes;
    hadUndo_ = view_->CanUndo();
}

// The view's bytes are read only while its journal holds an edit, or just stopped holding one
// (an undo back to the datagram as loaded): not on each move of the cursor over a datagram
// nobody edited.
void TDatagramEdits::ViewChanged()
{
    const bool hasUndo = view_->CanUndo();
    if (shownSerial_ == NoRow || (!hasUndo && !hadUndo_))
        return;
    hadUndo_ = hasUndo;
    const int row = list_->ViewRowOfSerial(shownSerial_);
    if (row < 0)
        return;
    const PacketCopy current = list_->Packet(row);
    const QByteArrayView held(reinterpret_cast<const char *>(current.Bytes), current.Length);
    QByteArray bytes = view_->Document().Read(0, view_->DataSize());
    bytes += held.sliced(std::min<qsizetype>(shownBytes_, held.size()));
    if (QByteArrayView(bytes) != held)
        list_->SetEditedBytes(row, bytes);
}

int TDatagramEdits::ShownRow() const
{
    return shownSerial_ == NoRow ? -1 : list_->Store().IndexOf(shownSerial_);
}

void TDatagramEdits::RestoreRow(int row)
{
    if (row < 0 || !list_->RestoreCaptured(row))
        return;
    emit Restored(list_->SourceRow(row));
}
