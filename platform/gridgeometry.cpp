// SPDX-License-Identifier: MIT
#include "gridgeometry.h"

#include <algorithm>
#include <utility>

// Converts between cells and viewport pixels, and works out how far a grid can scroll, from the
// counts, sizes, scroll position and View. Fixed columns and rows are laid out from 0, and the
// scrolling ones follow from LeftCol and TopRow. ColLeft and RowTop give -1 for a cell that is not
// on screen, which CellRect and BoxRect build on; RowsThatFit and the two maximums set the scroll
// limits. The methods change nothing, so the caller must keep View and the position current.
int TGridGeometry::FixedWidth() const
{
    int width = 0;
    for (int c = 0; c < FixedCols; ++c)
        width += ColWidths[std::size_t(c)];
    return width;
}

int TGridGeometry::FixedHeight() const
{
    return FixedRows * RowHeight;
}

// Counts whole rows below the fixed ones, at least 1: a height of 205 with 1 fixed row of 20 gives
// 185 / 20 = 9. Without a row height all rows count as fitting, which also avoids dividing by
// zero.
int TGridGeometry::RowsThatFit() const
{
    if (RowHeight <= 0)
        return RowCount;
    return std::max(1, (View.height() - FixedHeight()) / RowHeight);
}

int TGridGeometry::VisibleRowCount() const
{
    return std::max(1, std::min(RowsThatFit(), RowCount - TopRow));
}

int TGridGeometry::VisibleColCount() const
{
    int x = FixedWidth();
    int count = 0;
    for (int c = LeftCol; c < ColCount; ++c) {
        x += ColWidths[std::size_t(c)];
        // A column cut off by the right edge is not counted; one that ends exactly at it is.
        if (x > View.width())
            break;
        ++count;
    }
    return std::max(1, count);
}

int TGridGeometry::MaxTopRow() const
{
    // The last row then sits at the bottom: 100 rows with 9 fitting give 91, which shows rows 91
    // to 99.
    return std::max(FixedRows, RowCount - RowsThatFit());
}

int TGridGeometry::MaxLeftCol() const
{
    const int available = View.width() - FixedWidth();
    int width = 0;
    int c = ColCount - 1;
    // Steps left from the last column while the next one still fits too; width holds the columns
    // right of c. With columns of 50, 180 available and 9 the last, it stops at 7, as four would
    // need 200.
    while (c > FixedCols
           && width + ColWidths[std::size_t(c)] + ColWidths[std::size_t(c - 1)] <= available) {
        width += ColWidths[std::size_t(c)];
        --c;
    }
    return std::max(FixedCols, c);
}

int TGridGeometry::ClampTopRow(int row) const
{
    return std::clamp(row, FixedRows, std::max(FixedRows, MaxTopRow()));
}

int TGridGeometry::ClampLeftCol(int col) const
{
    return std::clamp(col, FixedCols, std::max(FixedCols, MaxLeftCol()));
}

int TGridGeometry::ColLeft(int col) const
{
    if (col < 0 || col >= ColCount)
        return -1;
    if (col < FixedCols) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += ColWidths[std::size_t(c)];
        return x;
    }
    if (col < LeftCol)
        return -1;
    int x = FixedWidth();
    for (int c = LeftCol; c < col; ++c) {
        x += ColWidths[std::size_t(c)];
        if (x >= View.width())
            return -1;
    }
    return x < View.width() ? x : -1;
}

int TGridGeometry::RowTop(int row) const
{
    if (row < 0 || row >= RowCount)
        return -1;
    if (row < FixedRows)
        return row * RowHeight;
    if (row < TopRow)
        return -1;
    // Computed in 64 bits and compared before narrowing, since a distant row overflows int: 200
    // million rows of 20 pixels make 4 billion.
    const qint64 y = qint64(FixedHeight()) + qint64(row - TopRow) * RowHeight;
    return y < View.height() ? int(y) : -1;
}

QRect TGridGeometry::CellRect(int col, int row) const
{
    const int x = ColLeft(col);
    const int y = RowTop(row);
    if (x < 0 || y < 0)
        return QRect(0, 0, 0, 0);
    return QRect(x, y, ColWidths[std::size_t(col)], RowHeight);
}

QRect TGridGeometry::BoxRect(int left, int top, int right, int bottom) const
{
    // The corners may come in any order, and parts outside the grid are cut off.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, ColCount - 1);
    bottom = std::min(bottom, RowCount - 1);

    // The first and last cell of the box on screen, in each direction.
    auto visibleSpan = [](int from, int to, int fixed, int first, auto onScreen) {
        int lo = -1;
        int hi = -1;
        for (int i = from; i <= to; ++i) {
            if (i >= fixed && i < first) {
                // Jumps over the cells scrolled away, so the cost does not grow with the scroll
                // position.
                i = first - 1;
                continue;
            }
            if (!onScreen(i)) {
                // Past the first scrolling cell off screen all later ones are off screen too, so
                // the search ends.
                if (i >= fixed)
                    break;
                continue;
            }
            if (lo < 0)
                lo = i;
            hi = i;
        }
        return std::pair(lo, hi);
    };
    const auto [c1, c2]
        = visibleSpan(left, right, FixedCols, LeftCol, [this](int c) { return ColLeft(c) >= 0; });
    const auto [r1, r2]
        = visibleSpan(top, bottom, FixedRows, TopRow, [this](int r) { return RowTop(r) >= 0; });
    if (c1 < 0 || r1 < 0)
        return QRect(0, 0, 0, 0);
    // Visible neighbours touch, so joining the two corner cells covers everything between: columns
    // 0 to 7 with 1 fixed and LeftCol 5 show 0, 5, 6 and 7 side by side.
    return CellRect(c1, r1).united(CellRect(c2, r2));
}

QPoint TGridGeometry::MouseCoord(int x, int y) const
{
    int col = -1;
    int left = 0;
    for (int c = 0; c < ColCount && col < 0; ++c) {
        if (c >= FixedCols && c < LeftCol)
            continue;
        const int w = ColWidths[std::size_t(c)];
        if (x >= left && x < left + w)
            col = c;
        left += w;
        if (left > View.width())
            break;
    }
    int row = -1;
    if (y >= 0 && RowHeight > 0) {
        if (y < FixedHeight()) {
            row = y / RowHeight;
        } else {
            // With TopRow 30, rows of 20 and 1 fixed row, y = 75 gives 30 + 55 / 20 = 32.
            const qint64 r = qint64(TopRow) + (y - FixedHeight()) / RowHeight;
            row = r < RowCount ? int(r) : -1;
        }
    }
    if (col < 0 || row < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

// Finds the smallest scroll that shows the cell. A fixed row or column leaves its direction as it
// is.
QPoint TGridGeometry::ScrolledToShow(int col, int row) const
{
    int top = TopRow;
    int left = LeftCol;
    if (row >= FixedRows) {
        const int fit = RowsThatFit();
        if (row < top)
            top = row;
        else if (row >= top + fit)
            top = row - fit + 1;
    }
    if (col >= FixedCols) {
        if (col < left) {
            left = col;
        } else {
            const int available = View.width() - FixedWidth();
            int width = 0;
            for (int c = left; c <= col; ++c)
                width += ColWidths[std::size_t(c)];
            // Drops columns on the left until the rest fits: columns 2 to 6 of 50 each in 180
            // start at 4. A column wider than the space becomes the first one itself.
            while (width > available && left < col) {
                width -= ColWidths[std::size_t(left)];
                ++left;
            }
        }
    }
    return QPoint(ClampLeftCol(left), ClampTopRow(top));
}
