// SPDX-License-Identifier: MIT
#include "hexoperationgenerator.h"

#include "platform/keyboard.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <climits>

namespace {

using Op = HexModelOperation;

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;

// Around which size each profile keeps its data.
constexpr int SmallMost = 3000;
constexpr int LargeLeast = 62000;
constexpr int LargeMost = 80000;

// The character code the view's handler receives for the key, as the grid works it out.
int CharCode(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    return CharCodeOf(&event);
}

} // namespace

HexModelOperation KeyOperation(Qt::Key key, Qt::KeyboardModifiers modifiers, QString text)
{
    Op op;
    op.kind = Op::Key;
    op.key = key;
    op.modifiers = modifiers;
    if (text.isNull()) {
        // As QTest spells a key it is given without text.
        const char ascii = QTest::keyToAscii(key);
        if (ascii)
            text = QString(QChar::fromLatin1(ascii));
    }
    op.text = text;
    op.charCode = CharCode(key, modifiers, text);
    return op;
}

HexOperationGenerator::HexOperationGenerator(quint32 seed, Profile profile, THexEditor &view)
    : rng_(seed)
    , profile_(profile)
    , view_(view)
{
    // The first bytes arrive as a host puts them in; insert mode is allowed in most runs.
    Op load;
    load.kind = Op::InsertBuffer;
    if (profile == Large) {
        load.buffer = QByteArray(65536 + int(rng_.bounded(8000)) - 2000, '\0');
    } else {
        load.buffer = QByteArray(Pick({0, 1, 5, 16, 17, 100, 500, 2000}), '\0');
    }
    for (char &b : load.buffer)
        b = char(rng_.bounded(256));
    plan_.push_back(load);
    if (Chance(70)) {
        Op allow;
        allow.kind = Op::SetAllowInsertMode;
        allow.flag = true;
        plan_.push_back(allow);
    }
}

int HexOperationGenerator::Pick(std::initializer_list<int> values)
{
    return *(values.begin() + rng_.bounded(int(values.size())));
}

HexModelOperation HexOperationGenerator::Next(const HexViewState &state)
{
    if (plan_.empty())
        Plan(state);
    Op op;
    if (!plan_.empty()) {
        op = plan_.front();
        plan_.pop_front();
    } else {
        op = Choose(state);
    }
    // After Alt was released a control character would be typed as an OEM one on top of
    // what its key does; a Ctrl press and release clears the flag first.
    if (op.kind == Op::Key && state.altReleased && op.charCode >= 0 && op.charCode < 32) {
        plan_.push_front(op);
        return KeyOperation(Qt::Key_Control);
    }
    return op;
}

// Plans a few steps that take the size back towards the profile's range: a selected run
// deleted when the data grew too long, a large append when it shrank below the window. Now
// and then a streak of undos instead, which may take the journal back to its first edit.
void HexOperationGenerator::Plan(const HexViewState &state)
{
    if (rng_.bounded(300) == 0) {
        for (int n = 5 + int(rng_.bounded(40)); n > 0; --n) {
            if (Chance(50)) {
                plan_.push_back(KeyOperation(Qt::Key_Z, Ctrl));
            } else {
                Op undo;
                undo.kind = Op::Undo;
                plan_.push_back(undo);
            }
        }
        return;
    }
    const int size = state.size;
    const bool tooLong = profile_ == Small ? size > SmallMost : size > LargeMost;
    const bool tooShort = profile_ == Large && size < LargeLeast;
    // Now and then all bytes go, for the states of empty data.
    const bool emptyAll = profile_ == Small && size > 0 && rng_.bounded(800) == 0;
    if (!(tooLong && Chance(30)) && !(tooShort && Chance(30)) && !emptyAll)
        return;
    if (state.noSizeChange) {
        Op off;
        off.kind = Op::SetNoSizeChange;
        off.flag = false;
        plan_.push_back(off);
    }
    if (tooShort) {
        Op append;
        append.kind = Op::AppendBuffer;
        append.buffer = QByteArray(4096 + int(rng_.bounded(8192)), '\0');
        for (char &b : append.buffer)
            b = char(rng_.bounded(256));
        plan_.push_back(append);
        return;
    }
    Op start;
    start.kind = Op::SetSelStart;
    Op end;
    end.kind = Op::SetSelEnd;
    if (emptyAll) {
        start.value = 0;
        end.value = size - 1;
    } else {
        start.value = int(rng_.bounded(size));
        end.value = int(rng_.bounded(size));
    }
    Op remove;
    remove.kind = Op::DeleteSelection;
    plan_.insert(plan_.end(), {start, end, remove});
    if (emptyAll) {
        // In insert mode the selection stops before the last byte.
        Op rest;
        rest.kind = Op::DeleteAtCaret;
        plan_.push_back(rest);
    }
}

HexModelOperation HexOperationGenerator::Choose(const HexViewState &state)
{
    const int roll = int(rng_.bounded(100));
    if (roll < 26)
        return NavigationKey(state);
    if (roll < 48)
        return TypingKey();
    if (roll < 54)
        return EditingKey();
    if (roll < 64)
        return MouseGesture(state);
    if (roll < 70)
        return SelectionWrite(state);
    if (roll < 83)
        return Edit(state);
    if (roll < 91)
        return Setting();
    Op op;
    if (roll < 94) {
        op.kind = Op::Undo;
    } else if (roll < 98) {
        op.kind = Op::Repaint;
    } else {
        op.kind = Op::Scroll;
        op.value = int(rng_.bounded(view_.verticalScrollBar()->maximum() + 1));
    }
    return op;
}

HexModelOperation HexOperationGenerator::NavigationKey(const HexViewState &)
{
    static const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    static const Qt::Key jumps[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    const int roll = int(rng_.bounded(100));
    if (roll < 32)
        return KeyOperation(arrows[rng_.bounded(4)]);
    if (roll < 50)
        return KeyOperation(arrows[rng_.bounded(4)], Shift);
    if (roll < 62)
        return KeyOperation(jumps[rng_.bounded(4)], Chance(50) ? Ctrl : None);
    if (roll < 65)
        return KeyOperation(jumps[rng_.bounded(4)], Shift);
    if (roll < 69)
        return KeyOperation(Qt::Key_Right, Ctrl);
    if (roll < 73)
        return KeyOperation(Qt::Key_T, Ctrl);
    if (roll < 78)
        return Chance(50) ? KeyOperation(Qt::Key_Tab) : KeyOperation(Qt::Key_Backtab, Shift);
    if (roll < 84)
        return KeyOperation(Qt::Key_Shift);
    if (roll < 92) {
        const Qt::Key digit = Qt::Key(Qt::Key_0 + int(rng_.bounded(10)));
        return KeyOperation(digit, Chance(40) ? Ctrl | Shift : Ctrl);
    }
    if (roll < 96) {
        // Keys the view leaves to the grid's own handling.
        static const Qt::Key grid[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab};
        return KeyOperation(grid[rng_.bounded(4)], Ctrl);
    }
    // Alt changes the meaning of no key; its release sets the flag for the next character.
    return KeyOperation(arrows[rng_.bounded(4)], Alt);
}

HexModelOperation HexOperationGenerator::TypingKey()
{
    static const char hex[] = "0123456789abcdef";
    static const char letters[] = "ghijklmnopqrstuvwxyz";
    static const char symbols[] = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    const int roll = int(rng_.bounded(100));
    if (roll < 45) {
        const char c = hex[rng_.bounded(16)];
        return KeyOperation(QTest::asciiToKey(c), None, QString(QChar::fromLatin1(c)));
    }
    if (roll < 55) {
        // Upper-case digits, typed with Shift held.
        const char c = char('A' + rng_.bounded(6));
        return KeyOperation(QTest::asciiToKey(c), Shift, QString(QChar::fromLatin1(c)));
    }
    if (roll < 72) {
        const char c = letters[rng_.bounded(int(sizeof letters) - 1)];
        if (Chance(30))
            return KeyOperation(QTest::asciiToKey(c), Shift,
                                QString(QChar::fromLatin1(c).toUpper()));
        return KeyOperation(QTest::asciiToKey(c), None, QString(QChar::fromLatin1(c)));
    }
    if (roll < 88) {
        const char c = symbols[rng_.bounded(int(sizeof symbols) - 1)];
        return KeyOperation(QTest::asciiToKey(c), Chance(50) ? Shift : None,
                            QString(QChar::fromLatin1(c)));
    }
    if (roll < 96) {
        // Beyond ASCII: two with a Windows-1252 byte each, two without one.
        static const char16_t others[] = {u'\u00e9', u'\u20ac', u'\u00df', u'\u0100', u'\u2192'};
        const QChar c(others[rng_.bounded(5)]);
        const Qt::Key key = c.unicode() < 0x100 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        return KeyOperation(key, None, QString(c));
    }
    return KeyOperation(Chance(50) ? Qt::Key_Return : Qt::Key_Escape);
}

HexModelOperation HexOperationGenerator::EditingKey()
{
    const int roll = int(rng_.bounded(100));
    const Qt::KeyboardModifiers modifiers = Chance(60) ? None : Chance(50) ? Ctrl : Shift;
    if (roll < 35)
        return KeyOperation(Qt::Key_Backspace, modifiers);
    if (roll < 70)
        return KeyOperation(Qt::Key_Delete, modifiers);
    if (roll < 80)
        return KeyOperation(Qt::Key_Insert);
    return KeyOperation(Qt::Key_Z, Ctrl);
}

// A point on a cell that is on screen (offset and marker columns, digits, the gap,
// characters), below the last row, anywhere in the view or, for a drag, outside it. Never
// (0, 0): QTest takes a null point for the widget's centre.
QPoint HexOperationGenerator::Target(const HexViewState &state, bool mayLeaveTheView)
{
    const QPoint point = AnyTarget(state, mayLeaveTheView);
    return point.isNull() ? QPoint(1, 0) : point;
}

QPoint HexOperationGenerator::AnyTarget(const HexViewState &state, bool mayLeaveTheView)
{
    const QRect view = view_.viewport()->rect();
    const int roll = int(rng_.bounded(100));
    if (mayLeaveTheView && roll < 8) {
        const int side = int(rng_.bounded(4));
        const int x = side == 0   ? -5
                      : side == 1 ? view.width() + 5
                                  : int(rng_.bounded(view.width()));
        const int y = side == 2   ? -5
                      : side == 3 ? view.height() + 5
                                  : int(rng_.bounded(view.height()));
        return QPoint(x, y);
    }
    if (roll < 20)
        return QPoint(int(rng_.bounded(view.width())), int(rng_.bounded(view.height())));

    const int visible = view_.VisibleRowCount();
    int row = state.topRow + int(rng_.bounded(visible + 1));
    const int bpl = state.bytesPerLine;
    int col;
    const int area = int(rng_.bounded(100));
    if (area < 8)
        col = int(rng_.bounded(2));
    else if (area < 18)
        col = 2 * bpl + 2;
    else if (area < 60)
        col = 2 + int(rng_.bounded(2 * bpl));
    else
        col = 2 * bpl + 3 + int(rng_.bounded(bpl));
    // Rows past the last one have no cells; their points lie below the last row.
    const int shownRow = std::min(row, state.rowCount - 1);
    QRect cell = view_.CellRect(col, shownRow);
    if (cell.isEmpty()) {
        col = view_.LeftCol();
        cell = view_.CellRect(col, shownRow);
    }
    if (cell.isEmpty())
        return QPoint(int(rng_.bounded(view.width())), int(rng_.bounded(view.height())));
    if (row > shownRow)
        cell.translate(0, (row - shownRow) * cell.height());
    const QRect inside = cell.intersected(view);
    if (inside.isEmpty())
        return QPoint(cell.center().x(), view.height() - 1);
    return QPoint(inside.left() + int(rng_.bounded(inside.width())),
                  inside.top() + int(rng_.bounded(inside.height())));
}

HexModelOperation HexOperationGenerator::MouseGesture(const HexViewState &state)
{
    Op op;
    const int roll = int(rng_.bounded(100));
    if (roll < 50) {
        op.kind = Op::Click;
    } else if (roll < 60) {
        op.kind = Op::Click;
        op.modifiers = Shift;
    } else if (roll < 68) {
        op.kind = Op::DoubleClick;
    } else {
        op.kind = Op::Drag;
        for (int moves = 1 + int(rng_.bounded(4)); moves > 0; --moves)
            op.points.push_back(Target(state, true));
    }
    op.points.insert(op.points.begin(), Target(state, false));
    if (op.kind == Op::Drag)
        op.points.push_back(Target(state, true));
    return op;
}

HexModelOperation HexOperationGenerator::SelectionWrite(const HexViewState &state)
{
    Op op;
    op.kind = Chance(50) ? Op::SetSelStart : Op::SetSelEnd;
    if (state.size > 0 && Chance(85)) {
        op.value = int(rng_.bounded(state.size));
    } else {
        op.value = Pick({-1, INT_MIN, INT_MAX, state.size, state.size + 1, state.size + 1000});
    }
    return op;
}

QByteArray HexOperationGenerator::Buffer()
{
    const int roll = int(rng_.bounded(100));
    const int size = roll < 5    ? 0
                     : roll < 65 ? 1 + int(rng_.bounded(8))
                     : roll < 92 ? 9 + int(rng_.bounded(32))
                                 : 41 + int(rng_.bounded(260));
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(rng_.bounded(256));
    return bytes;
}

HexModelOperation HexOperationGenerator::Edit(const HexViewState &state)
{
    Op op;
    const int roll = int(rng_.bounded(100));
    if (roll < 20) {
        op.kind = Op::DeleteSelection;
    } else if (roll < 42) {
        op.kind = Op::InsertBuffer;
        op.buffer = Buffer();
        // At the cursor's byte now and then, where the inserted bytes come out selected.
        op.value
            = Chance(30) ? std::min(state.position, state.size) : int(rng_.bounded(state.size + 1));
    } else if (roll < 64) {
        op.kind = Op::ReplaceSelection;
        op.buffer = Buffer();
    } else if (roll < 80) {
        op.kind = Op::AppendBuffer;
        op.buffer = Buffer();
    } else {
        op.kind = Op::DeleteAtCaret;
        op.flag = Chance(50);
    }
    return op;
}

HexModelOperation HexOperationGenerator::Setting()
{
    Op op;
    const int roll = int(rng_.bounded(100));
    if (roll < 22) {
        op.kind = Op::SetBytesPerLine;
        op.value = Chance(88)
                       ? Pick({1, 2, 3, 4, 5, 7, 8, 10, 12, 15, 16, 16, 16, 16, 20, 24, 31, 32})
                   : Chance(60) ? Pick({48, 64, 100, 128, 255, 256})
                                : Pick({0, -1, 257, 1000, INT_MIN, INT_MAX});
    } else if (roll < 34) {
        op.kind = Op::SetBytesPerColumn;
        op.value = Chance(85) ? Pick({1, 2, 2, 3, 4, 8, 100}) : Pick({0, -1, INT_MIN});
    } else if (roll < 66) {
        return KeyOperation(Qt::Key_Insert, Chance(80) ? None : Shift);
    } else if (roll < 82) {
        op.kind = Op::SetAllowInsertMode;
        op.flag = Chance(85);
    } else if (roll < 90) {
        // Size changes are refused while it is on, so it stays on for short spells.
        op.kind = Op::SetNoSizeChange;
        op.flag = Chance(25);
    } else {
        op.kind = Op::SetSwapNibbles;
        op.flag = Chance(50);
    }
    return op;
}
