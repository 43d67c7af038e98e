// SPDX-License-Identifier: MIT
// THexEditor: the byte selection, SelStart/SelEnd and the state-change message.
//
// The selection is SelFirst..SelLast (inclusive) with SelAnchor where it was begun; -1 in
// all three means none. In insert mode the cursor stands before its byte, so a cursor that
// returns onto the anchor from the right leaves SelFirst one above SelLast: that state is
// an empty selection (SelLength 0, nothing painted, edits see no selection), while the
// anchor stays for the gesture to go on.
#include "hexeditor.h"

#include "platform/exception.h"

#include <algorithm>

namespace {
bool HasSelection(int anchor, int first, int last)
{
    return anchor != -1 && first <= last;
}
} // namespace

int THexEditor::SelStart()
{
    if (HasSelection(selAnchor_, selFirst_, selLast_))
        return selAnchor_;
    return CellToPosition(Col(), Row());
}

void THexEditor::SetSelStart(int value)
{
    if (value < 0 || value >= DataSize())
        throw Exception(QStringLiteral("Invalid SelStart"));
    ClearSelection(true);
    const QPoint cell = PositionToCell(value, CursorInCharArea());
    MoveColRow(cell.x(), cell.y(), true, true);
}

int THexEditor::SelEnd()
{
    if (!HasSelection(selAnchor_, selFirst_, selLast_))
        return CellToPosition(Col(), Row());
    return selLast_ == selAnchor_ ? selFirst_ : selLast_;
}

void THexEditor::SetSelEnd(int value)
{
    if (value < 0 || value >= DataSize())
        throw Exception(QStringLiteral("Invalid SelEnd"));
    ClearSelection(true);
    const QPoint cell = PositionToCell(value, CursorInCharArea());
    ExtendSelection(Col(), Row(), cell.x(), cell.y());
}

int THexEditor::SelLength() const
{
    if (!HasSelection(selAnchor_, selFirst_, selLast_))
        return 0;
    return std::max(selFirst_, selLast_) - std::min(selFirst_, selLast_) + 1;
}

bool THexEditor::IsSelected(int position) const
{
    return selAnchor_ != -1 && selFirst_ <= position && position <= selLast_;
}

void THexEditor::SetSelectedRun(int first, int last)
{
    selAnchor_ = selFirst_ = first;
    selLast_ = last;
}

void THexEditor::SelectRun(int first, int last)
{
    SetSelStart(first);
    SetSelectedRun(first, last);
    InvalidateByteRange(first, last);
    NotifyStateChange();
}

void THexEditor::ClearSelection(bool repaint)
{
    selecting_ = false;
    const int first = selFirst_;
    const int last = selLast_;
    selFirst_ = selAnchor_ = selLast_ = -1;
    if (repaint)
        InvalidateByteRange(first, last);
    NotifyStateChange();
}

// Outside insert mode the selection runs from the anchor byte to the byte of the new cell,
// both included. In insert mode the cursor stands before its byte: moving right selects up
// to the byte before the cursor, and moving left from a fresh anchor takes the anchor back
// by one, so that the byte the cursor passed over is the one selected.
void THexEditor::ExtendSelection(int oldCol, int oldRow, int newCol, int newRow)
{
    int g = CellToPosition(newCol, newRow);
    const int oldFirst = selFirst_;
    const int oldLast = selLast_;
    if (selAnchor_ == -1) {
        selAnchor_ = CellToPosition(oldCol, oldRow);
        if (InInsertMode()) {
            if (g < selAnchor_)
                --selAnchor_;
            else if (g > selAnchor_)
                --g;
        }
        selFirst_ = std::min(g, selAnchor_);
        selLast_ = std::max(g, selAnchor_);
        InvalidateByteRange(selFirst_, selLast_);
    } else {
        if (g < selAnchor_) {
            selFirst_ = g;
            selLast_ = selAnchor_;
        } else {
            if (InInsertMode())
                --g;
            selFirst_ = selAnchor_;
            selLast_ = g;
        }
        InvalidateByteRange(std::min(selFirst_, oldFirst), std::max(selFirst_, oldFirst));
        InvalidateByteRange(std::min(selLast_, oldLast), std::max(selLast_, oldLast));
    }
    NotifyStateChange();
}

void THexEditor::InvalidateByteRange(int first, int last)
{
    const int r1 = RowOfPosition(first);
    const int r2 = RowOfPosition(last);
    InvalidateBox(2, r1, ColCount() - 1, r2);
}

void THexEditor::NotifyStateChange()
{
    if (WindowHandleExists(this))
        PostMessage(this, WM_STATECHANGED, 7, 7);
}
