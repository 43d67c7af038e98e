// SPDX-License-Identifier: MIT
// THexEditor: which cells may become current, the key table, mouse selection, row markers
// and the caret.
#include "hexeditor.h"

#include "platform/exception.h"
#include "platform/keyboard.h"

#include <QPainter>

#include <algorithm>

namespace {

// Shared by every view: cleared while a cell acceptance test runs, so that the moves the
// test makes itself are not tested again in full. All views live on the GUI thread.
bool cellAcceptanceGuard = true;

bool Exactly(Qt::KeyboardModifiers shift, Qt::KeyboardModifiers wanted)
{
    return (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == wanted;
}

} // namespace

bool THexEditor::SelectCell(int col, int row)
{
    if (DataSize() < 1)
        return col == 2 && row == 0;
    if (!AcceptCell(col, row))
        return false;
    // The frame on the cursor's byte in the other area moves with the cursor.
    InvalidateCell(PartnerColumn(Col()), Row());
    InvalidateCell(PartnerColumn(col), row);
    if (selecting_)
        ExtendSelection(Col(), Row(), col, row);
    else
        ClearSelection(true);
    const QRect rect = CellRect(col, row);
    SetCaretPos(rect.left(), rect.top());
    return true;
}

// A move onto a cell past the last byte lands on the last byte, in the area of the cell the
// cursor left; a keyboard move onto the gap column is refused, a click on it lands on the
// row's last digit column. With rows of their own lengths, a cell past its row's end stands
// for no byte of that row (its position is a byte of a later row) and is refused the same
// way: the move lands on the row's last byte.
bool THexEditor::AcceptCell(int col, int row)
{
    bool result = true;
    if (!cellAcceptanceGuard)
        return result;
    cellAcceptanceGuard = false;
    struct Restore
    {
        ~Restore() { cellAcceptanceGuard = true; }
    } restore;

    if (!IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_LBUTTON))
        ClearSelection(true);
    const int position = CellToPosition(col, row);
    if (position >= DataSize()) {
        CellToPosition(Col(), Row());
        const QPoint last = PositionToCell(DataSize() - 1, inCharArea_);
        MoveColRow(last.x(), last.y(), true, true);
        result = false;
    } else if (col == mapping_.GapColumn()) {
        result = false;
        if (IsKeyDown(VK_LBUTTON)) {
            int lastDigit = std::max(2, col - 1);
            if (mapping_.UseLineLengths)
                lastDigit = std::min(lastDigit, 2 * LineLength(row) + 1);
            MoveColRow(lastDigit, row, true, true);
        }
    } else if (mapping_.UseLineLengths && mapping_.IsBeyondLineEnd(col, row)) {
        CellToPosition(Col(), Row());
        const QPoint last = PositionToCell(LineStart(row) + LineLength(row) - 1, inCharArea_);
        MoveColRow(last.x(), last.y(), true, true);
        result = false;
    }
    return result;
}

// Editing keys first, then the navigation table with the key as it came in, then the
// grid's own handling of whatever the table leaves alone.
void THexEditor::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    const int incoming = key;
    if (key == 'Z' && Exactly(shift, Qt::ControlModifier)) {
        key = 0;
        Undo();
        return;
    }
    if (key == VK_INSERT) {
        key = 0;
        ToggleInsertMode();
        return;
    }
    if (key == VK_BACK) {
        if (InInsertMode()) {
            key = 0;
            if (SelLength() > 0)
                DeleteSelection();
            DeleteAtCaret(true);
        } else {
            key = VK_LEFT;
        }
    }
    if (key == VK_DELETE) {
        key = 0;
        if (Exactly(shift, Qt::ControlModifier) || (SelLength() > 0 && InInsertMode()))
            DeleteSelection();
        else if (InInsertMode())
            DeleteAtCaret(false);
    }
    if (HandleNavigationKey(shift, incoming))
        key = 0;
    else
        TCustomGrid::KeyDown(key, shift);
}

bool THexEditor::HandleNavigationKey(Qt::KeyboardModifiers shift, int key)
{
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (shift == Qt::NoModifier && key != VK_SHIFT && !InInsertMode())
        ClearSelection(true);

    const bool ctrl = shift & Qt::ControlModifier;
    const int p = CellToPosition(Col(), Row());
    const bool charArea = inCharArea_;
    const int v = VisibleRowCount();
    auto move = [this](int col, int row) {
        MoveColRow(col, row, true, true);
    };
    auto moveTo = [&](QPoint cell) {
        move(cell.x(), cell.y());
    };
    const int firstDigit = PositionToCell(p, false).x();

    switch (key) {
    case VK_PRIOR:
        if (ctrl) {
            move(Col(), TopRow());
        } else {
            const int r = std::max(0, Row() - v + 1);
            SetTopRow(std::max(0, TopRow() - v + 1));
            move(Col(), r);
        }
        return true;
    case VK_NEXT:
        if (ctrl) {
            move(Col(), std::min(RowCount() - 1, TopRow() + v - 1));
        } else {
            const int r = std::min(RowCount() - 1, Row() + v - 1);
            SetTopRow(std::min(std::max(0, RowCount() - v), TopRow() + v - 1));
            move(Col(), r);
        }
        return true;
    case VK_HOME:
        move(charArea ? PartnerColumn(2) : 2, ctrl ? 0 : Row());
        return true;
    case VK_END: {
        int q = DataSize() - 1;
        if (!ctrl)
            q = std::min(LineStart(Row() + 1) - 1, q);
        moveTo(PositionToCell(q, charArea));
        return true;
    }
    case VK_LEFT:
        if (ctrl)
            return false;
        if (charArea)
            moveTo(PositionToCell(std::max(p - 1, 0), true));
        else if (Col() > firstDigit)
            move(Col() - 1, Row());
        else if (p >= 1)
            moveTo(PositionToCell(p - 1, false) + QPoint(1, 0));
        return true;
    case VK_RIGHT:
        if (ctrl)
            move(ColCount() - 1, Row());
        else if (charArea)
            moveTo(PositionToCell(std::min(p + 1, DataSize() - 1), true));
        else if (Col() == firstDigit)
            move(Col() + 1, Row());
        else if (p + 1 < DataSize())
            moveTo(PositionToCell(p + 1, false));
        return true;
    case VK_DOWN:
        if (ctrl)
            return false;
        if (Row() + 1 < RowCount())
            move(Col(), Row() + 1);
        return true;
    case VK_UP:
        if (ctrl)
            return false;
        if (Row() >= 1)
            move(Col(), Row() - 1);
        return true;
    case 'T':
        if (!ctrl)
            return false;
        if (DataSize() > 0)
            SetCol(PartnerColumn(Col(), inCharArea_));
        return true;
    case VK_TAB:
        if (!Exactly(shift, Qt::NoModifier) && !Exactly(shift, Qt::ShiftModifier))
            return false;
        if (DataSize() > 0)
            SetCol(PartnerColumn(Col(), inCharArea_));
        return true;
    case VK_SHIFT:
        if (!Exactly(shift, Qt::ShiftModifier))
            return false;
        if (!selecting_)
            ClearSelection(true);
        selecting_ = true;
        return true;
    default:
        break;
    }
    if (key >= '0' && key <= '9') {
        const int digit = key - '0';
        if (Exactly(shift, Qt::ShiftModifier | Qt::ControlModifier)) {
            SetMarker(quint8(digit), Row());
            return true;
        }
        if (Exactly(shift, Qt::ControlModifier)) {
            ClearSelection(true);
            const int r = MarkerRow(digit);
            if (r < RowCount())
                move(2, r);
            else
                SetMarker(quint8(digit), 1);
            return true;
        }
    }
    return false;
}

// A left click starts a selection gesture afresh at the clicked cell; a double click leaves
// no selection and no gesture.
void THexEditor::MouseDown(
    Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, bool doubleClick)
{
    TCustomGrid::MouseDown(button, shift, x, y, doubleClick);
    if (button != Qt::LeftButton)
        return;
    ClearSelection(true);
    if (!doubleClick)
        selecting_ = true;
}

void THexEditor::SetMarker(quint8 index, int row)
{
    if (index > 9)
        throw Exception(QStringLiteral("SetMarker : Invalid marker index"));
    if (markers_[index] == row)
        return;
    markers_[index] = row;
    InvalidateGrid();
}

int THexEditor::MarkerRow(int index) const
{
    const int row = markers_.at(std::size_t(index));
    return row == -1 ? Row() : row;
}

void THexEditor::SetCaretStyle(TCaretStyle value)
{
    if (value == caretStyle_)
        return;
    caretStyle_ = value;
    if (Focused()) {
        BuildCaret();
        SetCaretPos(-50, -50);
        Caret().Show();
        InvalidateGrid();
    }
}

void THexEditor::SetAutoCaretMode(bool value)
{
    autoCaretMode_ = value;
    if (value)
        SetCaretStyle(InInsertMode() ? csLeftLine : csFull);
}

// The caret's bitmap: black where the screen stays as it is, the inverted frame colour
// where the shape shows (exclusive-or turns it into the frame colour over white).
void THexEditor::BuildCaret()
{
    Caret().Destroy();
    const int width = std::max(charWidth_, 1);
    const int height = std::max(rowHeight_ - 2, 1);
    caretBitmap_ = QImage(width, height, QImage::Format_RGB32);
    caretBitmap_.fill(Qt::black);
    const QColor frame = ColorToRGB(colors_->CursorFrame(), palette());
    const QColor shape(255 - frame.red(), 255 - frame.green(), 255 - frame.blue());
    QRect area;
    switch (caretStyle_) {
    case csFull:
        area = QRect(0, 0, width, height);
        break;
    case csLeftLine:
        area = QRect(0, 0, std::min(2, width), height);
        break;
    case csBottomLine:
        area = QRect(0, std::max(height - 2, 0), width, std::min(2, height));
        break;
    }
    QPainter painter(&caretBitmap_);
    painter.fillRect(area, shape);
    painter.end();
    Caret().Create(caretBitmap_);
}

void THexEditor::SetCaretPos(int x, int y)
{
    Caret().SetPos(QPoint(x, y));
}

void THexEditor::FocusGained()
{
    BuildCaret();
    SetCaretPos(-50, -50);
    Caret().Show();
    InvalidateGrid();
}

void THexEditor::FocusLost()
{
    Caret().Hide();
    Caret().Destroy();
    selecting_ = false;
    InvalidateGrid();
}
