// SPDX-License-Identifier: MIT
#pragma once

#include "bytestore.h"
#include "undojournal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The bytes a hex view shows and their history, with no widget inside: the byte store (a
// private working file behind a 64 KiB read window), one change mark per byte, the undo
// journal with the gate every edit passes, Modified, undo and redo. The view keeps the
// cursor and the selection; the document only carries them in its records, so that undo and
// redo can say where they were. Positions and counts are 32-bit.
//
// The gate: with no bytes only insertions and appends are allowed; with NoSizeChange only
// edits that keep the size. An allowed edit is journalled before the bytes change, and the
// change is all or nothing: if a write of the working file fails at any point, the bytes go
// back, the record goes, Modified is as it was, and the failure goes on to the caller. A new
// edit drops what could be redone.
class THexDocument
{
public:
    // What the view showed when an edit was journalled or undone: the cursor's byte, its
    // digit column within the byte (digit area only) and area, the selection, and whether
    // insert mode was in force (then change marks do not show and typing sets none).
    struct ViewState
    {
        int CaretPos = 0;
        int CaretDigit = 0;
        bool CaretInChars = false;
        int SelFirst = -1;
        int SelLast = -1;
        int SelAnchor = -1;
        bool InsertMode = false;
    };

    explicit THexDocument(QString workFileName);
    // Deletes the working file, if it is still the one the document made.
    ~THexDocument();
    THexDocument(const THexDocument &) = delete;
    THexDocument &operator=(const THexDocument &) = delete;

    // --- The bytes.
    int DataSize() const { return store_.DataSize(); }
    quint8 ReadByte(int position) const;
    QByteArray Read(int position, int count) const;
    const QString &WorkFileName() const { return store_.FileName(); }
    bool HasWorkFile() const { return store_.IsOpen(); }
    // Empties and closes the working file; the empty file stays on disk until the document
    // goes. The next insertion makes it afresh.
    void CloseWorkFile();

    // --- The read window that painting reads rows through (see TByteStore).
    void EnsureCached(int position, int bytesPerLine)
    {
        store_.EnsureCached(position, bytesPerLine);
    }
    quint8 CachedByte(int position) const { return store_.CachedByte(position); }
    void InvalidateCache() { store_.InvalidateCache(); }
    void ForgetSize() { store_.ForgetSize(); }
    const TByteStore &Store() const { return store_; }
    TByteStore &Store() { return store_; }

    // --- Change marks: one bit a byte, set where the user typed over a byte. Bits past the
    // end of the set count as clear; the set never reaches past the data.
    bool IsMarked(int position) const;
    void Mark(int position);
    void Unmark(int position);
    void CutMarks(int size); // drops the marks at and beyond size
    void ClearMarks() { marks_.clear(); }
    std::size_t MarkCount() const { return marks_.size(); }

    // --- History.
    bool NoSizeChange() const { return noSizeChange_; }
    void SetNoSizeChange(bool value) { noSizeChange_ = value; }
    // A journalled edit was made since the contents were last started afresh.
    bool Modified() const { return modified_; }
    void ClearModified() { modified_ = false; }
    bool CanUndo() const { return journal_.Count() > 0; }
    int UndoCount() const { return journal_.Count(); }
    // The description of the newest record's kind, or "No Undo".
    QString UndoDescription() const;
    bool CanRedo() const { return !redo_.empty(); }
    const TUndoJournal &Journal() const { return journal_; }
    // Empties the journal and what could be redone; Modified stays.
    void ResetUndo();

    // --- The journalled edits. Each returns false, changing nothing, when the gate refuses
    // it; `state` is what the view showed before it.
    bool Insert(int position, QByteArrayView bytes, const ViewState &state);
    bool Append(QByteArrayView bytes, const ViewState &state);
    // Takes out the bytes first..end (end excluded).
    bool Remove(int first, int end, const ViewState &state);
    // Puts bytes in place of first..end (end excluded); `afterRemoval` runs between taking
    // the old bytes out and putting the new ones in (a view places its cursor there).
    bool Replace(int first,
                 int end,
                 QByteArrayView bytes,
                 const ViewState &state,
                 const std::function<void()> &afterRemoval = {});
    // Overwrites one byte as the user typed it, marking it outside insert mode.
    bool Overwrite(int position, quint8 value, const ViewState &state);
    // The gate on its own: journals an edit of any kind (the caller carries it out) and tells
    // whether it was allowed.
    bool RecordEdit(UndoKind kind, int position, int count, int replaced, const ViewState &state);

    // Takes the newest edit back: bytes, marks and Modified. Gives its record, whose view state
    // the view puts back, or nothing when there is none or NoSizeChange forbids it. `now` is
    // the view's state before the undo, which a redo gives back. A failed write leaves bytes
    // and record as they were.
    std::optional<UndoRecord> Undo(const ViewState &now);
    // Takes the last undo back: bytes, marks, Modified and the record; gives the view state
    // from before that undo, or nothing.
    std::optional<ViewState> Redo();

    // --- Raw changes: no gate, no journal, all or nothing (hosts' loads go through the edits;
    // these build contents for tests and benchmarks, and serve the edits).
    void InsertRaw(const char *source, int count, int position);
    // `removed` holds the run's bytes when the caller has them; otherwise they are read first,
    // to be put back if a write fails.
    void RemoveRaw(int first, int end, std::optional<QByteArrayView> removed = std::nullopt);

private:
    // What an undo took back, to do it again.
    struct RedoStep
    {
        UndoRecord record;
        QByteArray newBytes; // the bytes the edit put in (kinds 0, 2, 3, 4)
        bool markedAfter = false;
        bool modifiedAfter = false;
        ViewState viewAfter;
    };

    bool Allowed(UndoKind kind, int count, int replaced);
    void Journal(UndoKind kind, int position, int count, int replaced, const ViewState &state);
    void KeepJournalLimit();
    void DropFailedEdit(bool modifiedBefore);
    template<typename Change>
    bool Carry(UndoKind kind,
               int position,
               int count,
               int replaced,
               const ViewState &state,
               Change change);
    bool UndoChangesSize(const UndoRecord &record) const;
    void ReplaceRaw(int first,
                    int end,
                    QByteArrayView bytes,
                    QByteArrayView removed,
                    const std::function<void()> &afterRemoval = {});
    void EnsureWorkFile();

    TByteStore store_;
    std::vector<bool> marks_;
    TUndoJournal journal_;
    std::vector<RedoStep> redo_;
    bool modified_ = false;
    bool noSizeChange_ = false;
};
