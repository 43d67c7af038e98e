// SPDX-License-Identifier: MIT
#include "hexdocument.h"

#include <algorithm>

namespace {

// Kinds whose edit moves runs of bytes or changes the size: the read window must not be
// trusted once they are journalled.
bool MovesRuns(UndoKind kind)
{
    return kind == ukBytesRemoved || kind == ukInsertBuffer || kind == ukReplaceSelection
           || kind == ukAppendBuffer || kind == ukConvert;
}

} // namespace

THexDocument::THexDocument(QString workFileName)
    : store_(std::move(workFileName))
{}

THexDocument::~THexDocument()
{
    // The order matters: the store deletes the file by name only after it has been closed, and
    // holds its lock until then.
    CloseWorkFile();
    store_.Remove();
}

quint8 THexDocument::ReadByte(int position) const
{
    // A read past the end leaves the destination alone, so such a position gives 0.
    char value = 0;
    store_.Read(&value, position, 1);
    return quint8(value);
}

QByteArray THexDocument::Read(int position, int count) const
{
    // A negative count gives an empty array. The zero fill is what a short read leaves in the
    // tail, so the result has the requested length even when the data ends earlier.
    QByteArray bytes(std::max(count, 0), '\0');
    store_.Read(bytes.data(), position, bytes.size());
    return bytes;
}

void THexDocument::CloseWorkFile()
{
    store_.Close();
    // The size just dropped to nothing; the window must not answer for the old contents.
    store_.InvalidateCache();
}

bool THexDocument::IsMarked(int position) const
{
    return position >= 0 && std::size_t(position) < marks_.size() && marks_[std::size_t(position)];
}

void THexDocument::Mark(int position)
{
    // The set grows only as far as the highest mark: marking position 9 in an empty set makes ten
    // entries, the first nine clear.
    if (std::size_t(position) >= marks_.size())
        marks_.resize(std::size_t(position) + 1, false);
    marks_[std::size_t(position)] = true;
}

void THexDocument::Unmark(int position)
{
    if (position >= 0 && std::size_t(position) < marks_.size())
        marks_[std::size_t(position)] = false;
}

void THexDocument::CutMarks(int size)
{
    if (size >= 0 && std::size_t(size) < marks_.size())
        marks_.resize(std::size_t(size));
}

QString THexDocument::UndoDescription() const
{
    const int kind = journal_.NewestKind();
    return kind < 0 ? QStringLiteral("No Undo") : UndoKindDescription(kind);
}

void THexDocument::ResetUndo()
{
    journal_.Clear();
    redo_.clear();
}

bool THexDocument::Allowed(UndoKind kind, int count, int replaced)
{
    // Without bytes there is nothing to overwrite, remove or convert. Under a fixed size a
    // replacement passes only with equal lengths: 4 bytes for 4 is allowed, 5 for 4 is not. An
    // insertion is refused there even when its count is 0.
    bool allowed = DataSize() > 0 || kind == ukInsertBuffer || kind == ukAppendBuffer;
    if (noSizeChange_ && allowed) {
        switch (kind) {
        case ukByteChanged:
        case ukConvert:
            break;
        case ukReplaceSelection:
            allowed = count == replaced;
            break;
        default:
            allowed = false;
            break;
        }
    }
    return allowed;
}

// Appends the record of an allowed edit, saving what the edit is about to take away.
void THexDocument::Journal(
    UndoKind kind, int position, int count, int replaced, const ViewState &state)
{
    UndoRecord record;
    record.Kind = kind;
    // Taken before modified_ is set below, so that undoing the first edit after a clean state
    // brings the clean state back.
    record.OldModified = modified_ ? 1 : 0;
    record.CaretPos = state.CaretPos;
    record.CaretDigit = quint8(state.CaretInChars ? 0 : state.CaretDigit);
    record.CaretInChars = state.CaretInChars ? 1 : 0;
    record.SelFirst = state.SelFirst;
    record.SelLast = state.SelLast;
    record.SelAnchor = state.SelAnchor;
    record.Position = position;
    record.Count = count;
    record.ReplacedCount = kind == ukReplaceSelection ? replaced : 0;
    switch (kind) {
    case ukByteChanged:
    case ukInsertNibble:
    case ukDeleteNibble:
        // Must run before the bytes change, since the old value is read from the store here. In
        // insert mode the old mark is recorded as clear, because marks do not show then.
        record.OldChanged = !state.InsertMode && IsMarked(position) ? 1 : 0;
        record.SavedBytes = QByteArray(1, char(ReadByte(position)));
        break;
    case ukBytesRemoved:
    case ukConvert:
        record.SavedBytes = Read(position, count);
        break;
    case ukReplaceSelection:
        record.SavedBytes = Read(position, replaced);
        break;
    case ukInsertBuffer:
    case ukAppendBuffer:
        // An insertion takes nothing away, so one zero byte stands in the record; undo works from
        // Count and reads the inserted bytes from the store.
        record.SavedBytes = QByteArray(1, '\0');
        break;
    }
    journal_.Append(record);
    modified_ = true;
    if (MovesRuns(kind))
        store_.InvalidateCache();
}

// The journal holds the newest Limit records; the oldest goes only once the newest edit has
// gone through, so that a failed edit leaves the journal as it found it.
void THexDocument::KeepJournalLimit()
{
    while (journal_.Count() > TUndoJournal::Limit)
        journal_.DropOldest();
}

void THexDocument::DropFailedEdit(bool modifiedBefore)
{
    // The newest record is the failed edit's own, because Carry appends it just before running the
    // change.
    journal_.DropNewest();
    modified_ = modifiedBefore;
    store_.InvalidateCache();
}

// Asks the gate, journals the edit and carries out its change; a failing change takes the
// record out again (the change itself has put the bytes back).
template<typename Change>
bool THexDocument::Carry(
    UndoKind kind, int position, int count, int replaced, const ViewState &state, Change change)
{
    if (!Allowed(kind, count, replaced))
        return false;
    // Read before Journal, which sets modified_ to true.
    const bool modifiedBefore = modified_;
    Journal(kind, position, count, replaced, state);
    try {
        change();
    } catch (...) {
        DropFailedEdit(modifiedBefore);
        throw;
    }
    KeepJournalLimit();
    // Reached only when the change went through, so a failed edit keeps the steps that could be
    // redone.
    redo_.clear();
    return true;
}

bool THexDocument::RecordEdit(
    UndoKind kind, int position, int count, int replaced, const ViewState &state)
{
    // The change is empty, so the record stands as soon as the gate lets it pass. The caller must
    // alter the bytes after this call, not before, or the record would save the new bytes as the
    // old ones.
    return Carry(kind, position, count, replaced, state, [] {});
}

bool THexDocument::Insert(int position, QByteArrayView bytes, const ViewState &state)
{
    const int count = int(bytes.size());
    return Carry(ukInsertBuffer, position, count, 0, state, [&] {
        // The marks are cut only after the bytes are in, so a failed write does not cost them.
        // Inserting at 10 keeps marks 0 to 9; the bytes from 10 on have moved.
        InsertRaw(bytes.data(), count, position);
        CutMarks(position);
    });
}

bool THexDocument::Append(QByteArrayView bytes, const ViewState &state)
{
    const int count = int(bytes.size());
    // Read before the insertion makes the data grow; it is also the position from which undo takes
    // the appended bytes out.
    const int old = DataSize();
    return Carry(ukAppendBuffer, old, count, 0, state, [&] {
        CutMarks(old);
        InsertRaw(bytes.data(), count, old);
    });
}

bool THexDocument::Remove(int first, int end, const ViewState &state)
{
    return Carry(ukBytesRemoved, first, end - first, 0, state, [&] {
        // The record just journalled already holds the run, which saves reading it a second time.
        RemoveRaw(first, end, journal_.NewestSavedBytes());
        // Marks behind the removed run would stand on other bytes now.
        CutMarks(first);
    });
}

bool THexDocument::Replace(int first,
                           int end,
                           QByteArrayView bytes,
                           const ViewState &state,
                           const std::function<void()> &afterRemoval)
{
    const int count = int(bytes.size());
    return Carry(ukReplaceSelection, first, count, end - first, state, [&] {
        CutMarks(first);
        ReplaceRaw(first, end, bytes, journal_.NewestSavedBytes(), afterRemoval);
    });
}

bool THexDocument::Overwrite(int position, quint8 value, const ViewState &state)
{
    return Carry(ukByteChanged, position, 1, 0, state, [&] {
        const char byte = char(value);
        // The file comes first: if this write throws, neither the window nor the mark has taken
        // the new value.
        store_.Write(&byte, position, 1);
        store_.UpdateCache(position, value);
        if (!state.InsertMode)
            Mark(position);
    });
}

void THexDocument::EnsureWorkFile()
{
    if (store_.IsOpen())
        return;
    // The working file is made at the first insertion rather than at construction. It starts
    // empty, so no old mark may survive it.
    store_.Create();
    marks_.clear();
}

void THexDocument::InsertRaw(const char *source, int count, int position)
{
    // The size may be remembered only while the window is valid, so the window goes before the
    // file grows and the size query below asks the file.
    store_.InvalidateCache();
    EnsureWorkFile();
    if (DataSize() == 0)
        marks_.clear();
    store_.Insert(source, count, position);
}

void THexDocument::RemoveRaw(int first, int end, std::optional<QByteArrayView> removed)
{
    store_.InvalidateCache();
    // With no open file there are no bytes to take out, and the call does nothing.
    if (!store_.IsOpen())
        return;
    // A run passed in must hold exactly the bytes first..end, since the store uses it to restore
    // the file after a failed write.
    if (removed) {
        store_.Remove(first, end, *removed);
    } else {
        const QByteArray run = Read(first, end - first);
        store_.Remove(first, end, run);
    }
}

// The removal and the insertion of a replacement: if the new bytes cannot go in, the
// removed ones go back into the room they left.
void THexDocument::ReplaceRaw(int first,
                              int end,
                              QByteArrayView bytes,
                              QByteArrayView removed,
                              const std::function<void()> &afterRemoval)
{
    RemoveRaw(first, end, removed);
    if (afterRemoval)
        afterRemoval();
    try {
        InsertRaw(bytes.data(), int(bytes.size()), first);
    } catch (...) {
        InsertRaw(removed.data(), int(removed.size()), first);
        // Passed on so that Carry also drops the record; without it the journal would keep an edit
        // that did not happen.
        throw;
    }
}

bool THexDocument::UndoChangesSize(const UndoRecord &r) const
{
    switch (r.Kind) {
    case ukBytesRemoved:
    case ukInsertBuffer:
    case ukAppendBuffer:
        // An insertion or removal of zero bytes keeps the size, so its undo is allowed even under
        // a fixed size.
        return r.Count != 0;
    case ukReplaceSelection:
        return r.Count != r.ReplacedCount;
    default:
        return false;
    }
}

// While the size is fixed, an undo that would change it is refused like such an edit.
std::optional<UndoRecord> THexDocument::Undo(const ViewState &now)
{
    auto record = journal_.Newest();
    if (!record || (noSizeChange_ && UndoChangesSize(*record)))
        return std::nullopt;
    const UndoRecord &r = *record;
    // Captures mark, Modified and view before the switch alters them; a redo returns to exactly
    // this state.
    RedoStep step{r, {}, IsMarked(r.Position), modified_, now};
    const QByteArrayView saved = r.SavedBytes;
    switch (r.Kind) {
    case ukByteChanged:
        // The typed value exists only in the file, so it must be read before the old byte is
        // written over it.
        step.newBytes = QByteArray(1, char(ReadByte(r.Position)));
        store_.Write(saved.data(), r.Position, 1);
        store_.UpdateCache(r.Position, quint8(saved[0]));
        if (r.OldChanged)
            Mark(r.Position);
        else
            Unmark(r.Position);
        break;
    case ukBytesRemoved:
        InsertRaw(saved.data(), r.Count, r.Position);
        CutMarks(r.Position);
        break;
    case ukInsertBuffer:
    case ukAppendBuffer:
        step.newBytes = Read(r.Position, r.Count);
        // An insertion of zero bytes left nothing to take out.
        if (r.Count > 0)
            RemoveRaw(r.Position, r.Position + r.Count, step.newBytes);
        CutMarks(r.Position);
        break;
    case ukReplaceSelection:
        // The old bytes go in behind the new ones first: if the file cannot grow, nothing has
        // changed yet. If the new ones then cannot be taken out, the old ones come out again.
        step.newBytes = Read(r.Position, r.Count);
        // For 6 bytes that replaced 4 at position 10, the old 4 go in at 16; removing 10..16 then
        // slides them down to 10.
        InsertRaw(saved.data(), r.ReplacedCount, r.Position + r.Count);
        if (r.Count > 0) {
            try {
                RemoveRaw(r.Position, r.Position + r.Count, step.newBytes);
            } catch (...) {
                RemoveRaw(r.Position + r.Count, r.Position + r.Count + r.ReplacedCount, saved);
                throw;
            }
        }
        CutMarks(r.Position);
        break;
    default:
        break; // kinds no edit produces
    }
    // History changes only after the store has succeeded, so a failed write leaves both the
    // journal and the redo list as they were. r refers to the local record and stays readable
    // after the drop.
    journal_.DropNewest();
    modified_ = r.OldModified != 0;
    redo_.push_back(std::move(step));
    return record;
}

std::optional<THexDocument::ViewState> THexDocument::Redo()
{
    // Redoing an edit changes the size exactly when undoing it does, so the same test serves both
    // directions.
    if (redo_.empty() || (noSizeChange_ && UndoChangesSize(redo_.back().record)))
        return std::nullopt;
    const RedoStep &step = redo_.back();
    const UndoRecord &r = step.record;
    switch (r.Kind) {
    case ukByteChanged:
        store_.Write(step.newBytes.constData(), r.Position, 1);
        store_.UpdateCache(r.Position, quint8(step.newBytes.at(0)));
        if (step.markedAfter)
            Mark(r.Position);
        else
            Unmark(r.Position);
        break;
    case ukBytesRemoved:
        // The record's saved bytes are the ones standing there again after the undo, so they serve
        // as the run to restore on failure.
        RemoveRaw(r.Position, r.Position + r.Count, r.SavedBytes);
        CutMarks(r.Position);
        break;
    case ukInsertBuffer:
    case ukAppendBuffer:
        InsertRaw(step.newBytes.constData(), r.Count, r.Position);
        CutMarks(r.Position);
        break;
    case ukReplaceSelection:
        CutMarks(r.Position);
        ReplaceRaw(r.Position, r.Position + r.ReplacedCount, step.newBytes, r.SavedBytes);
        break;
    default:
        break;
    }
    // The record returns with its original OldModified, so it can be undone again. Unlike a new
    // edit, this leaves the remaining redo steps in place.
    journal_.Append(r);
    KeepJournalLimit();
    // Not simply true: if Modified was cleared after the edit, it was false when the undo began,
    // and redo gives false back.
    modified_ = step.modifiedAfter;
    // Copied out because step refers into redo_ and ends with pop_back.
    const ViewState view = step.viewAfter;
    redo_.pop_back();
    return view;
}
