// SPDX-License-Identifier: MIT
// THexEditor: the key table with one small call on the control a key, mouse gestures, row
// markers and the caret.
#include "hexeditor_p.h"

#include "platform/exception.h"
#include "platform/keyboard.h"

#include <QPainter>

#include <algorithm>

// Whether Shift, Ctrl and Alt are held exactly as wanted (other modifiers do not count).
bool THexEditor::Private::Exactly(Qt::KeyboardModifiers shift, Qt::KeyboardModifiers wanted)
{
    return (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == wanted;
}

// Which modifier sets a row of the key table accepts: "with Ctrl" whatever else is held,
// "without Ctrl" likewise, and the exact sets.
bool THexEditor::Private::Accepts(Modifiers when, Qt::KeyboardModifiers shift)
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

// Editing keys first, then the navigation table with the key as it came in, then the
// grid's own handling of whatever the table leaves alone.
void THexEditor::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    const int incoming = key;
    THexEditControl &control = d_->control;
    const bool ctrl = Private::Exactly(shift, Qt::ControlModifier);
    // Undo, redo and the clipboard, go to and find keys end the key; none types anything
    // afterwards, also right after Alt.
    if (key == 'Z' && ctrl) {
        key = 0;
        control.SetAltReleased(false);
        control.Undo();
        return;
    }
    if ((key == 'Y' && ctrl)
        || (key == 'Z' && Private::Exactly(shift, Qt::ControlModifier | Qt::ShiftModifier))) {
        key = 0;
        control.SetAltReleased(false);
        control.Redo();
        return;
    }
    if (d_->HandleToolKey(shift, key)) {
        key = 0;
        return;
    }
    if (key == VK_INSERT) {
        key = 0;
        control.ToggleInsertMode();
        return;
    }
    // Backspace outside insert mode is a Left for the grid.
    if (key == VK_BACK) {
        if (control.InInsertMode()) {
            key = 0;
            control.Backspace();
        } else {
            key = VK_LEFT;
        }
    }
    if (key == VK_DELETE) {
        key = 0;
        control.Delete(ctrl);
    }
    if (d_->HandleNavigationKey(shift, incoming))
        key = 0;
    else
        TCustomGrid::KeyDown(key, shift);
}

// One row of the key table: keys first..last pressed with modifiers that `when` accepts make
// one call on the control, or on the view for what needs its page or its markers (which gets
// the key).
struct THexEditor::Private::NavigationKey
{
    int first;
    int last;
    Modifiers when;
    void (THexEditControl::*move)();
    void (Private::*action)(int key);
};

// The navigation keys. Alt changes the meaning of no row (Alt+Left acts as Left); a key with
// modifiers that no row accepts is not handled here.
const THexEditor::Private::NavigationKey THexEditor::Private::NavigationKeys[] = {
    {VK_PRIOR, VK_PRIOR, Modifiers::WithCtrl, nullptr, &Private::MoveToTopOfPage},
    {VK_PRIOR, VK_PRIOR, Modifiers::WithoutCtrl, nullptr, &Private::PageUp},
    {VK_NEXT, VK_NEXT, Modifiers::WithCtrl, nullptr, &Private::MoveToBottomOfPage},
    {VK_NEXT, VK_NEXT, Modifiers::WithoutCtrl, nullptr, &Private::PageDown},
    {VK_HOME, VK_HOME, Modifiers::WithCtrl, &THexEditControl::MoveToFirstByte, nullptr},
    {VK_HOME, VK_HOME, Modifiers::WithoutCtrl, &THexEditControl::MoveToRowStart, nullptr},
    {VK_END, VK_END, Modifiers::WithCtrl, &THexEditControl::MoveToLastByte, nullptr},
    {VK_END, VK_END, Modifiers::WithoutCtrl, &THexEditControl::MoveToRowEnd, nullptr},
    {VK_LEFT, VK_LEFT, Modifiers::WithoutCtrl, &THexEditControl::MoveLeft, nullptr},
    {VK_RIGHT, VK_RIGHT, Modifiers::WithoutCtrl, &THexEditControl::MoveRight, nullptr},
    {VK_RIGHT, VK_RIGHT, Modifiers::WithCtrl, &THexEditControl::MoveToRowLastCharacter, nullptr},
    {VK_DOWN, VK_DOWN, Modifiers::WithoutCtrl, &THexEditControl::MoveDown, nullptr},
    {VK_UP, VK_UP, Modifiers::WithoutCtrl, &THexEditControl::MoveUp, nullptr},
    {'T', 'T', Modifiers::WithCtrl, &THexEditControl::SwitchArea, nullptr},
    {VK_TAB, VK_TAB, Modifiers::NoneOrShift, &THexEditControl::SwitchArea, nullptr},
    {'0', '9', Modifiers::ShiftCtrl, nullptr, &Private::SetMarkerOnRow},
    {'0', '9', Modifiers::Ctrl, nullptr, &Private::GoToMarker},
    {VK_SHIFT, VK_SHIFT, Modifiers::Shift, &THexEditControl::StartShiftGesture, nullptr},
};

// Every key that reaches here first ends the selection when pressed alone outside insert
// mode (in insert mode the move's acceptance does it), whether the table handles it or not.
bool THexEditor::Private::HandleNavigationKey(Qt::KeyboardModifiers shift, int key)
{
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (shift == Qt::NoModifier && key != VK_SHIFT && !control.InInsertMode())
        control.ClearSelection(true);
    for (const NavigationKey &entry : NavigationKeys) {
        if (key >= entry.first && key <= entry.last && Accepts(entry.when, shift)) {
            if (entry.move)
                (control.*entry.move)();
            else
                (this->*entry.action)(key);
            return true;
        }
    }
    return false;
}

void THexEditor::Private::MoveToTopOfPage(int)
{
    control.MoveToRow(q->TopRow());
}

// The view scrolls a page first, then the cursor follows by a page.
void THexEditor::Private::PageUp(int)
{
    const int page = q->VisibleRowCount() - 1;
    const int row = std::max(0, control.CursorRow() - page);
    q->SetTopRow(std::max(0, q->TopRow() - page));
    control.MoveToRow(row);
}

void THexEditor::Private::MoveToBottomOfPage(int)
{
    control.MoveToRow(std::min(q->RowCount() - 1, q->TopRow() + q->VisibleRowCount() - 1));
}

void THexEditor::Private::PageDown(int)
{
    const int v = q->VisibleRowCount();
    const int row = std::min(q->RowCount() - 1, control.CursorRow() + v - 1);
    q->SetTopRow(std::min(std::max(0, q->RowCount() - v), q->TopRow() + v - 1));
    control.MoveToRow(row);
}

void THexEditor::Private::SetMarkerOnRow(int key)
{
    q->SetMarker(quint8(key - '0'), control.CursorRow());
}

// A marker whose row the data no longer has is set to row 1, and the cursor stays.
void THexEditor::Private::GoToMarker(int key)
{
    const int digit = key - '0';
    control.ClearSelection(true);
    const int row = MarkerRow(digit);
    if (row < q->RowCount())
        control.MoveToRow(row, 0, false, 0);
    else
        q->SetMarker(quint8(digit), 1);
}

// A left click starts a selection gesture afresh at the clicked cell; a double click leaves
// no selection and no gesture.
void THexEditor::MouseDown(
    Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, bool doubleClick)
{
    TCustomGrid::MouseDown(button, shift, x, y, doubleClick);
    if (button != Qt::LeftButton)
        return;
    d_->control.StartMouseGesture(doubleClick);
}

void THexEditor::SetMarker(quint8 index, int row)
{
    if (index > 9)
        throw Exception(QStringLiteral("SetMarker : Invalid marker index"));
    if (d_->markers[index] == row)
        return;
    d_->markers[index] = row;
    InvalidateGrid();
}

int THexEditor::Marker(int index) const
{
    return d_->markers.at(std::size_t(index));
}

int THexEditor::Private::MarkerRow(int index) const
{
    const int row = markers.at(std::size_t(index));
    return row == -1 ? control.CursorRow() : row;
}

TCaretStyle THexEditor::CaretStyle() const
{
    return d_->caretStyle;
}

void THexEditor::SetCaretStyle(TCaretStyle value)
{
    if (value == d_->caretStyle)
        return;
    d_->caretStyle = value;
    if (Focused()) {
        d_->BuildCaret();
        d_->SetCaretPos(-50, -50);
        Caret().Show();
        InvalidateGrid();
    }
}

bool THexEditor::AutoCaretMode() const
{
    return d_->autoCaretMode;
}

void THexEditor::SetAutoCaretMode(bool value)
{
    d_->autoCaretMode = value;
    if (value)
        SetCaretStyle(InInsertMode() ? csLeftLine : csFull);
}

// The caret's bitmap: black where the screen stays as it is, the inverted frame colour
// where the shape shows (exclusive-or turns it into the frame colour over white).
void THexEditor::Private::BuildCaret()
{
    q->Caret().Destroy();
    const int width = std::max(charWidth, 1);
    const int height = std::max(rowHeight - 2, 1);
    caretBitmap = QImage(width, height, QImage::Format_RGB32);
    caretBitmap.fill(Qt::black);
    const QColor frame = ColorToRGB(colors->CursorFrame(), q->palette());
    const QColor shape(255 - frame.red(), 255 - frame.green(), 255 - frame.blue());
    QRect area;
    switch (caretStyle) {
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
    QPainter painter(&caretBitmap);
    painter.fillRect(area, shape);
    painter.end();
    q->Caret().Create(caretBitmap);
}

void THexEditor::Private::SetCaretPos(int x, int y)
{
    q->Caret().SetPos(QPoint(x, y));
}

void THexEditor::FocusGained()
{
    d_->BuildCaret();
    d_->SetCaretPos(-50, -50);
    Caret().Show();
    InvalidateGrid();
}

void THexEditor::FocusLost()
{
    Caret().Hide();
    Caret().Destroy();
    d_->control.EndGesture();
    InvalidateGrid();
}
