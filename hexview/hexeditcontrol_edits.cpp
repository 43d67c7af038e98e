// SPDX-License-Identifier: MIT
// THexEditControl: the five edits, undo and redo, typing and the editing keys. Each edit is
// one document edit (gate, journal, bytes) with the cursor and selection moves around it.
//
// Every edit tells StateChanged, allowed or refused. If the document's change fails (a write
// of the working file), the document has put the bytes back and taken the record out; the
// rows are counted again and the cursor and the selection go back to where they were.
#include "hexeditcontrol.h"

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

bool THexEditControl::Edit(const std::function<bool(const THexDocument::ViewState &)> &edit)
{
    const THexDocument::ViewState state = CurrentViewState();
    bool allowed = false;
    try {
        allowed = edit(state);
    } catch (...) {
        Notify();
        UpdateRows();
        RestoreView(state);
        client_->AllChanged();
        throw;
    }
    Notify();
    return allowed;
}

// Puts the cursor back on the byte, area and digit it had, then the selection as it was.
void THexEditControl::RestoreView(const THexDocument::ViewState &state)
{
    const int size = DataSize();
    THexCursor cursor;
    if (size > 0) {
        cursor.Position = std::clamp(state.CaretPos, 0, size - 1);
        cursor.CharArea = state.CaretInChars;
        if (!state.CaretInChars && cursor.Position == state.CaretPos)
            cursor.Digit = std::clamp(state.CaretDigit, 0, 1);
    }
    MoveTo(cursor);
    selecting_ = false;
    selFirst_ = state.SelFirst;
    selLast_ = state.SelLast;
    selAnchor_ = state.SelAnchor;
}

// After bytes were taken out: the cursor goes to `at`, or to the last byte when `at` lies
// past the size the removal left, in the area of `at`; then the rows are counted anew and the
// selection goes.
void THexEditControl::PlaceCursorAfterRemoval(THexCursor at)
{
    const int size = DataSize();
    if (at.Position >= size)
        at = THexCursor{size - 1, at.CharArea, 0};
    MoveTo(at);
    UpdateRows();
    ClearSelection(false);
    client_->AllChanged();
}

THexEditControl::Range THexEditControl::EditRange()
{
    Range range{};
    if (SelLength() == 0) {
        range.First = cursor_.Position;
        range.EndPos = range.First + 1;
        range.Cursor = cursor_;
    } else {
        range.First = selFirst_;
        range.EndPos = selLast_ + 1;
        range.Cursor = THexCursor{selFirst_, cursor_.CharArea, 0};
    }
    document_.CutMarks(range.First);
    return range;
}

// The marks from the first byte it would remove go before the gate is asked, so a refused
// deletion still loses them.
void THexEditControl::DeleteSelection()
{
    const Range range = EditRange();
    if (Edit([&](const auto &state) { return document_.Remove(range.First, range.EndPos, state); }))
        PlaceCursorAfterRemoval(range.Cursor);
}

// The positions and counts of the public edits are checked before anything is journalled: a
// bad one raises its message and changes nothing. A buffer inserted at the cursor comes out
// selected; the cursor's place does not move.
bool THexEditControl::InsertBuffer(const char *buffer, int count, int position)
{
    if (position < 0 || position > DataSize())
        throw Exception(QStringLiteral("Invalid Position"));
    CheckCount(count);
    if (!Edit([&](const auto &state) {
            return document_.Insert(position, QByteArrayView(buffer, count), state);
        }))
        return false;
    UpdateRows();
    if (count > 0 && position == cursor_.Position) {
        SetSelectedRun(position, position + count - 1);
        Notify();
    }
    client_->AllChanged();
    return true;
}

// The cursor goes to the first new byte, in the area it was in, and the new bytes come out
// selected.
void THexEditControl::AppendBuffer(const char *buffer, int count)
{
    CheckCount(count);
    const int old = DataSize();
    if (!Edit([&](const auto &state) {
            return document_.Append(QByteArrayView(buffer, count), state);
        }))
        return;
    UpdateRows();
    if (count > 0) {
        MoveTo(THexCursor{old, cursor_.CharArea, 0});
        SetSelectedRun(old, old + count - 1);
    }
    Notify();
    client_->AllChanged();
}

// With nothing selected, an insertion at the cursor. Under NoSizeChange the buffer is cut to
// the selection, or the selection to the buffer from its low end. The cursor goes where the
// removal of the selection leaves it; if it stood on the selection's first byte, it stays
// there with the new bytes selected.
bool THexEditControl::ReplaceSelection(const char *buffer, int count)
{
    CheckCount(count);
    if (SelLength() == 0)
        return InsertBuffer(buffer, count, SelStart());
    if (NoSizeChange() && count >= 1) {
        if (count > SelLength()) {
            count = SelLength();
        } else if (count < SelLength()) {
            SetSelStart(std::min(SelStart(), SelEnd()));
            SetSelEnd(SelStart() + count - 1);
        }
    }
    const THexCursor before = cursor_;
    const int first = selFirst_;
    const int end = selLast_ + 1;
    const THexCursor afterRemoval{first, cursor_.CharArea, 0};
    if (!Edit([&](const auto &state) {
            return document_.Replace(first, end, QByteArrayView(buffer, count), state,
                                     [&] { PlaceCursorAfterRemoval(afterRemoval); });
        }))
        return false;
    UpdateRows();
    if (count > 0 && before.Position == first && first < DataSize()) {
        MoveTo(before);
        SetSelectedRun(first, first + count - 1);
        Notify();
    }
    return true;
}

// Backspace takes the byte before the cursor's and leaves the cursor on the position it
// held; Delete takes the cursor's byte.
void THexEditControl::DeleteAtCaret(bool backspace)
{
    const int a = CaretPosition();
    const int first = backspace ? a - 1 : a;
    if (backspace ? a == 0 : a == DataSize())
        return;
    if (!Edit([&](const auto &state) { return document_.Remove(first, first + 1, state); }))
        return;
    PlaceCursorAfterRemoval(cursor_);
    if (backspace)
        SeekCaret(a - 1, 0, true);
}

// Takes the newest journalled edit back: bytes, change marks, Modified, cursor and
// selection. An undo that took bytes out leaves the cursor on the first byte, as every
// removal puts it somewhere, before it goes back where the record says. False when there is
// nothing to take back, or NoSizeChange forbids it.
bool THexEditControl::Undo()
{
    const auto record = document_.Undo(CurrentViewState());
    if (!record)
        return false;
    const bool tookBytesOut = record->Count > 0
                              && (record->Kind == ukInsertBuffer || record->Kind == ukAppendBuffer
                                  || record->Kind == ukReplaceSelection);
    if (tookBytesOut)
        PlaceCursorAfterRemoval(THexCursor());
    else if (record->Kind != ukByteChanged)
        UpdateRows();
    RestoreView(ViewStateOf(*record));
    Notify();
    client_->AllChanged();
    return true;
}

// Takes the last undo back, as many times as undos ran since the last edit: bytes, change
// marks, Modified, and the cursor and selection as they were before that undo.
bool THexEditControl::Redo()
{
    const auto state = document_.Redo();
    if (!state)
        return false;
    UpdateRows();
    RestoreView(*state);
    Notify();
    client_->AllChanged();
    return true;
}

// A byte typed over; outside insert mode the document marks it changed.
void THexEditControl::WriteTypedByte(quint8 oldValue, quint8 newValue, int position)
{
    if (oldValue == newValue)
        return;
    if (!Edit([&](const auto &state) { return document_.Overwrite(position, newValue, state); }))
        return;
    client_->ByteWritten(position);
}

// --- Typing. In overwrite mode typing replaces nibbles and bytes in place and marks them
// changed. In insert mode the cursor stands before its byte: a digit on a byte's first digit
// column inserts a new byte in front of it, the second digit completes that byte.

void THexEditControl::Type(int charCode)
{
    const int c = charCode & 0xFF;
    const int p = cursor_.Position;
    if (p >= DataSize() && !InInsertMode())
        return;
    if (!cursor_.CharArea)
        TypeHexDigit(c, p);
    else
        TypeCharacter(c, p);
}

void THexEditControl::TypeHexDigit(int c, int p)
{
    const int d = HexDigitValue(QChar(char16_t(c)));
    if (d < 0)
        return;
    EndGestureForTyping();
    const quint8 old = p < DataSize() ? document_.ReadByte(p) : 0;
    const int swap = swapNibbles_ ? 1 : 0;
    const bool onHighNibble = cursor_.Digit - swap == 0;
    quint8 value = onHighNibble || SelLength() != 0 ? quint8(d * 16 + (old & 0x0F))
                                                    : quint8((old & 0xF0) + d);

    if (InInsertMode() && (cursor_.Digit == 0 || SelLength() > 0)) {
        // A new byte holds the digit in the nibble its first digit column shows, 0 in the other.
        value = swapNibbles_ ? quint8(d) : quint8(d << 4);
        const char byte = char(value);
        if (DataSize() == 0)
            AppendBuffer(&byte, 1);
        else if (SelLength() == 0)
            InsertBuffer(&byte, 1, p);
        else
            ReplaceSelection(&byte, 1);
        StepRight();
        return;
    }

    const int digit = cursor_.Digit;
    WriteTypedByte(old, value, p);
    // Typing on at the end of the data always leaves one 0 byte to type into next.
    if (InInsertMode() && digit != 0 && DataSize() == p + 1) {
        const char zero = 0;
        AppendBuffer(&zero, 1);
        return;
    }
    StepRight();
}

void THexEditControl::TypeCharacter(int c, int p)
{
    quint8 b;
    if (altReleased_) {
        b = AnsiToOemChar(quint8(c));
        if (c != 0 && b == 0)
            return; // the OEM page has no such character
    } else {
        b = ::TypedCharToByte(translation_, quint8(c));
        if (b < 32)
            return;
    }
    altReleased_ = false;
    EndGestureForTyping();
    const char byte = char(b);
    if (InInsertMode()) {
        if (SelLength() > 0)
            ReplaceSelection(&byte, 1);
        else
            InsertBuffer(&byte, 1, p);
    } else {
        WriteTypedByte(document_.ReadByte(p), b, p);
    }
    StepRight();
}

// A typed key ends a selection gesture. Outside insert mode it also ends the selection; in
// insert mode the selection stays for the key to replace, but the step on after it must not
// grow a selection even while Shift is held for a capital: otherwise the step would select the
// byte just typed and the next key would replace it.
void THexEditControl::EndGestureForTyping()
{
    if (!InInsertMode())
        ClearSelection(true);
    else
        selecting_ = false;
}

void THexEditControl::Backspace()
{
    if (SelLength() > 0)
        DeleteSelection();
    DeleteAtCaret(true);
}

void THexEditControl::Delete(bool ctrl)
{
    if (ctrl || (SelLength() > 0 && InInsertMode()))
        DeleteSelection();
    else if (InInsertMode())
        DeleteAtCaret(false);
}
