// SPDX-License-Identifier: MIT
// THexEditor: which cells may become current, the key table with one small function a key,
// mouse selection, row markers and the caret.
#include "hexeditor.h"

#include "platform/exception.h"
#include "platform/keyboard.h"

#include <QPainter>

#include <algorithm>

namespace {

// Shared by every view: cleared while a cell acceptance test runs, so that the moves the
// test makes itself are not tested again in full. All views live on the GUI thread.
bool cellAcceptanceGuard = true;

} // namespace

// Whether Shift, Ctrl and Alt are held exactly as wanted (other modifiers do not count).
bool THexEditor::Exactly(Qt::KeyboardModifiers shift, Qt::KeyboardModifiers wanted)
{
    return (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == wanted;
}

// Which modifier sets a row of the key table accepts: "with Ctrl" whatever else is held,
// "without Ctrl" likewise, and the exact sets.
bool THexEditor::Accepts(Modifiers when, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift & Qt::ControlModifier;
    switch (when) {
    case Modifiers::WithCtrl:
        return ctrl;
    case Modifiers::WithoutCtrl:
        return !ctrl;
    case Modifiers::NoneOrShift:
        return Exactly(shift, Qt::NoModifier) || Exactly(shift, Qt::ShiftModifier);
    case Modifiers::Shift:
        return Exactly(shift, Qt::ShiftModifier);
    case Modifiers::Ctrl:
        return Exactly(shift, Qt::ControlModifier);
    case Modifiers::ShiftCtrl:
        return Exactly(shift, Qt::ShiftModifier | Qt::ControlModifier);
    }
    return false;
}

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
        const QPoint last = PositionToCell(DataSize() - 1, CursorInCharArea());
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
        const QPoint last
            = PositionToCell(LineStart(row) + LineLength(row) - 1, CursorInCharArea());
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
    // Undo, redo and the clipboard, go to and find keys end the key; none types anything
    // afterwards, also right after Alt.
    if (key == 'Z' && Exactly(shift, Qt::ControlModifier)) {
        key = 0;
        altReleased_ = false;
        Undo();
        return;
    }
    if ((key == 'Y' && Exactly(shift, Qt::ControlModifier))
        || (key == 'Z' && Exactly(shift, Qt::ControlModifier | Qt::ShiftModifier))) {
        key = 0;
        altReleased_ = false;
        Redo();
        return;
    }
    if (HandleToolKey(shift, key)) {
        key = 0;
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

// One row of the key table: keys first..last pressed with modifiers that `when` accepts run
// `action` (which gets the key).
struct THexEditor::NavigationKey
{
    int first;
    int last;
    Modifiers when;
    void (THexEditor::*action)(int key);
};

// The navigation keys. Alt changes the meaning of no row (Alt+Left acts as Left); a key
// with modifiers that no row accepts is not handled here.
const THexEditor::NavigationKey THexEditor::NavigationKeys[] = {
    {VK_PRIOR, VK_PRIOR, Modifiers::WithCtrl, &THexEditor::MoveToTopOfPage},
    {VK_PRIOR, VK_PRIOR, Modifiers::WithoutCtrl, &THexEditor::PageUp},
    {VK_NEXT, VK_NEXT, Modifiers::WithCtrl, &THexEditor::MoveToBottomOfPage},
    {VK_NEXT, VK_NEXT, Modifiers::WithoutCtrl, &THexEditor::PageDown},
    {VK_HOME, VK_HOME, Modifiers::WithCtrl, &THexEditor::MoveToFirstByte},
    {VK_HOME, VK_HOME, Modifiers::WithoutCtrl, &THexEditor::MoveToRowStart},
    {VK_END, VK_END, Modifiers::WithCtrl, &THexEditor::MoveToLastByte},
    {VK_END, VK_END, Modifiers::WithoutCtrl, &THexEditor::MoveToRowEnd},
    {VK_LEFT, VK_LEFT, Modifiers::WithoutCtrl, &THexEditor::MoveLeft},
    {VK_RIGHT, VK_RIGHT, Modifiers::WithoutCtrl, &THexEditor::MoveRight},
    {VK_RIGHT, VK_RIGHT, Modifiers::WithCtrl, &THexEditor::MoveToLastColumn},
    {VK_DOWN, VK_DOWN, Modifiers::WithoutCtrl, &THexEditor::MoveDown},
    {VK_UP, VK_UP, Modifiers::WithoutCtrl, &THexEditor::MoveUp},
    {'T', 'T', Modifiers::WithCtrl, &THexEditor::SwitchArea},
    {VK_TAB, VK_TAB, Modifiers::NoneOrShift, &THexEditor::SwitchArea},
    {'0', '9', Modifiers::ShiftCtrl, &THexEditor::SetMarkerOnRow},
    {'0', '9', Modifiers::Ctrl, &THexEditor::GoToMarker},
    {VK_SHIFT, VK_SHIFT, Modifiers::Shift, &THexEditor::StartShiftGesture},
};

// Every key that reaches here first ends the selection when pressed alone outside insert
// mode (in insert mode the cell acceptance does it), whether the table handles it or not.
bool THexEditor::HandleNavigationKey(Qt::KeyboardModifiers shift, int key)
{
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (shift == Qt::NoModifier && key != VK_SHIFT && !InInsertMode())
        ClearSelection(true);
    for (const NavigationKey &entry : NavigationKeys) {
        if (key >= entry.first && key <= entry.last && Accepts(entry.when, shift)) {
            (this->*entry.action)(key);
            return true;
        }
    }
    return false;
}

void THexEditor::MoveTo(QPoint cell)
{
    MoveColRow(cell.x(), cell.y(), true, true);
}

void THexEditor::MoveToTopOfPage(int)
{
    MoveColRow(Col(), TopRow(), true, true);
}

// The view scrolls a page first, then the cursor follows by a page.
void THexEditor::PageUp(int)
{
    const int page = VisibleRowCount() - 1;
    const int row = std::max(0, Row() - page);
    SetTopRow(std::max(0, TopRow() - page));
    MoveColRow(Col(), row, true, true);
}

void THexEditor::MoveToBottomOfPage(int)
{
    MoveColRow(Col(), std::min(RowCount() - 1, TopRow() + VisibleRowCount() - 1), true, true);
}

void THexEditor::PageDown(int)
{
    const int v = VisibleRowCount();
    const int row = std::min(RowCount() - 1, Row() + v - 1);
    SetTopRow(std::min(std::max(0, RowCount() - v), TopRow() + v - 1));
    MoveColRow(Col(), row, true, true);
}

// Home and End stay in the area of the current cell.
void THexEditor::MoveToFirstByte(int)
{
    MoveColRow(CursorInCharArea() ? PartnerColumn(2) : 2, 0, true, true);
}

void THexEditor::MoveToRowStart(int)
{
    MoveColRow(CursorInCharArea() ? PartnerColumn(2) : 2, Row(), true, true);
}

void THexEditor::MoveToLastByte(int)
{
    MoveTo(PositionToCell(DataSize() - 1, CursorInCharArea()));
}

void THexEditor::MoveToRowEnd(int)
{
    const bool charArea = CursorInCharArea();
    MoveTo(PositionToCell(std::min(LineStart(Row() + 1) - 1, DataSize() - 1), charArea));
}

// Left and Right step through the digit columns one by one (whichever nibble each shows) and
// through the characters byte by byte, across rows, never past either end of the data.
void THexEditor::MoveLeft(int)
{
    const int p = CellToPosition(Col(), Row());
    if (inCharArea_)
        MoveTo(PositionToCell(std::max(p - 1, 0), true));
    else if (Col() > PositionToCell(p, false).x())
        MoveColRow(Col() - 1, Row(), true, true);
    else if (p >= 1)
        MoveTo(PositionToCell(p - 1, false) + QPoint(1, 0));
}

void THexEditor::MoveRight(int)
{
    const int p = CellToPosition(Col(), Row());
    if (inCharArea_)
        MoveTo(PositionToCell(std::min(p + 1, DataSize() - 1), true));
    else if (Col() == PositionToCell(p, false).x())
        MoveColRow(Col() + 1, Row(), true, true);
    else if (p + 1 < DataSize())
        MoveTo(PositionToCell(p + 1, false));
}

void THexEditor::MoveToLastColumn(int)
{
    MoveColRow(ColCount() - 1, Row(), true, true);
}

void THexEditor::MoveDown(int)
{
    if (Row() + 1 < RowCount())
        MoveColRow(Col(), Row() + 1, true, true);
}

void THexEditor::MoveUp(int)
{
    if (Row() >= 1)
        MoveColRow(Col(), Row() - 1, true, true);
}

// The same byte in the other area.
void THexEditor::SwitchArea(int)
{
    if (DataSize() > 0)
        SetCol(PartnerColumn(Col(), inCharArea_));
}

void THexEditor::SetMarkerOnRow(int key)
{
    SetMarker(quint8(key - '0'), Row());
}

// A marker whose row the data no longer has is set to row 1, and the cursor stays.
void THexEditor::GoToMarker(int key)
{
    const int digit = key - '0';
    ClearSelection(true);
    const int row = MarkerRow(digit);
    if (row < RowCount())
        MoveColRow(2, row, true, true);
    else
        SetMarker(quint8(digit), 1);
}

// The Shift key starts a gesture, keeping a selection that one under way is still making.
void THexEditor::StartShiftGesture(int)
{
    if (!selecting_)
        ClearSelection(true);
    selecting_ = true;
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
