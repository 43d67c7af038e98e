// SPDX-License-Identifier: MIT
#include "cellmapping.h"

// Converts between byte positions and grid cells in both directions. Without UseLineLengths the
// answers are arithmetic on BytesPerLine; with it, the queries go through LineStart, which fills
// and grows the shared table before reading it, so callers prepare nothing. The table begins with
// entry 0 at position 0, because each further entry builds on the last one.
void TCellMapping::FillLineStarts() const
{
    if (LineLengths.empty())
        LineLengths.push_back(0);
    GrowLineStarts(RowCount + 1);
}

void TCellMapping::GrowLineStarts(int entries) const
{
    while (int(LineLengths.size()) < entries)
        LineLengths.push_back(LineLengths.back() + BytesPerLine);
}

int TCellMapping::LineStart(int row) const
{
    if (!UseLineLengths)
        return row * BytesPerLine;
    FillLineStarts();
    GrowLineStarts(row + 2);
    return LineLengths[std::size_t(row)];
}

int TCellMapping::LineLength(int row) const
{
    if (!UseLineLengths)
        return BytesPerLine;
    return LineStart(row + 1) - LineStart(row);
}

int TCellMapping::CellToPosition(int col, int row, bool &inCharArea) const
{
    const int n = NibblesPerLine();
    inCharArea = col > n + 2;
    // Division truncates toward zero, as the offset column (col 0) relies on.
    const int inRow = inCharArea ? col - (n + 3) : (col - 2) / 2;
    // With 16 bytes a row, column 0 of row 1 gives inRow -1 and so byte 15, the last of the row
    // above; in row 0 the sum is -1 and becomes 0.
    const int position = LineStart(row) + inRow;
    return position < 0 ? 0 : position;
}

int TCellMapping::RowOfPosition(int position) const
{
    if (!UseLineLengths)
        return position / BytesPerLine;
    for (int i = 0; i < RowCount; ++i) {
        if (position < LineStart(i))
            return i - 1;
    }
    return RowCount - 1;
}

QPoint TCellMapping::PositionToCell(int position, bool charArea) const
{
    if (position < 0)
        return QPoint(2, 0);
    const int row = RowOfPosition(position);
    const int k = UseLineLengths ? position - LineStart(row) : position % BytesPerLine;
    const int col = charArea ? k + NibblesPerLine() + 3 : 2 * k + 2;
    return QPoint(col, row);
}

int TCellMapping::PartnerColumn(int col, bool &wasChar) const
{
    const int n = NibblesPerLine();
    wasChar = col > n + 2;
    return wasChar ? 2 * (col - n - 3) + 2 : (col - 2) / 2 + n + 3;
}

bool TCellMapping::IsBeyondLineEnd(int col, int row) const
{
    if (!UseLineLengths)
        return false;
    // A row of 5 bytes ends at digit column 11 and, when full rows have 16, at character column
    // 39.
    if (col > NibblesPerLine() + 2)
        return col > LineLength(row) + 2 * BytesPerLine + 2;
    return col > 2 * LineLength(row) + 1;
}
