// SPDX-License-Identifier: MIT
#pragma once

// White-box access to what a hex view keeps private: the edit control behind it (its
// selection and mode members, its rows, the raw changes it makes without a journal, and its
// document for changing the bytes behind the view's back), and the view's own cell mapping and
// layout internals. What the document offers for reading (bytes, journal, read window, marks)
// is public through THexEditor::Document().
#include "hexview/hexeditor.h"
#include "hexview/hexeditor_p.h"

#include <QByteArray>
#include <QFile>

class HexEditorProbe
{
public:
    explicit HexEditorProbe(THexEditor &editor)
        : e(editor)
    {}

    // The edit control the view shows.
    THexEditControl &Control() { return e.d_->control; }
    const THexEditControl &Control() const { return e.d_->control; }

    // The editing state.
    int SelAnchor() const { return Control().SelAnchor(); }
    int SelFirst() const { return Control().SelFirst(); }
    int SelLast() const { return Control().SelLast(); }
    bool Selecting() const { return Control().Selecting(); }
    bool InsertToggle() const { return Control().InsertToggle(); }
    bool AltReleased() const { return Control().AltReleased(); }
    // The area the cursor is in.
    bool InCharArea() const { return Control().Cursor().CharArea; }
    // The view's layout.
    int OffsetColumnChars() const { return e.d_->offsetColumnChars; }
    int NibblesPerLine() const { return e.d_->NibblesPerLine(); }
    int NibblesPerGroup() const { return e.d_->nibblesPerGroup; }
    const QImage &CaretBitmap() const { return e.d_->caretBitmap; }
    std::vector<int> LineStarts() const { return Control().Rows().LineLengths; }

    // The document, to change it without the view's edits.
    THexDocument &Document() { return Control().Document(); }

    // Mapping.
    int CellToPosition(int col, int row)
    {
        bool inCharArea = false;
        return Control().Rows().CellToPosition(col, row, inCharArea);
    }
    QPoint PositionToCell(int position, bool charArea)
    {
        return Control().Rows().PositionToCell(position, charArea);
    }
    int PartnerColumn(int col) const { return e.d_->PartnerColumn(col); }
    int LineStart(int row) { return Control().Rows().LineStart(row); }

    // Raw changes, laid out as the view lays them out; no journal.
    void AppendRaw(const QByteArray &bytes)
    {
        Control().InsertRaw(bytes.constData(), int(bytes.size()), e.DataSize());
    }
    void InsertRaw(const QByteArray &bytes, int position)
    {
        Control().InsertRaw(bytes.constData(), int(bytes.size()), position);
    }
    // Afterwards the cursor is on the cell (col, row), or on the last byte when that cell lies
    // past the end.
    void RemoveRange(int first, int endPos, int col, int row)
    {
        const auto place = e.d_->PlaceOf(col);
        const int start = LineStart(row);
        Control().RemoveRange(first, endPos,
                              THexCursor{start + place.Offset, place.CharArea, place.Digit});
    }
    void WriteTypedByte(quint8 oldValue, quint8 newValue, int position)
    {
        Control().WriteTypedByte(oldValue, newValue, position);
    }

    // Internal operations.
    bool SeekCaret(int offset, int origin, bool strict)
    {
        return Control().SeekCaret(offset, origin, strict);
    }
    void MoveColRow(int col, int row) { e.MoveColRow(col, row, true, true); }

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
