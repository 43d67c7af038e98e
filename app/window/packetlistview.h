// SPDX-License-Identifier: MIT
#pragma once

#include <QTableView>

#include <cstdint>
#include <vector>

class TPacketListModel;

// The packet list as the user works it: a report of whole rows under a header of columns, as
// many rows selected as the user picks (Shift and Ctrl with a click, Shift with the arrows), no
// grid and no row numbers. A table view rather than a tree: it keeps
// no record of its own per row, so a million rows cost only what the model holds, and adding
// rows at the end costs the same however long the list is.
// Clicked fires for every left click in the list, on a row or on empty space (which leaves
// no row selected); CurrentRowMoved fires when the keyboard, or a right click that opens the
// list's menu, moves the current row.
//
// The view also keeps what the user did with the rows: the row last chosen, chosen again when a
// display filter shows it; following the newest row; copies of the selected rows (Ctrl+C, and
// the list's menu). A row whose bytes the user edited is drawn in the hex view's colours of
// changed bytes (TEditedRowDelegate).
class TPacketListView : public QTableView
{
    Q_OBJECT

public:
    explicit TPacketListView(QWidget *parent = nullptr);

    // The packet list shown (the model set with setModel).
    TPacketListModel *PacketList() const;

    // The row the hex view shows: the current row when it is selected, else the first row
    // selected; -1 when none is.
    int SelectedRow() const;
    // Every selected row, in the order the list shows them.
    std::vector<int> SelectedRows() const;

    // The row the user chose: by its serial, it is chosen again whenever the display filter
    // shows it (ShowChosenRow), and a chosen row pauses following.
    void RememberChosenRow();
    void ForgetChosenRow();
    // After the display filter changed: selects the chosen row, when shown, in the middle.
    void ShowChosenRow();

    // Following: while on and not paused, each batch of new rows scrolls to the newest. Turning
    // it on resumes it and scrolls there; scrolling away from the end pauses it, and scrolling
    // back to the end resumes it.
    void SetFollowing(bool on);
    void FollowNewRows();
    void ResumeFollowing() { SetFollowPaused(false); }
    // Following is on and paused by the user's choice of a row or scrolling away.
    bool FollowPaused() const { return followOn_ && followPaused_; }

    // The selected rows as the console mode's lines (tab-separated), and their bytes in hex,
    // one line a row.
    void CopySelectedRow();
    void CopySelectedBytes();

signals:
    void Clicked();
    void CurrentRowMoved();
    // FollowPaused() changed.
    void FollowPausedChanged(bool paused);
    // The rows' menu opens for the row (as the view shows it; -1 for none): the entries the
    // window added (addAction) that act on a row enable themselves for it.
    void RowMenuOpening(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // As in a report list: Home and End go to the first and last row, Left and Right scroll.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr std::uint64_t NoRow = UINT64_MAX;

    void FitRowHeight();
    void ShowListMenu(const QPoint &position);
    void ListScrolled(int value);
    void SetFollowPaused(bool paused);

    bool pressed_ = false;
    // The chosen row's serial (see TPacketListModel::RowSerial); none while none is chosen.
    std::uint64_t chosenRow_ = NoRow;
    bool followOn_ = false;
    bool followPaused_ = false;
    bool following_ = false; // the view itself scrolls to the newest row
};
