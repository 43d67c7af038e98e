// SPDX-License-Identifier: MIT
// THexEditor: the five journalled edits, the journal gate and undo.
//
// Every edit asks RecordEdit first; an allowed edit is journalled before the bytes change,
// so the journal always holds what is needed to take it back. If the change itself then
// fails (a write of the working file fails, at any point of it), the store puts the bytes
// back and the record is taken out again before the failure goes on to the caller: the
// bytes, cursor, selection and Modified are as they were, and undo must not revert an edit
// that never happened.
#include "hexeditor.h"

#include "platform/exception.h"

#include <algorithm>

namespace {
bool ChangesSize(int kind)
{
    return kind == ukBytesRemoved || kind == ukInsertBuffer || kind == ukReplaceSelection
           || kind == ukAppendBuffer || kind == ukConvert;
}

void CheckCount(int count)
{
    if (count < 0)
        throw Exception(QStringLiteral("Invalid Count"));
}

// Whether taking the record's edit back changes the number of bytes.
bool UndoChangesSize(const UndoRecord &r)
{
    switch (r.Kind) {
    case ukBytesRemoved:
    case ukInsertBuffer:
    case ukAppendBuffer:
        return r.Count != 0;
    case ukReplaceSelection:
        return r.Count != r.ReplacedCount;
    default:
        return false;
    }
}

} // namespace

bool THexEditor::RecordEdit(UndoKind kind, int position, int count, int replacedCount)
{
    bool allowed = DataSize() > 0 || kind == ukInsertBuffer || kind == ukAppendBuffer;
    if (noSizeChange_ && allowed) {
        switch (kind) {
        case ukByteChanged:
        case ukConvert:
            break;
        case ukReplaceSelection:
            allowed = count == replacedCount;
            break;
        default:
            allowed = false;
            break;
        }
    }
    if (allowed) {
        canUndo_ = true;
        WriteUndoRecord(kind, position, count, replacedCount);
        modified_ = true;
    }
    NotifyStateChange();
    return allowed;
}

void THexEditor::WriteUndoRecord(UndoKind kind, int position, int count, int replacedCount)
{
    // Runs of bytes are about to move: the window must not be trusted from here on.
    struct InvalidateOnExit
    {
        TByteStore &store;
        bool active;
        ~InvalidateOnExit()
        {
            if (active)
                store.InvalidateCache();
        }
    } invalidate{store_, ChangesSize(kind)};

    undoDescription_ = UndoKindDescription(kind);
    if (++undoCount_ > TUndoJournal::Limit)
        DropOldestUndo();

    UndoRecord record;
    record.Kind = kind;
    record.OldModified = modified_ ? 1 : 0;
    record.CaretPos = CellToPosition(Col(), Row());
    record.CaretInChars = inCharArea_ ? 1 : 0;
    if (!inCharArea_)
        record.CaretDigit = quint8(Col() - PositionToCell(record.CaretPos, false).x());
    record.SelFirst = selFirst_;
    record.SelLast = selLast_;
    record.SelAnchor = selAnchor_;
    record.Position = position;
    record.Count = count;
    record.ReplacedCount = kind == ukReplaceSelection ? replacedCount : 0;
    switch (kind) {
    case ukByteChanged:
    case ukInsertNibble:
    case ukDeleteNibble:
        record.OldChanged = IsByteChanged(position) ? 1 : 0;
        record.SavedBytes = QByteArray(1, char(ReadByteAt(position)));
        break;
    case ukBytesRemoved:
    case ukConvert:
    case ukReplaceSelection: {
        const int saved = kind == ukReplaceSelection ? replacedCount : count;
        record.SavedBytes = QByteArray(std::max(saved, 0), '\0');
        ReadBlockAt(record.SavedBytes.data(), position, int(record.SavedBytes.size()));
        break;
    }
    case ukInsertBuffer:
    case ukAppendBuffer:
        record.SavedBytes = QByteArray(1, '\0');
        break;
    }
    undoJournal_.Append(record);
}

void THexEditor::DropOldestUndo()
{
    undoJournal_.DropOldest();
    --undoCount_;
}

// Takes the newest record out of the journal (its edit failed, or was taken back) and
// brings the undo state in line with the records left.
void THexEditor::DropNewestRecord()
{
    undoJournal_.DropNewest();
    undoCount_ = std::max(undoCount_ - 1, 0);
    const auto newest = undoJournal_.Newest();
    undoDescription_ = newest ? UndoKindDescription(newest->Kind) : QStringLiteral("No Undo");
    canUndo_ = undoCount_ > 0;
}

void THexEditor::Carry(const std::function<void()> &change)
{
    try {
        change();
    } catch (...) {
        // The store has put the bytes back; the cursor, the selection and Modified go back to
        // what the edit's record saved, and the record goes.
        const auto record = undoJournal_.Newest();
        DropNewestRecord();
        store_.InvalidateCache();
        UpdateGridSize();
        if (record) {
            modified_ = record->OldModified != 0;
            RestoreCursor(*record);
        }
        InvalidateGrid();
        throw;
    }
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
        CellToPosition(Col(), Row());
        const QPoint cell = PositionToCell(selFirst_, inCharArea_);
        range.Col = cell.x();
        range.Row = cell.y();
    }
    CutChangedBytes(range.First);
    return range;
}

void THexEditor::DeleteSelection()
{
    const Range range = EditRange();
    if (RecordEdit(ukBytesRemoved, range.First, range.EndPos - range.First, 0))
        Carry([&] {
            RemoveRange(range.First, range.EndPos, range.Col, range.Row,
                        undoJournal_.NewestSavedBytes());
        });
}

// The positions and counts of the public edits are checked before anything is journalled: a
// bad one raises its message and changes nothing.
void THexEditor::InsertBuffer(const char *buffer, int count, int position)
{
    if (position < 0 || position > DataSize())
        throw Exception(QStringLiteral("Invalid Position"));
    CheckCount(count);
    if (!RecordEdit(ukInsertBuffer, position, count, 0))
        return;
    Carry([&] { InsertRaw(buffer, count, position); });
    CutChangedBytes(position);
    // A buffer inserted at the cursor comes out selected; nothing to select for no bytes.
    if (count > 0 && position == CellToPosition(Col(), Row())) {
        selAnchor_ = selFirst_ = position;
        selLast_ = position + count - 1;
        NotifyStateChange();
    }
    InvalidateGrid();
}

void THexEditor::AppendBuffer(const char *buffer, int count)
{
    CheckCount(count);
    if (!RecordEdit(ukAppendBuffer, DataSize(), count, 0))
        return;
    CutChangedBytes(DataSize());
    const int old = DataSize();
    Carry([&] { AppendRaw(buffer, count); });
    if (count > 0) {
        CellToPosition(Col(), Row());
        const QPoint cell = PositionToCell(old, inCharArea_);
        MoveColRow(cell.x(), cell.y(), true, true);
        selAnchor_ = selFirst_ = old;
        selLast_ = old + count - 1;
    }
    NotifyStateChange();
    InvalidateGrid();
}

void THexEditor::ReplaceSelection(const char *buffer, int count)
{
    CheckCount(count);
    if (SelLength() == 0) {
        InsertBuffer(buffer, count, SelStart());
        return;
    }
    if (noSizeChange_ && count >= 1) {
        if (count > SelLength()) {
            count = SelLength();
        } else if (count < SelLength()) {
            SetSelStart(std::min(SelStart(), SelEnd()));
            SetSelEnd(SelStart() + count - 1);
        }
    }
    if (!RecordEdit(ukReplaceSelection, selFirst_, count, SelLength()))
        return;
    const int c0 = Col();
    const int r0 = Row();
    const Range range = EditRange();
    Carry([&] {
        const QByteArrayView replaced = undoJournal_.NewestSavedBytes();
        RemoveRange(range.First, range.EndPos, range.Col, range.Row, replaced);
        try {
            InsertRaw(buffer, count, range.First);
        } catch (...) {
            // The new bytes did not go in: the replaced ones, saved in the edit's record, go
            // back into the room they left.
            InsertRaw(replaced.data(), int(replaced.size()), range.First);
            throw;
        }
    });
    CutChangedBytes(std::max(range.First, 0));
    if (count > 0 && CellToPosition(c0, r0) == range.First && range.First < DataSize()) {
        MoveColRow(c0, r0, true, true);
        selAnchor_ = selFirst_ = range.First;
        selLast_ = range.First + count - 1;
        NotifyStateChange();
    }
}

void THexEditor::DeleteAtCaret(bool backspace)
{
    const int a = CaretPosition();
    if (backspace) {
        if (a == 0)
            return;
        if (RecordEdit(ukBytesRemoved, a - 1, 1, 0)) {
            Carry([&] { RemoveRange(a - 1, a, Col(), Row(), undoJournal_.NewestSavedBytes()); });
            // The marks behind the removed byte would stand on the wrong bytes now.
            CutChangedBytes(a - 1);
            SeekCaret(a - 1, 0, true);
        }
    } else {
        if (a == DataSize())
            return;
        if (RecordEdit(ukBytesRemoved, a, 1, 0)) {
            Carry([&] { RemoveRange(a, a + 1, Col(), Row(), undoJournal_.NewestSavedBytes()); });
            CutChangedBytes(a);
        }
    }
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

// While the size is fixed, an undo that would change it is refused like such an edit.
bool THexEditor::Undo()
{
    const auto record = undoJournal_.Newest();
    if (!record || (noSizeChange_ && UndoChangesSize(*record)))
        return false;
    const UndoRecord &r = *record;
    const char *saved = r.SavedBytes.constData();
    switch (r.Kind) {
    case ukByteChanged:
        WriteByteAt(r.Position, quint8(saved[0]));
        UpdateCache(r.Position, quint8(saved[0]));
        if (r.OldChanged)
            SetChangedBit(r.Position);
        else if (std::size_t(r.Position) < changedBytes_.size())
            changedBytes_[std::size_t(r.Position)] = false;
        break;
    case ukBytesRemoved:
        InsertRaw(saved, r.Count, r.Position);
        CutChangedBytes(r.Position);
        break;
    case ukInsertBuffer:
    case ukAppendBuffer:
        if (r.Count > 0)
            RemoveRange(r.Position, r.Position + r.Count, 2, 0, ReadRun(r.Position, r.Count));
        CutChangedBytes(r.Position);
        break;
    case ukReplaceSelection:
        // The old bytes go in behind the new ones first: if the file cannot grow, nothing has
        // changed yet and the record stays for another try. If the new ones then cannot be
        // taken out, the old ones come out again.
        InsertRaw(saved, r.ReplacedCount, r.Position + r.Count);
        if (r.Count > 0) {
            try {
                RemoveRange(r.Position, r.Position + r.Count, 2, 0, ReadRun(r.Position, r.Count));
            } catch (...) {
                RemoveRaw(r.Position + r.Count, r.Position + r.Count + r.ReplacedCount,
                          r.SavedBytes);
                UpdateGridSize();
                throw;
            }
        }
        CutChangedBytes(r.Position);
        break;
    default:
        break; // kinds no edit produces
    }
    DropNewestRecord();
    modified_ = r.OldModified != 0;
    RestoreCursor(r);
    NotifyStateChange();
    InvalidateGrid();
    return true;
}

// Puts the cursor back on the byte, area and digit it had before the edit, then the
// selection as it was.
void THexEditor::RestoreCursor(const UndoRecord &r)
{
    const int size = DataSize();
    QPoint cell(2, 0);
    if (size > 0) {
        const int position = std::clamp(int(r.CaretPos), 0, size - 1);
        cell = PositionToCell(position, r.CaretInChars != 0);
        if (!r.CaretInChars && position == r.CaretPos)
            cell.rx() += r.CaretDigit;
    }
    MoveColRow(cell.x(), cell.y(), true, true);
    selecting_ = false;
    selFirst_ = r.SelFirst;
    selLast_ = r.SelLast;
    selAnchor_ = r.SelAnchor;
}
