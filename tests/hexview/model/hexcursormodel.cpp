// SPDX-License-Identifier: MIT
#include "hexcursormodel.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;

Qt::KeyboardModifiers Held(Qt::KeyboardModifiers m)
{
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

// The modifier state while a key's event is delivered: a modifier key counts as held.
Qt::KeyboardModifiers DuringKey(const HexModelOperation &op)
{
    Qt::KeyboardModifiers m = Held(op.modifiers);
    if (op.key == Qt::Key_Shift)
        m |= Shift;
    if (op.key == Qt::Key_Control)
        m |= Ctrl;
    return m;
}

} // namespace

HexCursorModel::HexCursorModel(const HexViewState &pre)
    : col_(pre.col)
    , row_(pre.row)
    , anchor_(pre.anchor)
    , first_(pre.first)
    , last_(pre.last)
    , selecting_(pre.selecting)
    , size_(pre.size)
    , bpl_(pre.bytesPerLine)
    , rowCount_(pre.rowCount)
    , topRow_(pre.topRow)
    , visibleRows_(pre.visibleRows)
    , insertMode_(pre.insertMode)
    , markers_(pre.markers)
{}

int HexCursorModel::Position(int col, int row) const
{
    const int inRow = CharArea(col) ? col - (2 * bpl_ + 3) : (col - 2) / 2;
    return std::max(0, row * bpl_ + inRow);
}

QPoint HexCursorModel::CellOf(int position, bool charArea) const
{
    if (position < 0)
        return QPoint(2, 0);
    const int k = position % bpl_;
    return QPoint(charArea ? k + 2 * bpl_ + 3 : 2 * k + 2, position / bpl_);
}

int HexCursorModel::Partner(int col) const
{
    return CharArea(col) ? 2 * (col - 2 * bpl_ - 3) + 2 : (col - 2) / 2 + 2 * bpl_ + 3;
}

void HexCursorModel::SetSize(int size)
{
    size_ = size;
    rowCount_ = size > 0 ? (size + bpl_ - 1) / bpl_ : 1;
}

void HexCursorModel::Move(int col, int row)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= rowCount_)
        return;
    if (SelectCell(col, row)) {
        col_ = col;
        row_ = row;
    }
}

bool HexCursorModel::SelectCell(int col, int row)
{
    if (size_ < 1)
        return col == 2 && row == 0;
    if (!Accept(col, row))
        return false;
    if (selecting_)
        Extend(col_, row_, col, row);
    else
        Clear();
    return true;
}

// A cell past the data lands on the last byte in the area of the cell the cursor leaves;
// the gap column is refused, and a click on it lands on the digit column before it. The
// moves made here are not tested again.
bool HexCursorModel::Accept(int col, int row)
{
    if (guard_)
        return true;
    guard_ = true;
    if (!shiftDown_ && !leftButton_)
        Clear();
    bool result = true;
    if (Position(col, row) >= size_) {
        Move(CellOf(size_ - 1, CharArea(col_)));
        result = false;
    } else if (col == Gap()) {
        result = false;
        if (leftButton_)
            Move(std::max(2, col - 1), row);
    }
    guard_ = false;
    return result;
}

void HexCursorModel::Clear()
{
    selecting_ = false;
    anchor_ = first_ = last_ = -1;
}

// Outside insert mode the selection runs from the anchor byte to the new cell's byte. In
// insert mode the cursor stands before its byte: moving right selects up to the byte before
// it, and a fresh move left takes the anchor back by one.
void HexCursorModel::Extend(int oldCol, int oldRow, int newCol, int newRow)
{
    int g = Position(newCol, newRow);
    if (anchor_ == -1) {
        anchor_ = Position(oldCol, oldRow);
        if (insertMode_ && g < anchor_)
            --anchor_;
        else if (insertMode_ && g > anchor_)
            --g;
        first_ = std::min(g, anchor_);
        last_ = std::max(g, anchor_);
    } else if (g < anchor_) {
        first_ = g;
        last_ = anchor_;
    } else {
        if (insertMode_)
            --g;
        first_ = anchor_;
        last_ = g;
    }
}

// The key table; false for a key it leaves to the grid.
bool HexCursorModel::Navigate(Qt::KeyboardModifiers held, Qt::Key key)
{
    if (held == None && key != Qt::Key_Shift && !insertMode_)
        Clear();
    const bool ctrl = held & Ctrl;
    const int p = Position(col_, row_);
    const bool chars = CharArea(col_);
    const int firstDigit = CellOf(p, false).x();
    const int v = visibleRows_;
    switch (key) {
    case Qt::Key_PageUp:
        Move(col_, ctrl ? topRow_ : std::max(0, row_ - v + 1));
        return true;
    case Qt::Key_PageDown:
        Move(col_, ctrl ? std::min(rowCount_ - 1, topRow_ + v - 1)
                        : std::min(rowCount_ - 1, row_ + v - 1));
        return true;
    case Qt::Key_Home:
        Move(chars ? Partner(2) : 2, ctrl ? 0 : row_);
        return true;
    case Qt::Key_End: {
        const int last = size_ - 1;
        Move(CellOf(ctrl ? last : std::min((row_ + 1) * bpl_ - 1, last), chars));
        return true;
    }
    case Qt::Key_Left:
        if (ctrl)
            return false;
        if (chars)
            Move(CellOf(std::max(p - 1, 0), true));
        else if (col_ > firstDigit)
            Move(col_ - 1, row_);
        else if (p >= 1)
            Move(CellOf(p - 1, false) + QPoint(1, 0));
        return true;
    case Qt::Key_Right:
        if (ctrl)
            Move(ColCount() - 1, row_);
        else if (chars)
            Move(CellOf(std::min(p + 1, size_ - 1), true));
        else if (col_ == firstDigit)
            Move(col_ + 1, row_);
        else if (p + 1 < size_)
            Move(CellOf(p + 1, false));
        return true;
    case Qt::Key_Down:
        if (ctrl)
            return false;
        if (row_ + 1 < rowCount_)
            Move(col_, row_ + 1);
        return true;
    case Qt::Key_Up:
        if (ctrl)
            return false;
        if (row_ >= 1)
            Move(col_, row_ - 1);
        return true;
    case Qt::Key_T:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (key == Qt::Key_T ? !ctrl : held != None && held != Shift)
            return false;
        // The same byte in the other area; a move only when the column differs.
        if (size_ > 0 && Partner(col_) != col_)
            Move(Partner(col_), row_);
        return true;
    case Qt::Key_Shift:
        if (held != Shift)
            return false;
        if (!selecting_)
            Clear();
        selecting_ = true;
        return true;
    default:
        break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        int &marker = markers_[std::size_t(digit)];
        if (held == (Shift | Ctrl)) {
            marker = row_;
            return true;
        }
        if (held == Ctrl) {
            Clear();
            const int r = marker == -1 ? row_ : marker;
            if (r < rowCount_)
                Move(2, r);
            else
                marker = 1;
            return true;
        }
    }
    return false;
}

// The grid's own handling: one column or row per arrow (never into the fixed columns), Tab
// through the columns and on to the next row.
void HexCursorModel::GridKey(Qt::KeyboardModifiers held, Qt::Key key)
{
    switch (key) {
    case Qt::Key_Left:
        if (col_ > 2)
            Move(col_ - 1, row_);
        break;
    case Qt::Key_Right:
        if (col_ < ColCount() - 1)
            Move(col_ + 1, row_);
        break;
    case Qt::Key_Up:
        if (row_ > 0)
            Move(col_, row_ - 1);
        break;
    case Qt::Key_Down:
        if (row_ < rowCount_ - 1)
            Move(col_, row_ + 1);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(held & Shift)) {
            if (col_ < ColCount() - 1)
                Move(col_ + 1, row_);
            else if (row_ < rowCount_ - 1)
                Move(2, row_ + 1);
        } else {
            if (col_ > 2)
                Move(col_ - 1, row_);
            else if (row_ > 0)
                Move(ColCount() - 1, row_ - 1);
        }
        break;
    default:
        break;
    }
}

void HexCursorModel::Key(const HexModelOperation &op, const HexByteModel &model)
{
    const Qt::KeyboardModifiers held = Held(op.modifiers);
    shiftDown_ = DuringKey(op) & Shift;
    leftButton_ = false;
    Qt::Key key = op.key;
    if (op.key == Qt::Key_Z && held == Ctrl) {
        known_ = false; // undo: the invariants check it against the journal
        return;
    }
    // The mode flips, or with Shift or Ctrl alone the clipboard's keys run (paste and copy;
    // nothing is ever copied in a run): the cursor and the selection stay.
    if (op.key == Qt::Key_Insert)
        return;
    if (op.key == Qt::Key_Backspace) {
        // In insert mode the selection goes, then the byte before the cursor; outside it the
        // key is a Left for the grid.
        if (insertMode_) {
            if (SelLength() > 0)
                Removed(first_, last_ + 1, CellOf(first_, CharArea(col_)));
            const int a = std::clamp(Position(col_, row_), 0, std::max(0, size_ - 1));
            if (a > 0) {
                Removed(a - 1, a, QPoint(col_, row_));
                Clear();
                Move(CellOf(a - 1, CharArea(col_)));
            }
        }
        key = insertMode_ ? Qt::Key_unknown : Qt::Key_Left;
    } else if (op.key == Qt::Key_Delete) {
        // Ctrl+Delete, or Delete on a selection in insert mode: the selection (or the cursor's
        // byte) goes unless the journal refuses; Delete alone in insert mode takes the cursor's
        // byte.
        const bool allowed = model.Added() > 0;
        if (held == Ctrl || (SelLength() > 0 && insertMode_)) {
            if (allowed && SelLength() > 0)
                Removed(first_, last_ + 1, CellOf(first_, CharArea(col_)));
            else if (allowed)
                Removed(Position(col_, row_), Position(col_, row_) + 1, QPoint(col_, row_));
        } else if (insertMode_ && allowed) {
            const int a = std::clamp(Position(col_, row_), 0, std::max(0, size_ - 1));
            Removed(a, a + 1, QPoint(col_, row_));
        }
        key = Qt::Key_unknown;
    }
    if (!Navigate(DuringKey(op), op.key))
        GridKey(held, key);
    if (model.Typed())
        Type();
}

// A typed digit or character: the edit it makes, then a step right.
void HexCursorModel::Type()
{
    const int p = Position(col_, row_);
    // Typing ends a gesture; outside insert mode the selection too.
    if (!insertMode_)
        Clear();
    else
        selecting_ = false;
    if (!CharArea(col_)) {
        const int length = SelLength();
        const bool onFirstDigit = col_ == CellOf(p, false).x();
        if (insertMode_ && (onFirstDigit || length > 0)) {
            if (size_ == 0)
                Appended(1);
            else if (length == 0)
                Inserted(p, 1);
            else
                ReplacedByOne();
        } else if (insertMode_ && !onFirstDigit && size_ == p + 1) {
            // The last byte's second digit: a 0 byte appended and selected, no step.
            Appended(1);
            return;
        }
    } else if (insertMode_) {
        if (SelLength() > 0)
            ReplacedByOne();
        else
            Inserted(p, 1);
    }
    Navigate(None, Qt::Key_Right);
}

void HexCursorModel::Appended(int count)
{
    const int old = size_;
    SetSize(size_ + count);
    Move(CellOf(old, CharArea(col_)));
    anchor_ = first_ = old;
    last_ = old + count - 1;
}

void HexCursorModel::Inserted(int position, int count)
{
    SetSize(size_ + count);
    if (count > 0 && position == Position(col_, row_)) {
        anchor_ = first_ = position;
        last_ = position + count - 1;
    }
}

void HexCursorModel::Removed(int first, int end, QPoint cell)
{
    SetSize(size_ - (end - first));
    if (Position(cell.x(), cell.y()) >= size_)
        cell = CellOf(size_ - 1, CharArea(cell.x()));
    Move(cell);
    Clear();
}

void HexCursorModel::ReplacedByOne()
{
    const int c0 = col_;
    const int r0 = row_;
    const int first = first_;
    Removed(first, last_ + 1, CellOf(first, CharArea(col_)));
    SetSize(size_ + 1);
    if (Position(c0, r0) == first && first < size_) {
        Move(c0, r0);
        anchor_ = first_ = last_ = first;
    }
}

void HexCursorModel::Press(QPoint cell, Qt::KeyboardModifiers modifiers)
{
    shiftDown_ = modifiers & Shift;
    leftButton_ = true;
    tracking_ = cell.x() >= 2 && cell.y() >= 0;
    if (tracking_)
        Move(cell);
    // A left click starts a gesture afresh.
    Clear();
    selecting_ = true;
}

void HexCursorModel::DoubleClick()
{
    leftButton_ = true;
    Clear();
}

void HexCursorModel::Track(std::optional<QPoint> cell)
{
    if (!tracking_ || !known_)
        return;
    if (!cell) {
        known_ = false;
        return;
    }
    if (*cell != QPoint(col_, row_))
        Move(*cell);
}

QString HexCursorModel::Compare(const HexViewState &post) const
{
    QStringList d;
    auto field = [&](const char *name, int actual, int expected) {
        if (actual != expected)
            d << QStringLiteral("%1 %2, expected %3")
                     .arg(QLatin1String(name))
                     .arg(actual)
                     .arg(expected);
    };
    field("Col", post.col, col_);
    field("Row", post.row, row_);
    field("SelAnchor", post.anchor, anchor_);
    field("SelFirst", post.first, first_);
    field("SelLast", post.last, last_);
    field("Selecting", post.selecting, selecting_);
    for (int i = 0; i < 10; ++i)
        field(qPrintable(QStringLiteral("marker %1").arg(i)), post.markers[std::size_t(i)],
              markers_[std::size_t(i)]);
    return d.join(QStringLiteral("; "));
}
