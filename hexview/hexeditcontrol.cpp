// SPDX-License-Identifier: MIT
// THexEditControl: the document, rows, settings, cursor and selection, and the moves.
#include "hexeditcontrol.h"

#include "platform/exception.h"

#include <algorithm>

// Keeps the cursor, the selection and the row layout of a hex view in step with the bytes of its
// document. A move given as a byte goes through MoveTo, which splits it into row and offset;
// MoveToRow clamps it to the data, and Land first settles the selection and then stores the
// cursor. The three selection fields and the gesture flag are shared by moves, setters and edits,
// and clearing the selection also ends the gesture. UpdateRows has to run after a change of the
// size or the row layout, since row counts are stored, not computed on demand. The client hears of
// each step through callbacks.
THexEditControl::THexEditControl(QString workFileName)
    : document_(std::move(workFileName))
{}

void THexEditControl::CreateEmptyFile(const QString &name)
{
    document_.CloseWorkFile();
    documentName_ = name;
    ResetUndo();
    // Cleared here because the MoveTo below does not do it: with no data, MoveToRow and Land leave
    // the selection alone.
    ClearSelection(false);
    document_.ClearMarks();
    UpdateRows();
    document_.ClearModified();
    MoveTo(THexCursor());
}

void THexEditControl::ResetUndo()
{
    document_.ResetUndo();
    client_->UndoReset();
}

// --- Rows.

void THexEditControl::UpdateRows()
{
    document_.ForgetSize();
    const int size = DataSize();
    document_.CutMarks(size);
    const int bpl = rows_.BytesPerLine;
    if (size <= 0) {
        // Empty data still has one row, so the cursor at position 0 has a row to stand in.
        rows_.RowCount = 1;
        if (rows_.LineLengths.empty())
            SetLineLength(0, bpl);
    } else {
        // Rounds up: 33 bytes in rows of 16 give (33 + 15) / 16 = 3 rows. The sum is taken in 64
        // bits because a size near the int limit would overflow.
        const int rows
            = rows_.UseLineLengths ? RowsFromLineLengths() : int((qint64(size) + bpl - 1) / bpl);
        rows_.RowCount = std::max(rows, 1);
    }
    document_.InvalidateCache();
    client_->RowsChanged();
}

// The first row, from DataSize / BytesPerLine on, whose start lies at or past the end.
int THexEditControl::RowsFromLineLengths() const
{
    const int size = DataSize();
    // No row is longer than BytesPerLine, so no row before this one can start past the end and the
    // search may begin here. With 25 bytes, BytesPerLine 16 and rows of 10, r starts at 1, the
    // starts read are 10, 20 and 30, r ends at 4 and the result is 3.
    int r = size / rows_.BytesPerLine;
    int s = 0;
    while (s < size) {
        s = rows_.LineStart(r);
        ++r;
    }
    return std::max(0, r - 1);
}

void THexEditControl::SetBytesPerLine(int value)
{
    if (value < 1 || value > MaxBytesPerLine)
        throw Exception(QStringLiteral("Invalid BytesPerLine argument"));
    // Leaving early here also keeps individual row lengths, which a real change drops.
    if (value == rows_.BytesPerLine)
        return;
    rows_.ClearLineLengths();
    rows_.UseLineLengths = false;
    // Saved because the MoveTo below ends the selection or, during a gesture, grows it.
    const int first = selFirst_;
    const int anchor = selAnchor_;
    const int last = selLast_;
    const THexCursor cursor = cursor_;
    rows_.BytesPerLine = value;
    UpdateRows();
    // Needs the rows already counted with the new width, since MoveTo turns the byte into a row
    // and an offset.
    MoveTo(THexCursor{cursor.Position, cursor.CharArea, 0});
    selFirst_ = first;
    selAnchor_ = anchor;
    selLast_ = last;
}

void THexEditControl::InsertRaw(const char *source, int count, int position)
{
    document_.InsertRaw(source, count, position);
    UpdateRows();
}

void THexEditControl::RemoveRange(int first, int end, const THexCursor &at)
{
    document_.RemoveRaw(first, end);
    PlaceCursorAfterRemoval(at);
}

void THexEditControl::SetUseLineLengths(bool value)
{
    if (value == rows_.UseLineLengths)
        return;
    rows_.UseLineLengths = value;
    UpdateRows();
    client_->AllChanged();
}

void THexEditControl::SetLineLength(int row, int length)
{
    rows_.FillLineStarts();
    if (length < 1 || length > rows_.BytesPerLine)
        throw Exception(QStringLiteral("Invalid Line Length argument"));
    // The start of the next row marks the end of this one, so entry row + 1 must exist.
    rows_.GrowLineStarts(row + 2);
    // LineLengths holds row starts, not lengths. Shortening row 1 from 16 to 10 gives d = -6, and
    // the starts of row 2 and of each later stored row move down by 6.
    const int d = length - rows_.LineLength(row);
    if (d != 0) {
        for (std::size_t i = std::size_t(row) + 1; i < rows_.LineLengths.size(); ++i)
            rows_.LineLengths[i] += d;
    }
    if (rows_.UseLineLengths) {
        UpdateRows();
        client_->AllChanged();
    }
}

// --- Settings.

// Insert mode needs the host's permission and is never in force while the size is fixed.
void THexEditControl::SetAllowInsertMode(bool value)
{
    allowInsertMode_ = NoSizeChange() ? false : value;
    Notify();
}

void THexEditControl::SetNoSizeChange(bool value)
{
    document_.SetNoSizeChange(value);
    // Must follow the document's setter, because SetAllowInsertMode asks NoSizeChange. The
    // permission is overwritten with false, so switching NoSizeChange off later does not bring
    // insert mode back.
    SetAllowInsertMode(allowInsertMode_);
}

void THexEditControl::ToggleInsertMode()
{
    insertToggle_ = !insertToggle_;
    client_->InsertToggled();
    document_.ClearMarks();
    client_->AllChanged();
    Notify();
}

bool THexEditControl::IsByteChanged(int position) const
{
    return !InInsertMode() && document_.IsMarked(position);
}

// --- The cursor.

int THexEditControl::CaretPosition() const
{
    return std::min(std::max(cursor_.Position, 0), std::max(0, DataSize() - 1));
}

THexDocument::ViewState THexEditControl::CurrentViewState() const
{
    THexDocument::ViewState state;
    state.CaretPos = cursor_.Position;
    state.CaretInChars = cursor_.CharArea;
    if (!cursor_.CharArea)
        state.CaretDigit = cursor_.Digit;
    state.SelFirst = selFirst_;
    state.SelLast = selLast_;
    state.SelAnchor = selAnchor_;
    state.InsertMode = InInsertMode();
    return state;
}

// --- Selection.

namespace {
// The second test rules out the empty selection of insert mode, such as anchor 5, first 5, last 4.
bool HasSelection(int anchor, int first, int last)
{
    return anchor != -1 && first <= last;
}
} // namespace

int THexEditControl::SelStart() const
{
    if (HasSelection(selAnchor_, selFirst_, selLast_))
        return selAnchor_;
    return cursor_.Position;
}

void THexEditControl::SetSelStart(int value)
{
    if (value < 0 || value >= DataSize())
        throw Exception(QStringLiteral("Invalid SelStart"));
    // This also ends a gesture, so the move below places the cursor without growing a selection.
    ClearSelection(true);
    MoveTo(THexCursor{value, cursor_.CharArea, 0});
}

int THexEditControl::SelEnd() const
{
    if (!HasSelection(selAnchor_, selFirst_, selLast_))
        return cursor_.Position;
    // The anchor may be either end. For bytes 3..8 selected leftwards from 8, SelStart is 8 and
    // SelEnd is 3; for a single byte both are that byte.
    return selLast_ == selAnchor_ ? selFirst_ : selLast_;
}

void THexEditControl::SetSelEnd(int value)
{
    if (value < 0 || value >= DataSize())
        throw Exception(QStringLiteral("Invalid SelEnd"));
    // Resets the anchor to -1, so ExtendSelection takes a fresh one at the cursor.
    ClearSelection(true);
    ExtendSelection(cursor_.Position, value);
}

int THexEditControl::SelLength() const
{
    if (!HasSelection(selAnchor_, selFirst_, selLast_))
        return 0;
    return selLast_ - selFirst_ + 1;
}

bool THexEditControl::IsSelected(int position) const
{
    // An empty selection needs no test of its own: with first one above last, no position fits
    // between them.
    return selAnchor_ != -1 && selFirst_ <= position && position <= selLast_;
}

void THexEditControl::SetSelectedRun(int first, int last)
{
    selAnchor_ = selFirst_ = first;
    selLast_ = last;
}

void THexEditControl::SelectRun(int first, int last)
{
    // Checks first and moves the cursor. It has to come before the run is stored, because it
    // clears the selection; last is not checked here.
    SetSelStart(first);
    SetSelectedRun(first, last);
    client_->BytesChanged(first, last);
    Notify();
}

// Everything selected from byte 0, the cursor on it, in the area it is in.
void THexEditControl::SelectAll()
{
    if (DataSize() == 0)
        return;
    SelectRun(0, DataSize() - 1);
}

void THexEditControl::ClearSelection(bool repaint)
{
    selecting_ = false;
    // Kept before the reset, so the client can repaint the bytes that were selected.
    const int first = selFirst_;
    const int last = selLast_;
    selFirst_ = selAnchor_ = selLast_ = -1;
    if (repaint)
        client_->BytesChanged(first, last);
    Notify();
}

void THexEditControl::ExtendSelection(int oldPosition, int newPosition)
{
    int g = newPosition;
    const int oldFirst = selFirst_;
    const int oldLast = selLast_;
    if (selAnchor_ == -1) {
        selAnchor_ = oldPosition;
        // In insert mode, a fresh move from 5 to 6 selects 5..5, and one from 5 to 4 takes the
        // anchor back to 4 and selects 4..4. A step between the two digits of one byte has g equal
        // to the anchor and selects that byte.
        if (InInsertMode()) {
            if (g < selAnchor_)
                --selAnchor_;
            else if (g > selAnchor_)
                --g;
        }
        selFirst_ = std::min(g, selAnchor_);
        selLast_ = std::max(g, selAnchor_);
        client_->BytesChanged(selFirst_, selLast_);
    } else {
        if (g < selAnchor_) {
            selFirst_ = g;
            selLast_ = selAnchor_;
        } else {
            // With anchor 5, a cursor on 8 selects 5..7; back on 5 it gives last 4, the empty
            // selection.
            if (InInsertMode())
                --g;
            selFirst_ = selAnchor_;
            selLast_ = g;
        }
        // Only the stretch each end travelled is reported: growing 3..7 to 3..9 reports 3..3 and
        // 7..9.
        client_->BytesChanged(std::min(selFirst_, oldFirst), std::max(selFirst_, oldFirst));
        client_->BytesChanged(std::min(selLast_, oldLast), std::max(selLast_, oldLast));
    }
    Notify();
}

void THexEditControl::StartShiftGesture()
{
    if (!selecting_)
        ClearSelection(true);
    // Set after ClearSelection, which would switch it off again.
    selecting_ = true;
}

void THexEditControl::StartMouseGesture(bool doubleClick)
{
    ClearSelection(true);
    if (!doubleClick)
        selecting_ = true;
}

// --- Moves.

// The acceptance test of the class comment, for a target given as a byte.
void THexEditControl::MoveTo(const THexCursor &target)
{
    // Reached for example by MoveToLastByte with no data, where DataSize() - 1 is -1. The second
    // call has position 0, so it does not recurse further.
    if (target.Position < 0) {
        MoveTo(THexCursor());
        return;
    }
    const int row = rows_.RowOfPosition(target.Position);
    MoveToRow(row, target.Position - rows_.LineStart(row), target.CharArea, target.Digit);
}

// The acceptance test of the class comment, for a target given as a place in a row.
void THexEditControl::MoveToRow(int row, int offset, bool charArea, int digit)
{
    const int size = DataSize();
    if (size < 1) {
        if (row == 0 && offset == 0 && !charArea && digit == 0)
            Land(THexCursor());
        return;
    }
    // Clearing also resets the gesture flag, so a gesture whose key or button is no longer held
    // cannot grow the selection in Land.
    if (!Held())
        ClearSelection(true);
    const int position = std::max(0, rows_.LineStart(row) + offset);
    if (position >= size) {
        Land(THexCursor{size - 1, cursor_.CharArea, 0});
    } else if (rows_.UseLineLengths && offset >= rows_.LineLength(row)) {
        // Applies only to rows of individual lengths. In even rows an offset past the row simply
        // counts on into the next: row 0, offset 16 is byte 16.
        Land(THexCursor{rows_.LineStart(row) + rows_.LineLength(row) - 1, cursor_.CharArea, 0});
    } else {
        Land(THexCursor{position, charArea, charArea ? 0 : std::clamp(digit, 0, 1)});
    }
}

void THexEditControl::MoveToRow(int row)
{
    // The offset in the row is kept, not a distance in bytes, as rows may differ in length. From
    // offset 12 into a row of 10 bytes the cursor lands on that row's byte 9.
    const int start = rows_.LineStart(CursorRow());
    MoveToRow(row, cursor_.Position - start, cursor_.CharArea, cursor_.Digit);
}

void THexEditControl::RefuseMove(const std::optional<THexCursor> &landing)
{
    if (DataSize() < 1)
        return;
    if (!Held())
        ClearSelection(true);
    if (landing)
        Land(*landing);
}

// An accepted move: the selection grows from the cursor's byte while a gesture is under way,
// else it ends; then the cursor is on its new place (with no data, nothing but that).
void THexEditControl::Land(const THexCursor &target)
{
    if (DataSize() >= 1) {
        if (selecting_)
            ExtendSelection(cursor_.Position, target.Position);
        else
            ClearSelection(true);
    }
    // Stored only now, because ExtendSelection above needs the byte the cursor is leaving.
    cursor_ = target;
    client_->CursorPlaced();
}

void THexEditControl::MoveLeft()
{
    // In the digits, Left goes from byte 5 digit 1 to byte 5 digit 0, then to byte 4 digit 1. On
    // the first digit of byte 0 no move is made and a selection stays, while in the characters
    // byte 0 is still a move and can end it.
    const int p = cursor_.Position;
    if (cursor_.CharArea)
        MoveTo(THexCursor{std::max(p - 1, 0), true, 0});
    else if (cursor_.Digit > 0)
        MoveTo(THexCursor{p, false, cursor_.Digit - 1});
    else if (p >= 1)
        MoveTo(THexCursor{p - 1, false, 1});
}

void THexEditControl::MoveRight()
{
    const int p = cursor_.Position;
    if (cursor_.CharArea)
        MoveTo(THexCursor{std::min(p + 1, DataSize() - 1), true, 0});
    else if (cursor_.Digit == 0)
        MoveTo(THexCursor{p, false, 1});
    else if (p + 1 < DataSize())
        MoveTo(THexCursor{p + 1, false, 0});
}

void THexEditControl::StepRight()
{
    // This ends the gesture too, so the step selects nothing even with Shift held.
    if (!InInsertMode())
        ClearSelection(true);
    MoveRight();
}

void THexEditControl::MoveUp()
{
    const int row = CursorRow();
    if (row >= 1)
        MoveToRow(row - 1);
}

void THexEditControl::MoveDown()
{
    const int row = CursorRow();
    if (row + 1 < RowCount())
        MoveToRow(row + 1);
}

void THexEditControl::MoveToFirstByte()
{
    MoveToRow(0, 0, cursor_.CharArea, 0);
}

void THexEditControl::MoveToRowStart()
{
    MoveToRow(CursorRow(), 0, cursor_.CharArea, 0);
}

void THexEditControl::MoveToLastByte()
{
    MoveTo(THexCursor{DataSize() - 1, cursor_.CharArea, 0});
}

void THexEditControl::MoveToRowEnd()
{
    // The byte before the next row's start. With 40 bytes in rows of 16, row 2 would end at 47,
    // which is cut to 39.
    const int end = rows_.LineStart(CursorRow() + 1) - 1;
    MoveTo(THexCursor{std::min(end, DataSize() - 1), cursor_.CharArea, 0});
}

void THexEditControl::MoveToRowLastCharacter()
{
    // The offset may lie past a short row or the data; MoveToRow brings it back.
    MoveToRow(CursorRow(), rows_.BytesPerLine - 1, true, 0);
}

void THexEditControl::SwitchArea()
{
    if (DataSize() > 0)
        MoveTo(THexCursor{cursor_.Position, !cursor_.CharArea, 0});
}

bool THexEditControl::SeekCaret(int offset, int origin, bool strict)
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
        // An unknown origin stays on the cursor's byte and ignores the offset.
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
    // With 10 bytes, origin 2 and offset 1 the target is 10: it becomes 9, or with strict the call
    // returns false before the cursor or selection is touched.
    if (target >= DataSize()) {
        target = DataSize() - 1;
        if (strict)
            return false;
    }
    SetSelStart(target);
    return true;
}

bool THexEditControl::GoTo(const QString &offset, QString *reason)
{
    const auto target = ParseGoToOffset(offset, CaretPosition(), DataSize(), reason);
    if (!target)
        return false;
    SetSelStart(*target);
    return true;
}

// --- Copy and paste.

// The selected bytes, or the cursor's byte when nothing is selected; none with no data.
QByteArray THexEditControl::CopiedBytes(int &position) const
{
    if (DataSize() == 0)
        return QByteArray();
    if (SelLength() > 0) {
        // Takes the low end, not SelStart, which is the high end after a leftward selection.
        position = selFirst_;
        return document_.Read(position, SelLength());
    }
    position = cursor_.Position;
    return document_.Read(position, 1);
}

std::optional<QString> THexEditControl::CopyText(THexCopyFormat format,
                                                 const THexTextLayout &layout) const
{
    int position = 0;
    const QByteArray bytes = CopiedBytes(position);
    if (bytes.isEmpty())
        return std::nullopt;
    // The leading :: is needed, because the member of the same name hides the free function.
    return ::CopyText(format, bytes, position, layout);
}

bool THexEditControl::Paste(const QString &text)
{
    const int p = cursor_.Position;
    const auto bytes
        = cursor_.CharArea ? ParseCharacterText(text, translation_) : ParseHexText(text);
    // Parsing comes first, so unsuitable text leaves selection and data untouched.
    if (!bytes)
        return false;
    const int count = int(bytes->size());
    if (SelLength() > 0)
        return ReplaceSelection(bytes->constData(), count);
    if (InInsertMode() || DataSize() == 0)
        return InsertBuffer(bytes->constData(), count, std::min(p, DataSize()));
    // Overwriting is replacing the bytes from the cursor on, as many as the text has or the
    // data holds; under NoSizeChange the replacement cuts the text to them.
    SetSelStart(p);
    // With the cursor on 8 of 10 bytes and 5 bytes of text, this selects 8..9; the replacement
    // then grows the data to 13, or under NoSizeChange writes only 2 bytes. Insert mode has
    // returned above, so both ends are included.
    SetSelEnd(std::min(p + count, DataSize()) - 1);
    return ReplaceSelection(bytes->constData(), count);
}

TCursorValues THexEditControl::CursorValues() const
{
    if (DataSize() == 0)
        return TCursorValues();
    const int p = CaretPosition();
    // Near the end fewer than four bytes are read: on byte 8 of 10, two.
    return TCursorValues::Read(p, document_.Read(p, std::min(4, DataSize() - p)));
}
