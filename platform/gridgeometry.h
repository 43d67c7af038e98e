// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

// Where the cells of a grid lie in a view of a given size, with no widget inside. Columns
// have widths of their own, rows share one height. The first FixedCols columns and FixedRows
// rows stay at the top-left; the others scroll by whole columns and rows, the first ones
// shown being LeftCol and TopRow. Coordinates are pixels from the view's top-left corner.
//
// The fields are the grid's state; the queries only read it and say how they clamp. The
// owner keeps the fields consistent: ColWidths has ColCount entries, the fixed counts lie
// below the counts, TopRow and LeftCol at or past them.
class TGridGeometry
{
public:
    int ColCount = 5;
    int RowCount = 5;
    int FixedCols = 1;
    int FixedRows = 1;
    std::vector<int> ColWidths = std::vector<int>(5, 64);
    int RowHeight = 24;
    int TopRow = 1;
    int LeftCol = 1;
    QSize View; // the size of the area the cells are shown in

    int FixedWidth() const;
    int FixedHeight() const;
    // Whole scrolling rows that fit below the fixed rows, at least one (every row when rows
    // have no height).
    int RowsThatFit() const;
    // Scrolling rows (columns) that are fully visible from TopRow (LeftCol); at least 1.
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // The smallest top row from which the rest of the rows fit in the view, and the left
    // column from which the rest of the columns do; never below the fixed counts.
    int MaxTopRow() const;
    int MaxLeftCol() const;
    // A top row or left column brought into FixedRows..MaxTopRow (FixedCols..MaxLeftCol).
    int ClampTopRow(int row) const;
    int ClampLeftCol(int col) const;

    // Left edge of a column (top edge of a row) in the view, or -1 when it is scrolled away,
    // lies beyond the view or outside the grid.
    int ColLeft(int col) const;
    int RowTop(int row) const;
    // The cell's rectangle, or all zeros when no part of it is in view.
    QRect CellRect(int col, int row) const;
    // The rectangle that covers the visible part of the box of cells (corners in any order,
    // clamped into the grid), or all zeros.
    QRect BoxRect(int left, int top, int right, int bottom) const;
    // The cell under a point, or (-1, -1) when the point lies outside every cell.
    QPoint MouseCoord(int x, int y) const;
    // The left column and top row (x, y) that bring a scrolling cell into view, scrolling as
    // little as possible from LeftCol and TopRow; clamped like ClampLeftCol and ClampTopRow.
    QPoint ScrolledToShow(int col, int row) const;
};
