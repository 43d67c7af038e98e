// SPDX-License-Identifier: MIT
#include "packetlistview.h"

#include "editedrowdelegate.h"

#include "packets/consoleline.h"
#include "packets/packetlistmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

TPacketListView::TPacketListView(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    FitRowHeight();
    setItemDelegate(new TEditedRowDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TPacketListView::ShowListMenu);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TPacketListView::ListScrolled);
}

TPacketListModel *TPacketListView::PacketList() const
{
    return qobject_cast<TPacketListModel *>(model());
}

// Runs again on a font change, as the height is derived from the font: a font 15 pixels high gives
// rows of 19.
void TPacketListView::FitRowHeight()
{
    // One line of the list's font with a little air, as a report list's rows have.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(1);
}

void TPacketListView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitRowHeight();
}

// Home and End go to the first and last row in the current column, where QTableView would move
// within the row; with no rows they give an invalid index.
QModelIndex TPacketListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int column = current.isValid() ? current.column() : 0;
    switch (cursorAction) {
    case MoveHome:
        return rows > 0 ? model()->index(0, column, rootIndex()) : QModelIndex();
    case MoveEnd:
        return rows > 0 ? model()->index(rows - 1, column, rootIndex()) : QModelIndex();
    case MoveLeft:
    case MoveRight:
        // Left and Right scroll sideways, and returning the current index keeps the selection
        // where it is.
        horizontalScrollBar()->triggerAction(cursorAction == MoveLeft
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        return current;
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

int TPacketListView::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row()))
        return current.row();
    // The first row selected: the least top among the ranges, with no list of the rows made.
    int first = -1;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}

// From the selection's ranges, so that a selection of a million rows costs no index per row.
std::vector<int> TPacketListView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TPacketListView::RememberChosenRow()
{
    const int selected = SelectedRow();
    chosenRow_ = selected >= 0 ? PacketList()->RowSerial(selected) : NoRow;
    if (selected >= 0)
        SetFollowPaused(true);
}

void TPacketListView::ForgetChosenRow()
{
    chosenRow_ = NoRow;
}

void TPacketListView::ShowChosenRow()
{
    const int row = chosenRow_ != NoRow ? PacketList()->ViewRowOfSerial(chosenRow_) : -1;
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                 | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TPacketListView::SetFollowing(bool on)
{
    followOn_ = on;
    SetFollowPaused(false);
    if (on)
        scrollToBottom();
}

void TPacketListView::SetFollowPaused(bool paused)
{
    const bool before = FollowPaused();
    followPaused_ = paused;
    if (FollowPaused() != before)
        emit FollowPausedChanged(FollowPaused());
}

// One scroll per batch, to the newest row, while following and not paused.
void TPacketListView::FollowNewRows()
{
    if (!followOn_ || followPaused_)
        return;
    // Marks the scroll as the view's own; ListScrolled, run by the scroll bar's signal inside
    // scrollToBottom, could otherwise treat it as the user's.
    following_ = true;
    scrollToBottom();
    following_ = false;
}

// Scrolled by the user: away from the end pauses following, back to the end resumes it.
void TPacketListView::ListScrolled(int value)
{
    if (following_)
        return;
    SetFollowPaused(value < verticalScrollBar()->maximum());
}

void TPacketListView::CopySelectedRow()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    TConsoleLineFormat format;
    std::string lines;
    for (const int row : rows)
        format.Append(lines, PacketList()->Fields(row));
    lines.pop_back(); // the last line feed
    QApplication::clipboard()->setText(QString::fromStdString(lines));
}

void TPacketListView::CopySelectedBytes()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    QByteArray lines;
    for (const int row : rows) {
        const PacketCopy copy = PacketList()->Packet(row);
        if (copy.Unreadable)
            return; // the status line says why
        if (!lines.isEmpty())
            lines += '\n';
        lines += QByteArray(reinterpret_cast<const char *>(copy.Bytes), qsizetype(copy.Length))
                     .toHex();
    }
    QApplication::clipboard()->setText(QString::fromLatin1(lines));
}

void TPacketListView::ShowListMenu(const QPoint &position)
{
    QMenu menu(this);
    const bool selected = SelectedRow() >= 0;
    QAction *row
        = menu.addAction(QStringLiteral("Copiar fila"), this, &TPacketListView::CopySelectedRow);
    row->setShortcut(QKeySequence::Copy);
    row->setEnabled(selected);
    menu.addAction(QStringLiteral("Copiar bytes (hex)"), this, &TPacketListView::CopySelectedBytes)
        ->setEnabled(selected);
    // What the window adds to the list (addAction), below the list's own entries; those that
    // act on a row learn which one by RowMenuOpening.
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
        emit RowMenuOpening(SelectedRow());
    }
    menu.exec(viewport()->mapToGlobal(position));
}

void TPacketListView::mousePressEvent(QMouseEvent *event)
{
    // Taken before the base class moves the current index; the comparison below needs the old row.
    const QModelIndex before = currentIndex();
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        // The menu acts on the row under the pointer, which is selected and shown like any.
        if (currentIndex().isValid() && currentIndex().row() != before.row())
            emit CurrentRowMoved();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    // A click below the last row selects nothing, as in a classic report list.
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
        // clearSelection leaves the current index in place, and the arrow keys would go on from
        // it, so it is dropped as well.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void TPacketListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // Only a release that follows a left press on this view counts as a click; one below the rows
    // counts too, with nothing selected.
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        emit Clicked();
    }
}

void TPacketListView::keyPressEvent(QKeyEvent *event)
{
    // Handled ahead of the base class, whose own copy takes just the current cell's text.
    if (event->matches(QKeySequence::Copy)) {
        CopySelectedRow();
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after.row() != before.row())
        emit CurrentRowMoved();
}
