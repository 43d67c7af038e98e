// SPDX-License-Identifier: MIT
// The grid's geometry without a widget: where columns and rows lie in a view of a given size,
// what is visible, how far the view may scroll, which cell lies under a point, and how the
// view scrolls to show a cell.
#include "platform/gridgeometry.h"

#include <QTest>

namespace {

// Ten columns: the offset-like column 0 (30 px) and column 1 (10 px) fixed, then eight of
// 20 px; 100 rows of 10 px; a view of 150 × 55 px, so 5 whole rows and 110 px of scrolling
// columns fit.
TGridGeometry Fixture(int fixedRows, int topRow, int leftCol)
{
    // TopRow and LeftCol go in as given, without clamping, so a row of test data can start past
    // the scroll range, such as TopRow 97 where MaxTopRow() is 95.
    TGridGeometry g;
    g.ColCount = 10;
    g.RowCount = 100;
    g.FixedCols = 2;
    g.FixedRows = fixedRows;
    // One width for each of the ten columns. The two fixed ones take 40 px together, so column
    // LeftCol starts at x = 40.
    g.ColWidths = {30, 10, 20, 20, 20, 20, 20, 20, 20, 20};
    g.RowHeight = 10;
    g.TopRow = topRow;
    g.LeftCol = leftCol;
    g.View = QSize(150, 55);
    return g;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
// added there. Each run builds its own geometry, so no row depends on another.
class TestGridGeometry : public QObject
{
    Q_OBJECT

private slots:
    void cellRects_data();
    void cellRects();
    void visibleAndScrollRanges_data();
    void visibleAndScrollRanges();
    void mouseCoords_data();
    void mouseCoords();
    void boxRects_data();
    void boxRects();
    void scrolledToShow_data();
    void scrolledToShow();
};

// The x of a scrolling column is the 40 px of the fixed ones plus the widths from leftCol up to
// it; y grows by 10 for each row in the same way. A cell that starts outside the view or has
// scrolled away gives the zero rect.
void TestGridGeometry::cellRects_data()
{
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("leftCol");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QRect>("rect");

    const QRect none(0, 0, 0, 0);
    QTest::newRow("fixed column") << 0 << 0 << 2 << QPoint(0, 0) << QRect(0, 0, 30, 10);
    QTest::newRow("second fixed column") << 0 << 0 << 2 << QPoint(1, 3) << QRect(30, 30, 10, 10);
    QTest::newRow("first scrolling column") << 0 << 0 << 2 << QPoint(2, 0) << QRect(40, 0, 20, 10);
    QTest::newRow("after a scroll") << 0 << 0 << 4 << QPoint(5, 1) << QRect(60, 10, 20, 10);
    QTest::newRow("scrolled away left") << 0 << 0 << 4 << QPoint(3, 1) << none;
    // Column 8 would start at 40 + 6 × 20 = 160, outside the 150 px. Column 7 starts at 140 and
    // keeps its full width of 20, though only 10 px of it show.
    QTest::newRow("past the right edge") << 0 << 0 << 2 << QPoint(8, 0) << none;
    QTest::newRow("cut by the right edge") << 0 << 0 << 2 << QPoint(7, 0) << QRect(140, 0, 20, 10);
    // Row 5 starts at y = 50, inside the 55 px, and is reported with its full height; row 6 would
    // start at 60.
    QTest::newRow("last row that starts in view")
        << 0 << 0 << 2 << QPoint(2, 5) << QRect(40, 50, 20, 10);
    QTest::newRow("below the view") << 0 << 0 << 2 << QPoint(2, 6) << none;
    QTest::newRow("scrolled down") << 0 << 40 << 2 << QPoint(2, 42) << QRect(40, 20, 20, 10);
    QTest::newRow("scrolled away above") << 0 << 40 << 2 << QPoint(2, 39) << none;
    QTest::newRow("fixed row stays") << 1 << 40 << 2 << QPoint(2, 0) << QRect(40, 0, 20, 10);
    // The fixed row takes y 0 to 9, so TopRow lies at 10 here and not at 0.
    QTest::newRow("below a fixed row") << 1 << 40 << 2 << QPoint(2, 40) << QRect(40, 10, 20, 10);
    QTest::newRow("outside the grid") << 0 << 0 << 2 << QPoint(10, 0) << none;
    QTest::newRow("negative") << 0 << 0 << 2 << QPoint(-1, 0) << none;
}

void TestGridGeometry::cellRects()
{
    QFETCH(int, fixedRows);
    QFETCH(int, topRow);
    QFETCH(int, leftCol);
    QFETCH(QPoint, cell);
    QFETCH(QRect, rect);
    QCOMPARE(Fixture(fixedRows, topRow, leftCol).CellRect(cell.x(), cell.y()), rect);
}

// Only whole rows and columns count: 55 / 10 gives 5 rows, so the last TopRow is 100 - 5 = 95.
// Columns 5 to 9 take 100 of the 110 px and a sixth would need 120, so the last LeftCol is 5.
void TestGridGeometry::visibleAndScrollRanges_data()
{
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("leftCol");
    QTest::addColumn<int>("visibleRows");
    QTest::addColumn<int>("visibleCols");
    QTest::addColumn<int>("maxTopRow");
    QTest::addColumn<int>("maxLeftCol");

    QTest::newRow("top") << 0 << 100 << 0 << 2 << 5 << 5 << 95 << 5;
    // Rows 97, 98 and 99 are all that is left from here, so the count follows the rows that exist
    // and not the room.
    QTest::newRow("near the end") << 0 << 100 << 97 << 2 << 3 << 5 << 95 << 5;
    // The fixed row leaves 45 px, room for 4 whole scrolling rows, and moves the last TopRow to
    // 96.
    QTest::newRow("with a fixed row") << 1 << 100 << 1 << 2 << 4 << 5 << 96 << 5;
    QTest::newRow("scrolled right") << 0 << 100 << 0 << 6 << 5 << 4 << 95 << 5;
    // All 3 rows fit, so the last TopRow stays at 0 and doesn't become 3 - 5 = -2.
    QTest::newRow("fewer rows than fit") << 0 << 3 << 0 << 2 << 3 << 5 << 0 << 5;
}

void TestGridGeometry::visibleAndScrollRanges()
{
    QFETCH(int, fixedRows);
    QFETCH(int, rowCount);
    QFETCH(int, topRow);
    QFETCH(int, leftCol);
    QFETCH(int, visibleRows);
    QFETCH(int, visibleCols);
    QFETCH(int, maxTopRow);
    QFETCH(int, maxLeftCol);

    TGridGeometry g = Fixture(fixedRows, topRow, leftCol);
    g.RowCount = rowCount;
    QCOMPARE(g.VisibleRowCount(), visibleRows);
    QCOMPARE(g.VisibleColCount(), visibleCols);
    QCOMPARE(g.MaxTopRow(), maxTopRow);
    QCOMPARE(g.MaxLeftCol(), maxLeftCol);
    QCOMPARE(g.ClampTopRow(-5), fixedRows);
    // The lower bound is the first scrolling row, so the expected value never falls below
    // fixedRows.
    QCOMPARE(g.ClampTopRow(1000), std::max(fixedRows, maxTopRow));
    QCOMPARE(g.ClampLeftCol(0), 2);
    QCOMPARE(g.ClampLeftCol(99), maxLeftCol);
}

// A point that hits no row gives -1 for both coordinates, even when its x lies on a column.
void TestGridGeometry::mouseCoords_data()
{
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("leftCol");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPoint>("cell");

    QTest::newRow("first cell") << 0 << 2 << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("marker-like column") << 0 << 2 << QPoint(35, 12) << QPoint(1, 1);
    QTest::newRow("first scrolling column") << 0 << 2 << QPoint(40, 9) << QPoint(2, 0);
    // x = 41 is just past the fixed columns, so it hits LeftCol, 5; y = 23 is the third row on
    // screen, 10 + 2 = 12.
    QTest::newRow("scrolled both ways") << 10 << 5 << QPoint(41, 23) << QPoint(5, 12);
    QTest::newRow("column edge belongs right") << 0 << 2 << QPoint(60, 0) << QPoint(3, 0);
    // Column 7 covers x 140 to 159, so the last pixel of the view still hits it.
    QTest::newRow("right of the columns") << 0 << 2 << QPoint(149, 0) << QPoint(7, 0);
    // With TopRow 98 the rows 98 and 99 end at y = 19, and 25 hits nothing.
    QTest::newRow("below the last row") << 98 << 2 << QPoint(50, 25) << QPoint(-1, -1);
    QTest::newRow("above the view") << 0 << 2 << QPoint(50, -1) << QPoint(-1, -1);
}

void TestGridGeometry::mouseCoords()
{
    QFETCH(int, topRow);
    QFETCH(int, leftCol);
    QFETCH(QPoint, pixel);
    QFETCH(QPoint, cell);
    QCOMPARE(Fixture(0, topRow, leftCol).MouseCoord(pixel.x(), pixel.y()), cell);
}

void TestGridGeometry::boxRects_data()
{
    QTest::addColumn<QRect>("box"); // left, top, right, bottom as the rect's corners
    QTest::addColumn<QRect>("rect");

    QTest::newRow("inside the view") << QRect(QPoint(2, 1), QPoint(3, 2)) << QRect(40, 10, 40, 20);
    QTest::newRow("corners swapped") << QRect(QPoint(3, 2), QPoint(2, 1)) << QRect(40, 10, 40, 20);
    // Columns 5 to 7 start in view, from x = 100 to 160, and rows 3 to 5, from y = 30 to 60. The
    // cut falls on cell edges, so the rect may reach beyond the 150 × 55 view.
    QTest::newRow("reaching past the view")
        << QRect(QPoint(5, 3), QPoint(9, 20)) << QRect(100, 30, 60, 30);
    QTest::newRow("with a fixed column")
        << QRect(QPoint(1, 0), QPoint(2, 0)) << QRect(30, 0, 30, 10);
    QTest::newRow("wholly below the view")
        << QRect(QPoint(2, 10), QPoint(4, 12)) << QRect(0, 0, 0, 0);
}

void TestGridGeometry::boxRects()
{
    QFETCH(QRect, box);
    QFETCH(QRect, rect);
    // QRect(QPoint, QPoint) with swapped corners keeps them as given.
    QCOMPARE(Fixture(0, 0, 2).BoxRect(box.left(), box.top(), box.right(), box.bottom()), rect);
}

// The result is a point with LeftCol as x and TopRow as y. Each direction scrolls by itself, and
// no further than the cell needs.
void TestGridGeometry::scrolledToShow_data()
{
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("leftCol");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QPoint>("leftTop");

    QTest::newRow("already in view") << 10 << 2 << QPoint(3, 12) << QPoint(2, 10);
    // Row 20 becomes the last of 5 whole rows, so TopRow is 20 - 5 + 1 = 16.
    QTest::newRow("below: to the last whole row") << 10 << 2 << QPoint(3, 20) << QPoint(2, 16);
    QTest::newRow("above: to the top") << 10 << 2 << QPoint(3, 4) << QPoint(2, 4);
    // Columns 4 to 8 take 100 of the 110 px; starting at 3 would need 120 and cut column 8.
    QTest::newRow("right: as little as needed") << 0 << 2 << QPoint(8, 0) << QPoint(4, 0);
    QTest::newRow("left: to the column") << 0 << 6 << QPoint(3, 0) << QPoint(3, 0);
    QTest::newRow("the last row: clamped") << 0 << 2 << QPoint(2, 99) << QPoint(2, 95);
    QTest::newRow("a fixed column scrolls nothing") << 10 << 4 << QPoint(0, 10) << QPoint(4, 10);
}

void TestGridGeometry::scrolledToShow()
{
    QFETCH(int, topRow);
    QFETCH(int, leftCol);
    QFETCH(QPoint, cell);
    QFETCH(QPoint, leftTop);
    QCOMPARE(Fixture(0, topRow, leftCol).ScrolledToShow(cell.x(), cell.y()), leftTop);
}

// No application object is created, which works only while these tests use no widgets or events.
QTEST_APPLESS_MAIN(TestGridGeometry)
#include "tst_gridgeometry.moc"
