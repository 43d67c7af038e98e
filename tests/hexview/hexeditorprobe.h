// SPDX-License-Identifier: MIT
#pragma once

// White-box access to a hex view's internals for the test suites: the members and internal
// operations that the public interface does not show.
#include "hexview/hexeditor.h"

#include <QByteArray>
#include <QFile>

class HexEditorProbe
{
public:
    explicit HexEditorProbe(THexEditor &editor)
        : e(editor)
    {}

    // State.
    int SelAnchor() const { return e.selAnchor_; }
    int SelFirst() const { return e.selFirst_; }
    int SelLast() const { return e.selLast_; }
    bool Selecting() const { return e.selecting_; }
    bool InsertToggle() const { return e.insertToggle_; }
    bool InCharArea() const { return e.inCharArea_; }
    bool AltReleased() const { return e.altReleased_; }
    int OffsetColumnChars() const { return e.offsetColumnChars_; }
    int NibblesPerLine() const { return e.NibblesPerLine(); }
    int NibblesPerGroup() const { return e.nibblesPerGroup_; }
    int CacheStart() const { return e.store_.CacheStart(); }
    int CachedSize() const { return e.store_.CachedSize(); }
    quint64 FileReads() const { return e.store_.ReadCount(); }
    quint64 FileWrites() const { return e.store_.WriteCount(); }
    // The working file's write after `calls` more fails once (see TByteStore).
    void FailWriteAfter(int calls) { e.store_.FailWriteAfter(calls); }
    bool WorkFileOpen() const { return e.store_.IsOpen(); }
    std::size_t ChangedBytesSize() const { return e.changedBytes_.size(); }
    const QByteArray &Journal() const { return e.undoJournal_.Data(); }
    bool JournalExists() const { return e.undoJournal_.Exists(); }
    const QImage &CaretBitmap() const { return e.caretBitmap_; }
    std::vector<int> LineStarts() const { return e.mapping_.LineLengths; }

    // Mapping.
    int CellToPosition(int col, int row) { return e.CellToPosition(col, row); }
    QPoint PositionToCell(int position, bool charArea)
    {
        return e.PositionToCell(position, charArea);
    }
    int PartnerColumn(int col) const { return e.PartnerColumn(col); }
    int LineStart(int row) { return e.LineStart(row); }

    // Store and raw operations.
    void EnsureCached(int position) { e.EnsureCached(position); }
    quint8 CachedByte(int position) const { return e.store_.CachedByte(position); }
    void UpdateCache(int position, quint8 value) { e.UpdateCache(position, value); }
    void InvalidateCache() { e.store_.InvalidateCache(); }
    quint8 ReadByteAt(int position) { return e.ReadByteAt(position); }
    void AppendRaw(const QByteArray &bytes) { e.AppendRaw(bytes.constData(), int(bytes.size())); }
    void InsertRaw(const QByteArray &bytes, int position)
    {
        e.InsertRaw(bytes.constData(), int(bytes.size()), position);
    }
    void RemoveRange(int first, int endPos, int col, int row)
    {
        e.RemoveRange(first, endPos, col, row, e.ReadRun(first, endPos - first));
    }
    void MoveBlock(int from, int to, int count) { e.MoveBlock(from, to, count); }
    void SetChangedBit(int position) { e.SetChangedBit(position); }
    void WriteTypedByte(quint8 oldValue, quint8 newValue, int position)
    {
        e.WriteTypedByte(oldValue, newValue, position, e.Col(), e.Row());
    }
    // The working file's bytes, read from disk by name.
    QByteArray FileBytes() const;

    // Journal and navigation internals.
    bool RecordEdit(UndoKind kind, int position, int count, int replaced)
    {
        return e.RecordEdit(kind, position, count, replaced);
    }
    int CaretPosition() { return e.CaretPosition(); }
    bool SeekCaret(int offset, int origin, bool strict)
    {
        return e.SeekCaret(offset, origin, strict);
    }
    bool HandleNavigationKey(Qt::KeyboardModifiers shift, int key)
    {
        return e.HandleNavigationKey(shift, key);
    }
    void MoveColRow(int col, int row) { e.MoveColRow(col, row, true, true); }
    void UpdateGridSize() { e.UpdateGridSize(); }
    void CreateEmptyFile(const QString &name) { e.CreateEmptyFile(name); }

private:
    THexEditor &e;
};

inline QByteArray HexEditorProbe::FileBytes() const
{
    // Until the view creates its file, the name may belong to another view's file (one made
    // in the same millisecond, in this process or another).
    if (!e.store_.IsOpen())
        return QByteArray();
    QFile file(e.WorkFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
