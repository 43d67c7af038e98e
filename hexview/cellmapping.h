// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

#include <vector>

// Where a hex view shows each byte. With BPL bytes a row and N = 2 × BPL digit columns,
// the grid has 3 × BPL + 3 columns:
//   0            offset column (where the row starts)
//   1            marker column
//   2 .. N+1     hexadecimal area: byte k of a row in columns 2 + 2k and 3 + 2k
//   N+2          gap column, always blank
//   N+3 .. N+2+BPL  character area: byte k of a row in column N + 3 + k
// Rows hold BPL bytes each, unless UseLineLengths switches on the line-start table, whose
// entry r is the position at which row r starts. The queries grow the table with full rows
// as far as they look; a row past its end would start where those full rows put it, so the
// growth changes no answer (it is why the table may grow behind a const query).
//
// RowCount is the number of rows the data needs; the line-start table is filled up to it.
class TCellMapping
{
public:
    int BytesPerLine = 16;
    int RowCount = 1;
    bool UseLineLengths = false;
    mutable std::vector<int> LineLengths;

    int NibblesPerLine() const { return 2 * BytesPerLine; }
    int GapColumn() const { return NibblesPerLine() + 2; }
    int ColCount() const { return 3 * BytesPerLine + 3; }

    int LineStart(int row) const;
    int LineLength(int row) const;
    // The byte a cell shows; inCharArea tells whether the column lies in the character area.
    // Never negative: the offset column of row 0 gives 0.
    int CellToPosition(int col, int row, bool &inCharArea) const;
    // Not limited to existing rows: a position past the end may give RowCount.
    int RowOfPosition(int position) const;
    // The byte's cell in the chosen area (its first digit column in the hexadecimal area);
    // (2, 0) for a negative position.
    QPoint PositionToCell(int position, bool charArea) const;
    // The column showing the same byte in the other area; wasChar reports the area of col.
    int PartnerColumn(int col, bool &wasChar) const;
    bool IsBeyondLineEnd(int col, int row) const;

    void FillLineStarts() const;
    // Appends full rows until the table has at least this many entries.
    void GrowLineStarts(int entries) const;
    void ClearLineLengths() { LineLengths.clear(); }
};
