// SPDX-License-Identifier: MIT
#include "hexcursormodel.h"

#include "hexeditcontrolprobe.h"

#include "platform/exception.h"
#include "platform/keyboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStringList>

#include <algorithm>

namespace {

constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;

// Bits outside Shift, Ctrl and Alt, such as the keypad flag, are masked off first. The match is
// exact: Ctrl+Shift does not count as Ctrl.
bool Exactly(Qt::KeyboardModifiers shift, Qt::KeyboardModifiers wanted)
{
    return (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == wanted;
}

// Any failure a call raises, as its message.
template<typename Call> QString Raised(Call call)
{
    // Only Exception is turned into text; anything else thrown passes through. An empty result
    // stands for success, so an exception without a message looks like none to the caller.
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

bool HexCursorModel::Input::GestureHeld() const
{
    return IsKeyDown(VK_SHIFT) || IsKeyDown(VK_LBUTTON);
}

HexCursorModel::HexCursorModel()
    : control_(MakeWorkFileName())
{
    control_.SetClient(&input_);
    // -1 marks a marker that was never set; Navigate then uses the cursor's own row in its place.
    markers_.fill(-1);
    control_.CreateEmptyFile(QStringLiteral("Untitled"));
}

// The view's cell of the cursor: rows of BytesPerLine bytes, digits from column 2, the gap
// at 2 × BytesPerLine + 2, characters after it.
QPoint HexCursorModel::CursorCell() const
{
    const THexCursor &c = control_.Cursor();
    const int bpl = control_.BytesPerLine();
    const int k = c.Position % bpl;
    // With 16 bytes per line, position 35 gives k = 3 and row 2: its second digit is in column 2 *
    // 3 + 2 + 1 = 9, its character in column 3 + 32 + 3 = 38.
    return QPoint(c.CharArea ? k + 2 * bpl + 3 : 2 * k + 2 + c.Digit, c.Position / bpl);
}

// What the view asks of the control when the grid's current cell would move to (col, row):
// with no data only (2, 0), where the cursor already is; the gap column refused, or for a
// click its row's last digit; any other cell its byte, digit or character.
void HexCursorModel::SelectCell(int col, int row)
{
    const int bpl = control_.BytesPerLine();
    // The last column is 3 * bpl + 2, so 50 with 16 bytes per line. The arithmetic below expects
    // column 2 or higher, where the digits begin.
    if (col < 0 || row < 0 || col >= 3 * bpl + 3 || row >= control_.RowCount())
        return;
    if (control_.DataSize() < 1)
        return;
    const int gap = 2 * bpl + 2;
    // The gap is refused only on a row with more data after it. With 32 bytes in rows of 16, row 0
    // is refused (16 < 32), while row 1 (32 < 32 fails) goes on below as byte index 16, digit 0.
    if (col == gap && (row + 1) * bpl < control_.DataSize()) {
        std::optional<THexCursor> landing;
        if (IsKeyDown(VK_LBUTTON))
            landing = THexCursor{row * bpl + bpl - 1, false, 1};
        control_.RefuseMove(landing);
        return;
    }
    // The inverse of CursorCell: with 16 bytes per line the gap is 34, so column 38 is character
    // 38 - 34 - 1 = 3, and column 9 is byte 7 / 2 = 3, digit 7 % 2 = 1.
    const bool chars = col > gap;
    control_.MoveToRow(row, chars ? col - gap - 1 : (col - 2) / 2, chars,
                       chars ? 0 : (col - 2) % 2);
}

void HexCursorModel::KeyEvent(bool press,
                              Qt::Key key,
                              Qt::KeyboardModifiers modifiers,
                              const QString &text,
                              const HexViewState &pre)
{
    const QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text);
    const int virtualKey = VirtualKeyOf(&event);
    if (!press) {
        // Releasing Alt sets the flag; releasing another key clears it again.
        control_.SetAltReleased(virtualKey == VK_MENU);
        return;
    }
    // Key-down handling and typing share one guard, so a key that raises types no character.
    const QString raised = Raised([&] {
        KeyDown(virtualKey, ShiftStateOf(&event), pre);
        const int charCode = CharCodeOf(&event);
        if (charCode >= 0)
            control_.Type(charCode);
    });
    // A later key that succeeds leaves an earlier message standing, for Compare to report.
    if (!raised.isEmpty())
        raised_ = raised;
}

// The view's keys: undo and redo, the clipboard's keys, Insert, Backspace and Delete first,
// then the key table with the key as it came in, then the grid's own handling.
void HexCursorModel::KeyDown(int key, Qt::KeyboardModifiers shift, const HexViewState &pre)
{
    // Navigate must see the key as pressed, while GridKey gets the rewritten one. Backspace
    // outside insert mode thus matches nothing in the key table and then moves the grid one column
    // left.
    const int incoming = key;
    const bool ctrl = Exactly(shift, Ctrl);
    if (key == 'Z' && ctrl) {
        control_.SetAltReleased(false);
        control_.Undo();
        return;
    }
    if ((key == 'Y' && ctrl) || (key == 'Z' && Exactly(shift, Ctrl | Shift))) {
        control_.SetAltReleased(false);
        control_.Redo();
        return;
    }
    const bool copy = ctrl && (key == 'C' || key == VK_INSERT);
    const bool paste = (ctrl && key == 'V') || (Exactly(shift, Shift) && key == VK_INSERT);
    const bool prompt = (ctrl && (key == 'G' || key == 'F')) || key == VK_F1 + 2;
    // Copying has no branch of its own, since it changes neither bytes nor cursor; it only clears
    // the Alt flag below.
    if (copy || paste || prompt || (ctrl && key == 'A')) {
        if (paste)
            control_.Paste(QGuiApplication::clipboard()->text());
        else if (ctrl && key == 'A')
            control_.SelectAll();
        else if (prompt)
            known_ = false; // the bar and the search are not followed
        // Reached only when the call above returns: a paste that raises skips this, whereas undo
        // and redo clear the flag beforehand.
        control_.SetAltReleased(false);
        return;
    }
    // Ctrl+Insert and Shift+Insert were taken above as copy and paste, so they never toggle the
    // mode.
    if (key == VK_INSERT) {
        control_.ToggleInsertMode();
        return;
    }
    if (key == VK_BACK) {
        if (control_.InInsertMode()) {
            // Key 0 matches nothing in GridKey, so the grid does not move the cursor after the
            // edit.
            key = 0;
            control_.Backspace();
        } else {
            key = VK_LEFT;
        }
    }
    if (key == VK_DELETE) {
        key = 0;
        control_.Delete(ctrl);
    }
    if (!Navigate(shift, incoming, pre))
        GridKey(key, shift);
}

// The key table; false for a key it leaves to the grid.
bool HexCursorModel::Navigate(Qt::KeyboardModifiers shift, int key, const HexViewState &pre)
{
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // This comes before the table, so it also applies to keys the table then leaves to the grid.
    // Shift itself is excepted, as it starts a selecting gesture.
    if (shift == Qt::NoModifier && key != VK_SHIFT && !control_.InInsertMode())
        control_.ClearSelection(true);
    const bool ctrl = shift & Ctrl;
    const int rows = control_.RowCount();
    const int v = pre.visibleRows;
    const int row = control_.CursorRow();
    switch (key) {
    case VK_PRIOR:
        // A page is one row less than the view shows: with 8 rows in view, row 20 goes to 13 and
        // row 3 stops at 0. Ctrl goes to the top row in view instead.
        control_.MoveToRow(ctrl ? pre.topRow : std::max(0, row - v + 1));
        return true;
    case VK_NEXT:
        control_.MoveToRow(ctrl ? std::min(rows - 1, pre.topRow + v - 1)
                                : std::min(rows - 1, row + v - 1));
        return true;
    case VK_HOME:
        ctrl ? control_.MoveToFirstByte() : control_.MoveToRowStart();
        return true;
    case VK_END:
        ctrl ? control_.MoveToLastByte() : control_.MoveToRowEnd();
        return true;
    case VK_LEFT:
        // With Ctrl the arrow falls to GridKey, which ignores Ctrl and steps one column.
        if (ctrl)
            return false;
        control_.MoveLeft();
        return true;
    case VK_RIGHT:
        ctrl ? control_.MoveToRowLastCharacter() : control_.MoveRight();
        return true;
    case VK_DOWN:
    case VK_UP:
        if (ctrl)
            return false;
        key == VK_DOWN ? control_.MoveDown() : control_.MoveUp();
        return true;
    case 'T':
    case VK_TAB:
        // T needs Ctrl, whatever else is held; Tab switches areas only alone or with Shift.
        // Ctrl+Tab is therefore left to GridKey, which steps through the columns.
        if (key == 'T' ? !ctrl : !Exactly(shift, Qt::NoModifier) && !Exactly(shift, Shift))
            return false;
        control_.SwitchArea();
        return true;
    case VK_SHIFT:
        if (!Exactly(shift, Shift))
            return false;
        control_.StartShiftGesture();
        return true;
    default:
        break;
    }
    // A digit without Ctrl falls through both tests, so KeyEvent can still type it.
    if (key >= '0' && key <= '9') {
        int &marker = markers_[std::size_t(key - '0')];
        if (Exactly(shift, Ctrl | Shift)) {
            marker = row;
            return true;
        }
        if (Exactly(shift, Ctrl)) {
            control_.ClearSelection(true);
            const int r = marker == -1 ? row : marker;
            if (r < rows)
                control_.MoveToRow(r, 0, false, 0);
            else
                marker = 1;
            return true;
        }
    }
    return false;
}

// The grid's own handling: one column or row per arrow (never into the fixed columns), Tab
// through the columns and on to the next row.
void HexCursorModel::GridKey(int key, Qt::KeyboardModifiers shift)
{
    const QPoint at = CursorCell();
    const int col = at.x();
    const int row = at.y();
    const int last = 3 * control_.BytesPerLine() + 2;
    const int rows = control_.RowCount();
    switch (key) {
    case VK_LEFT:
        if (col > 2)
            SelectCell(col - 1, row);
        break;
    case VK_RIGHT:
        if (col < last)
            SelectCell(col + 1, row);
        break;
    case VK_UP:
        if (row > 0)
            SelectCell(col, row - 1);
        break;
    case VK_DOWN:
        if (row < rows - 1)
            SelectCell(col, row + 1);
        break;
    case VK_TAB:
        // With 16 bytes per line, Tab in column 50 of row 0 goes to (2, 1), and Shift+Tab there
        // goes back to (50, 0). At either end of the grid nothing moves.
        if (!(shift & Shift)) {
            if (col < last)
                SelectCell(col + 1, row);
            else if (row < rows - 1)
                SelectCell(2, row + 1);
        } else {
            if (col > 2)
                SelectCell(col - 1, row);
            else if (row > 0)
                SelectCell(last, row - 1);
        }
        break;
    default:
        break;
    }
}

// A press on a scrolling cell moves there first; a left click then starts a gesture afresh.
void HexCursorModel::Press(QPoint cell)
{
    // A press on the fixed columns moves nothing and makes Track ignore the drag that follows, yet
    // the gesture below still starts.
    tracking_ = cell.x() >= 2 && cell.y() >= 0;
    if (tracking_)
        SelectCell(cell.x(), cell.y());
    control_.StartMouseGesture(false);
}

void HexCursorModel::DoubleClick()
{
    // No cell is passed: the press that begins a double click has already moved the cursor.
    control_.StartMouseGesture(true);
}

void HexCursorModel::Track(std::optional<QPoint> cell)
{
    if (!tracking_ || !known_)
        return;
    // Without a cell the drag's target cannot be worked out, so the model stops following rather
    // than guess.
    if (!cell) {
        known_ = false;
        return;
    }
    // Movement inside the current cell must not reach the control as another move.
    if (*cell != CursorCell())
        SelectCell(cell->x(), cell->y());
}

std::optional<QString> HexCursorModel::Call(const HexModelOperation &op)
{
    return CallOn(control_, op);
}

void HexCursorModel::Follow(const HexViewState &post)
{
    // Takes over the view's cursor and selection directly, without the control's moves. Bytes,
    // journal, markers and known_ stay as they are.
    HexEditControlProbe(control_).SetCursorAndSelection(
        THexCursor{post.position, post.charArea, post.digit}, post.anchor, post.first, post.last,
        post.selecting);
}

QString HexCursorModel::Compare(const HexViewState &post) const
{
    // The view's own state (scrolling, the rows in view, the groups) as the view has it.
    HexViewState expected = post;
    // Each field overwritten from here on is really compared; those left as copied from post agree
    // by construction.
    const THexCursor &c = control_.Cursor();
    const QPoint cell = CursorCell();
    expected.col = cell.x();
    expected.row = cell.y();
    expected.position = c.Position;
    expected.charArea = c.CharArea;
    // A character has no digit, so whatever the control still holds there must not count as a
    // difference.
    expected.digit = c.CharArea ? 0 : c.Digit;
    expected.anchor = control_.SelAnchor();
    expected.first = control_.SelFirst();
    expected.last = control_.SelLast();
    expected.selecting = control_.Selecting();
    expected.insertMode = control_.InInsertMode();
    expected.insertToggle = control_.InsertToggle();
    expected.allowInsertMode = control_.AllowInsertMode();
    expected.noSizeChange = control_.NoSizeChange();
    expected.swapNibbles = control_.SwapNibbles();
    expected.altReleased = control_.AltReleased();
    expected.modified = control_.Document().Modified();
    expected.size = control_.DataSize();
    expected.bytesPerLine = control_.BytesPerLine();
    expected.rowCount = control_.RowCount();
    expected.markers = markers_;
    expected.undoCount = control_.Document().UndoCount();
    expected.journal = control_.Document().Journal().Data();
    expected.bytes = control_.Document().Read(0, control_.DataSize());
    QString d = post.Differences(expected);
    // A raised message makes the result non-empty even when both states agree; the separator
    // appears only after other differences.
    if (!raised_.isEmpty())
        d += QStringLiteral("%1a key raised \"%2\"")
                 .arg(d.isEmpty() ? QString() : QStringLiteral(", "), raised_);
    return d;
}
