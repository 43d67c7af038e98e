// SPDX-License-Identifier: MIT
// THexEditor: the five edits, undo and redo, as the view makes them: each is one document
// edit (gate, journal, bytes) with the cursor and selection moves around it.
//
// Every edit posts a state change, allowed or refused. If the document's change fails (a
// write of the working file), the document has put the bytes back and taken the record out;
// the view lays them out again and puts the cursor and the selection back as they were.
#include "hexeditor.h"

#include "platform/exception.h"

#include <algorithm>

namespace {

void CheckCount(int count)
{
    if (count < 0)
        throw Exception(QStringLiteral("Invalid Count"));
}

THexDocument::ViewState ViewStateOf(const UndoRecord &r)
{
    THexDocument::ViewState state;
    state.CaretPos = r.CaretPos;
    state.CaretDigit = r.CaretDigit;
    state.CaretInChars = r.CaretInChars != 0;
    state.SelFirst = r.SelFirst;
    state.SelLast = r.SelLast;
    state.SelAnchor = r.SelAnchor;
    return state;
}

} // namespace

THexDocument::ViewState THexEditor::CurrentViewState()
{
    THexDocument::ViewState state;
    state.CaretPos = CellToPosition(Col(), Row());
    state.CaretInChars = inCharArea_;
    if (!inCharArea_)
        state.CaretDigit = Col() - PositionToCell(state.CaretPos, false).x();
    state.SelFirst = selFirst_;
    state.SelLast = selLast_;
    state.SelAnchor = selAnchor_;
    state.InsertMode = InInsertMode();
    return state;
}

bool THexEditor::Edit(const std::function<bool(const THexDocument::ViewState &)> &edit)
{
    const THexDocument::ViewState state = CurrentViewState();
    bool allowed = false;
    try {
        allowed = edit(state);
    } catch (...) {
        NotifyStateChange();
        UpdateGridSize();
        RestoreView(state);
        InvalidateGrid();
        throw;
    }
    NotifyStateChange();
    return allowed;
}

// Puts the cursor back on the byte, area and digit it had, then the selection as it was.
void THexEditor::RestoreView(const THexDocument::ViewState &state)
{
    const int size = DataSize();
    QPoint cell(2, 0);
    if (size > 0) {
        const int position = std::clamp(state.CaretPos, 0, size - 1);
        cell = PositionToCell(position, state.CaretInChars);
        if (!state.CaretInChars && position == state.CaretPos)
            cell.rx() += state.CaretDigit;
    }
    MoveColRow(cell.x(), cell.y(), true, true);
    selecting_ = false;
    selFirst_ = state.SelFirst;
    selLast_ = state.SelLast;
    selAnchor_ = state.SelAnchor;
}

// After bytes were taken out: (col, row) becomes current, or the cell of the last byte when
// it lies past the size left by the removal, in the area it is in; then the grid is laid out
// anew and the selection goes.
void THexEditor::PlaceCursorAfterRemoval(int col, int row, int sizeAfterRemoval)
{
    if (CellToPosition(col, row) >= sizeAfterRemoval) {
        const QPoint cell = PositionToCell(sizeAfterRemoval - 1, inCharArea_);
        col = cell.x();
        row = cell.y();
    }
    MoveColRow(col, row, true, true);
    UpdateGridSize();
    ClearSelection(false);
    InvalidateGrid();
}

void THexEditor::AppendRaw(const char *source, int count)
{
    InsertRaw(source, count, DataSize());
}

void THexEditor::InsertRaw(const char *source, int count, int position)
{
    document_.InsertRaw(source, count, position);
    UpdateGridSize();
}

void THexEditor::RemoveRange(int first, int endPos, int col, int row)
{
    document_.RemoveRaw(first, endPos);
    PlaceCursorAfterRemoval(col, row, DataSize());
}

THexEditor::Range THexEditor::EditRange()
{
    Range range{};
    if (SelLength() == 0) {
        range.First = CellToPosition(Col(), Row());
        range.EndPos = range.First + 1;
        range.Col = Col();
        range.Row = Row();
    } else {
        range.First = selFirst_;
        range.EndPos = selLast_ + 1;
        const QPoint cell = PositionToCell(selFirst_, CursorInCharArea());
        range.Col = cell.x();
        range.Row = cell.y();
    }
    document_.CutMarks(range.First);
    return range;
}

// The marks from the first byte it would remove go before the gate is asked, so a refused
// deletion still loses them.
void THexEditor::DeleteSelection()
{
    const Range range = EditRange();
    if (Edit([&](const auto &state) { return document_.Remove(range.First, range.EndPos, state); }))
        PlaceCursorAfterRemoval(range.Col, range.Row, DataSize());
}

// The positions and counts of the public edits are checked before anything is journalled: a
// bad one raises its message and changes nothing. A buffer inserted at the cursor comes out
// selected; the cursor's cell does not move.
void THexEditor::InsertBuffer(const char *buffer, int count, int position)
{
    TryInsertBuffer(buffer, count, position);
}

bool THexEditor::TryInsertBuffer(const char *buffer, int count, int position)
{
    if (position < 0 || position > DataSize())
        throw Exception(QStringLiteral("Invalid Position"));
    CheckCount(count);
    if (!Edit([&](const auto &state) {
            return document_.Insert(position, QByteArrayView(buffer, count), state);
        }))
        return false;
    UpdateGridSize();
    if (count > 0 && position == CellToPosition(Col(), Row())) {
        SetSelectedRun(position, position + count - 1);
        NotifyStateChange();
    }
    InvalidateGrid();
    return true;
}

// The cursor goes to the first new byte, in the area it was in, and the new bytes come out
// selected.
void THexEditor::AppendBuffer(const char *buffer, int count)
{
    CheckCount(count);
    const int old = DataSize();
    if (!Edit([&](const auto &state) {
            return document_.Append(QByteArrayView(buffer, count), state);
        }))
        return;
    UpdateGridSize();
    if (count > 0) {
        const QPoint cell = PositionToCell(old, CursorInCharArea());
        MoveColRow(cell.x(), cell.y(), true, true);
        SetSelectedRun(old, old + count - 1);
    }
    NotifyStateChange();
    InvalidateGrid();
}

// With nothing selected, an insertion at the cursor. Under NoSizeChange the buffer is cut to
// the selection, or the selection to the buffer from its low end. The cursor goes where the
// removal of the selection leaves it; if it stood on the selection's first byte, it stays
// there with the new bytes selected.
void THexEditor::ReplaceSelection(const char *buffer, int count)
{
    TryReplaceSelection(buffer, count);
}

bool THexEditor::TryReplaceSelection(const char *buffer, int count)
{
    CheckCount(count);
    if (SelLength() == 0)
        return TryInsertBuffer(buffer, count, SelStart());
    if (NoSizeChange() && count >= 1) {
        if (count > SelLength()) {
            count = SelLength();
        } else if (count < SelLength()) {
            SetSelStart(std::min(SelStart(), SelEnd()));
            SetSelEnd(SelStart() + count - 1);
        }
    }
    const int c0 = Col();
    const int r0 = Row();
    const int first = selFirst_;
    const int end = selLast_ + 1;
    const QPoint cell = PositionToCell(first, CursorInCharArea());
    if (!Edit([&](const auto &state) {
            return document_.Replace(first, end, QByteArrayView(buffer, count), state, [&] {
                PlaceCursorAfterRemoval(cell.x(), cell.y(), DataSize());
            });
        }))
        return false;
    UpdateGridSize();
    if (count > 0 && CellToPosition(c0, r0) == first && first < DataSize()) {
        MoveColRow(c0, r0, true, true);
        SetSelectedRun(first, first + count - 1);
        NotifyStateChange();
    }
    return true;
}

// Backspace takes the byte before the cursor's and leaves the cursor on the position it
// held; Delete takes the cursor's byte.
void THexEditor::DeleteAtCaret(bool backspace)
{
    const int a = CaretPosition();
    const int first = backspace ? a - 1 : a;
    if (backspace ? a == 0 : a == DataSize())
        return;
    if (!Edit([&](const auto &state) { return document_.Remove(first, first + 1, state); }))
        return;
    PlaceCursorAfterRemoval(Col(), Row(), DataSize());
    if (backspace)
        SeekCaret(a - 1, 0, true);
}

int THexEditor::CaretPosition()
{
    const int p = CellToPosition(Col(), Row());
    return std::min(std::max(p, 0), std::max(0, DataSize() - 1));
}

bool THexEditor::SeekCaret(int offset, int origin, bool strict)
{
    int target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = CaretPosition() + offset;
        break;
    case 2:
        target = DataSize() - 1 + offset;
        break;
    default:
        target = CaretPosition();
        break;
    }
    if (DataSize() == 0)
        return false;
    if (target < 0) {
        target = 0;
        if (strict)
            return false;
    }
    if (target >= DataSize()) {
        target = DataSize() - 1;
        if (strict)
            return false;
    }
    SetSelStart(target);
    return true;
}

// An undo that took bytes out leaves the cursor on the first byte, as every removal puts it
// somewhere, before it goes back where the record says.
bool THexEditor::Undo()
{
    const auto record = document_.Undo(CurrentViewState());
    if (!record)
        return false;
    const bool tookBytesOut = record->Count > 0
                              && (record->Kind == ukInsertBuffer || record->Kind == ukAppendBuffer
                                  || record->Kind == ukReplaceSelection);
    if (tookBytesOut)
        PlaceCursorAfterRemoval(2, 0, DataSize());
    else if (record->Kind != ukByteChanged)
        UpdateGridSize();
    RestoreView(ViewStateOf(*record));
    NotifyStateChange();
    InvalidateGrid();
    return true;
}

bool THexEditor::Redo()
{
    const auto state = document_.Redo();
    if (!state)
        return false;
    UpdateGridSize();
    RestoreView(*state);
    NotifyStateChange();
    InvalidateGrid();
    return true;
}
