// SPDX-License-Identifier: MIT
#include "packetlistview.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

// Turns mouse and keyboard input into two signals, each sent after the base class has handled the
// event, so that receivers find the selection already updated. A left press sets pressed_, and the
// left release that follows clears it and emits Clicked.
TPacketListView::TPacketListView(QWidget *parent)
    : QTreeView(parent)
{}

int TPacketListView::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TPacketListView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    // A click below the last row selects nothing, as in a classic report list.
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
        // clearSelection leaves the current index in place, so it is dropped separately.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void TPacketListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        emit Clicked();
    }
}

void TPacketListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    // An invalid index has row -1, so going from no current row to row 0 counts as a move.
    if (after.isValid() && after.row() != before.row())
        emit CurrentRowMoved();
}
