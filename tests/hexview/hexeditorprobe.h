// SPDX-License-Identifier: MIT
#pragma once

// White-box access to what a hex view keeps private: its selection and mode members, its cell
// mapping and layout internals, the raw changes it lays out without a journal, and its
// document for changing the bytes behind its back. What the document offers for reading
// (bytes, journal, read window, marks) is public through THexEditor::Document().
#include "hexview/hexeditor.h"

#include <QByteArray>
#include <QFile>

class HexEditorProbe
{
public:
    explicit HexEditorProbe(THexEditor &editor)
        : e(editor)
    {}

    // The view's own state.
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
    const QImage &CaretBitmap() const { return e.caretBitmap_; }
    std::vector<int> LineStarts() const { return e.mapping_.LineLengths; }

    // The document, to change it without the view's edits.
    THexDocument &Document() { return e.document_; }

    // Mapping.
    int CellToPosition(int col, int row) { return e.CellToPosition(col, row); }
    QPoint PositionToCell(int position, bool charArea)
    {
        return e.PositionToCell(position, charArea);
    }
    int PartnerColumn(int col) const { return e.PartnerColumn(col); }
    int LineStart(int row) { return e.LineStart(row); }

    // Raw changes, laid out as the view lays them out; no journal.
    void AppendRaw(const QByteArray &bytes) { e.AppendRaw(bytes.constData(), int(bytes.size())); }
    void InsertRaw(const QByteArray &bytes, int position)
    {
        e.InsertRaw(bytes.constData(), int(bytes.size()), position);
    }
    void RemoveRange(int first, int endPos, int col, int row)
    {
        e.RemoveRange(first, endPos, col, row);
    }
    void WriteTypedByte(quint8 oldValue, quint8 newValue, int position)
    {
        e.WriteTypedByte(oldValue, newValue, position, e.Col(), e.Row());
    }

    // Internal operations.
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

private:
    THexEditor &e;
};

// The working file's bytes, read from disk by name. Until the document has made its file the
// name may belong to another view's file (one made in the same millisecond), so a document
// without a file holds no bytes here.
inline QByteArray WorkFileBytes(const THexDocument &document)
{
    if (!document.HasWorkFile())
        return QByteArray();
    QFile file(document.WorkFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QByteArray WorkFileBytes(const THexEditor &editor)
{
    return WorkFileBytes(editor.Document());
}
