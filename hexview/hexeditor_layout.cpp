// SPDX-License-Identifier: MIT
// THexEditor: column widths, row count, the offset column and the settings that change them.
#include "hexeditor.h"

#include "platform/exception.h"

#include <QFontMetrics>

#include <limits>

void THexEditor::UpdateGridSize()
{
    store_.ForgetSize();
    const int size = DataSize();
    CutChangedBytes(size);
    const int bpl = mapping_.BytesPerLine;
    if (size <= 0) {
        SetColCount(mapping_.ColCount());
        SetFixedCols(2);
        SetRowCount(1);
        mapping_.RowCount = 1;
        if (mapping_.LineLengths.empty())
            SetLineLength(0, bpl);
    } else {
        const int rows
            = mapping_.UseLineLengths ? RowsFromLineLengths() : int((qint64(size) + bpl - 1) / bpl);
        SetRowCount(std::max(rows, 1));
        mapping_.RowCount = RowCount();
        SetColCount(mapping_.ColCount());
        SetFixedCols(2);
    }
    SetFixedRows(0);
    store_.InvalidateCache();
    UpdateColumnWidths();
}

// The first row, from DataSize / BytesPerLine on, whose start lies at or past the end.
int THexEditor::RowsFromLineLengths()
{
    const int size = DataSize();
    int r = size / mapping_.BytesPerLine;
    int s = 0;
    while (s < size) {
        s = LineStart(r);
        ++r;
    }
    return std::max(0, r - 1);
}

void THexEditor::UpdateColumnWidths()
{
    SetCanvasFont(font());
    const QFontMetrics metrics(CanvasFont());
    charWidth_ = metrics.horizontalAdvance(QStringLiteral("w"));
    UpdateOffsetColumn();

    const int n = NibblesPerLine();
    std::vector<int> widths(std::size_t(ColCount()), charWidth_);
    widths[0] = ColWidths(0);
    widths[1] = showMarkerColumn_ ? charWidth_ : 0;
    // The last digit column of each complete group is double, which leaves a gap behind it.
    for (int c = 2; c <= n + 1; ++c)
        widths[std::size_t(c)] = c % nibblesPerGroup_ == 1 ? 2 * charWidth_ : charWidth_;
    SetColWidths(widths);

    rowHeight_ = metrics.height() + 2;
    SetDefaultRowHeight(rowHeight_);
}

void THexEditor::UpdateOffsetColumn()
{
    const int lastRowStart = LineStart(RowCount() - 1);
    offsetColumnChars_ = OffsetColumnCharsFor(offsetDisplay_, lastRowStart);
    SetColWidths(0, offsetColumnChars_ * charWidth_);
}

void THexEditor::SetBytesPerLine(int value)
{
    if (value < 1 || value > 256)
        throw Exception(QStringLiteral("Invalid BytesPerLine argument"));
    if (value == mapping_.BytesPerLine)
        return;

    // Painting waits until the grid is laid out anew and the cursor is back on its byte.
    struct Freeze
    {
        QWidget *widget;
        bool wasEnabled;
        ~Freeze() { widget->setUpdatesEnabled(wasEnabled); }
    } freeze{this, updatesEnabled()};
    setUpdatesEnabled(false);

    mapping_.ClearLineLengths();
    mapping_.UseLineLengths = false;
    const int first = selFirst_;
    const int anchor = selAnchor_;
    const int last = selLast_;
    const int position = CellToPosition(Col(), Row());
    const bool charArea = inCharArea_;
    mapping_.BytesPerLine = value;
    UpdateGridSize();
    const QPoint cell = PositionToCell(position, charArea);
    MoveColRow(cell.x(), cell.y(), true, true);
    selFirst_ = first;
    selAnchor_ = anchor;
    selLast_ = last;
}

// A group holds two digit columns a byte, counted in an int: at least one byte, and no more
// than that count can hold.
void THexEditor::SetBytesPerColumn(int value)
{
    if (value < 1 || value > std::numeric_limits<int>::max() / 2)
        throw Exception(QStringLiteral("Invalid BytesPerColumn argument"));
    if (value == BytesPerColumn())
        return;
    nibblesPerGroup_ = 2 * value;
    UpdateColumnWidths();
    InvalidateGrid();
}

void THexEditor::SetOffsetDisplay(TOffsetDisplayStyle value)
{
    if (value == offsetDisplay_)
        return;
    offsetDisplay_ = value;
    UpdateOffsetColumn();
    InvalidateGrid();
}

void THexEditor::SetOffsetSeparator(char value)
{
    if (value == offsetSeparator_)
        return;
    offsetSeparator_ = value;
    InvalidateGrid();
}

void THexEditor::SetShowMarkerColumn(bool value)
{
    if (value == showMarkerColumn_)
        return;
    showMarkerColumn_ = value;
    UpdateColumnWidths();
}

void THexEditor::SetUseLineLengths(bool value)
{
    if (value == mapping_.UseLineLengths)
        return;
    mapping_.UseLineLengths = value;
    UpdateGridSize();
    InvalidateGrid();
}

void THexEditor::SetLineLength(int row, int length)
{
    mapping_.FillLineStarts();
    if (length < 1 || length > mapping_.BytesPerLine)
        throw Exception(QStringLiteral("Invalid Line Length argument"));
    mapping_.GrowLineStarts(row + 2);
    const int d = length - LineLength(row);
    if (d != 0) {
        for (std::size_t i = std::size_t(row) + 1; i < mapping_.LineLengths.size(); ++i)
            mapping_.LineLengths[i] += d;
    }
    if (mapping_.UseLineLengths) {
        UpdateGridSize();
        InvalidateGrid();
    }
}

// After the user scrolled, the caret follows its cell, or leaves the window when the cell
// is out of view.
void THexEditor::Scrolled()
{
    const QRect rect = CellRect(Col(), Row());
    if (!rect.isNull())
        SetCaretPos(rect.left(), rect.top());
    else
        SetCaretPos(-50, -50);
}
