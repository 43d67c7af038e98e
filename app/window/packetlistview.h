// SPDX-License-Identifier: MIT
#pragma once

#include <QTableView>

// The packet list as the user works it: a report of whole rows under a header of columns, one
// row selected at a time, no grid and no row numbers. A table view rather than a tree: it keeps
// no record of its own per row, so a million rows cost only what the model holds, and adding
// rows at the end costs the same however long the list is.
// Clicked fires for every left click in the list, on a row or on empty space (which leaves
// no row selected); CurrentRowMoved fires when the keyboard, or a right click that opens the
// list's menu, moves the current row.
class TPacketListView : public QTableView
{
    Q_OBJECT

public:
    explicit TPacketListView(QWidget *parent = nullptr);

    // The selected row, or -1 when none is.
    int SelectedRow() const;

signals:
    void Clicked();
    void CurrentRowMoved();
    // Ctrl+C (or the platform's copy key): the window copies the selected row as a whole.
    void CopyRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // As in a report list: Home and End go to the first and last row, Left and Right scroll.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent *event) override;

private:
    void FitRowHeight();

    bool pressed_ = false;
};
