// SPDX-License-Identifier: MIT
// The grid base class beyond what the platform suite covers: scrolling by columns, thumb
// tracking, arrow keys at the edges and with fixed rows, repainting exactly the invalidated
// cells, BoxRect clipping, counts that shrink under the current cell, and the mouse.
#include "testgrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <set>

namespace {

using Cell = TestGrid::Cell;

[[nodiscard]] bool Show(QWidget &widget, QSize size)
{
    widget.resize(size);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

void Settle()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

} // namespace

class TestCustomGrid : public QObject
{
    Q_OBJECT

private slots:
    void horizontalBarScrollsByColumns();
    void thumbTrackingScrollsWhileDragging();
    void arrowKeys_data();
    void arrowKeys();
    void invalidatedCellsAloneAreRepainted();
    void boxRectCoversTheVisiblePartOnly();
    void zeroWidthColumnsAreNotDrawn();
    void shrinkingCountsKeepTheCurrentCellInside();
    void visibleRowCount();
    void onlyTheLeftButtonMovesTheCurrentCell();
    void draggingPastTheBottomScrolls();
    void aMoveShowsItsCellWhereScrollBarsAppear_data();
    void aMoveShowsItsCellWhereScrollBarsAppear();
};

// Fixed columns stay; the others scroll one column per step, up to the column from which the
// last one is fully shown.
void TestCustomGrid::horizontalBarScrollsByColumns()
{
    TestGrid grid(30, 5, 2, 0, 20, 10);
    QVERIFY(Show(grid, QSize(200, 100)));
    QScrollBar *bar = grid.horizontalScrollBar();
    QCOMPARE(bar->minimum(), 0);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->singleStep(), 1);

    bar->setValue(3);
    QCOMPARE(grid.LeftCol(), 5);
    QCOMPARE(grid.scrolled, 1);
    QCOMPARE(grid.CellRect(0, 0), QRect(0, 0, 20, 10));
    QCOMPARE(grid.CellRect(1, 0), QRect(20, 0, 20, 10));
    QCOMPARE(grid.CellRect(5, 0), QRect(40, 0, 20, 10));
    QCOMPARE(grid.CellRect(4, 0), QRect(0, 0, 0, 0));

    bar->setValue(bar->maximum());
    const QRect last = grid.CellRect(29, 0);
    QVERIFY(!last.isEmpty());
    QVERIFY(last.right() < grid.viewport()->width());
    QVERIFY(grid.CellRect(grid.LeftCol() - 1, 0).isEmpty());
    // One column further would leave room unused: the range ends here.
    QVERIFY(grid.viewport()->width() - last.right() - 1 < 20);
}

void TestCustomGrid::thumbTrackingScrollsWhileDragging()
{
    TestGrid grid(5, 1000, 1, 0, 20, 10);
    QVERIFY(Show(grid, QSize(150, 100)));
    QScrollBar *bar = grid.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(400);
    QCOMPARE(grid.TopRow(), 400); // before the thumb is let go
    QCOMPARE(grid.scrolled, 1);
    bar->setSliderPosition(401);
    QCOMPARE(grid.TopRow(), 401);
    bar->setSliderDown(false);
    QCOMPARE(grid.TopRow(), 401);
}

// Start cell, key, cell afterwards, on a grid of 6 × 20 cells with 2 fixed columns and 1 fixed
// row, of which rows 1..8 are on screen at first.
void TestCustomGrid::arrowKeys_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<int>("topRow");

    QTest::newRow("left") << QPoint(4, 3) << int(Qt::Key_Left) << QPoint(3, 3) << 1;
    QTest::newRow("left, not into the fixed columns")
        << QPoint(2, 3) << int(Qt::Key_Left) << QPoint(2, 3) << 1;
    QTest::newRow("right") << QPoint(2, 3) << int(Qt::Key_Right) << QPoint(3, 3) << 1;
    QTest::newRow("right at the last column")
        << QPoint(5, 3) << int(Qt::Key_Right) << QPoint(5, 3) << 1;
    QTest::newRow("up") << QPoint(3, 3) << int(Qt::Key_Up) << QPoint(3, 2) << 1;
    QTest::newRow("up, not into the fixed rows")
        << QPoint(3, 1) << int(Qt::Key_Up) << QPoint(3, 1) << 1;
    QTest::newRow("down") << QPoint(3, 3) << int(Qt::Key_Down) << QPoint(3, 4) << 1;
    QTest::newRow("down past the view scrolls one row")
        << QPoint(3, 8) << int(Qt::Key_Down) << QPoint(3, 9) << 2;
    QTest::newRow("down at the last row")
        << QPoint(3, 19) << int(Qt::Key_Down) << QPoint(3, 19) << 12;
}

void TestCustomGrid::arrowKeys()
{
    QFETCH(QPoint, start);
    QFETCH(int, key);
    QFETCH(QPoint, end);
    QFETCH(int, topRow);

    TestGrid grid(6, 20, 2, 1, 20, 10);
    // Nine rows: the fixed one and eight scrolling ones.
    QVERIFY(Show(grid, QSize(200, 90 + 2 * grid.frameWidth())));
    QCOMPARE(grid.VisibleRowCount(), 8);
    grid.activateWindow();
    grid.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.MoveColRow(start.x(), start.y(), true, true);
    QCOMPARE(QPoint(grid.Col(), grid.Row()), start);
    QTest::keyClick(&grid, Qt::Key(key));
    QCOMPARE(QPoint(grid.Col(), grid.Row()), end);
    QCOMPARE(grid.TopRow(), topRow);
}

// Invalidating a cell or a box repaints those cells and no others.
void TestCustomGrid::invalidatedCellsAloneAreRepainted()
{
    TestGrid grid(10, 50, 2, 0, 20, 10);
    QVERIFY(Show(grid, QSize(250, 150)));
    Settle();

    grid.drawn.clear();
    grid.InvalidateCell(3, 4);
    Settle();
    QCOMPARE(grid.drawn, (std::set<Cell>{{3, 4}}));

    grid.drawn.clear();
    grid.InvalidateBox(2, 1, 4, 2);
    Settle();
    QCOMPARE(grid.drawn, (std::set<Cell>{{2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}, {4, 2}}));

    // Out of view: nothing at all.
    grid.drawn.clear();
    grid.InvalidateCell(3, 45);
    grid.InvalidateBox(2, 40, 9, 49);
    Settle();
    QVERIFY(grid.drawn.empty());
}

void TestCustomGrid::boxRectCoversTheVisiblePartOnly()
{
    TestGrid grid(10, 50, 2, 0, 20, 10);
    QVERIFY(Show(grid, QSize(150 + 2 * grid.frameWidth(), 100 + 2 * grid.frameWidth())));
    const int width = grid.viewport()->width();
    const int height = grid.viewport()->height();
    // Reaching past the bottom and the right: cut at the last cell on screen.
    const QRect box = grid.BoxRect(3, 2, 9, 49);
    QCOMPARE(box.topLeft(), QPoint(60, 20));
    QVERIFY(box.right() >= width - 20 && box.bottom() >= height - 10);
    QCOMPARE(grid.BoxRect(3, 20, 5, 30), QRect(0, 0, 0, 0));
    // Corners given in either order.
    QCOMPARE(grid.BoxRect(4, 3, 2, 1), QRect(40, 10, 60, 30));
    // Fixed columns join the scrolled ones that follow them on screen.
    grid.SetLeftCol(5);
    QCOMPARE(grid.BoxRect(1, 0, 5, 0), QRect(20, 0, 40, 10));
    QCOMPARE(grid.BoxRect(2, 0, 4, 0), QRect(0, 0, 0, 0));
}

void TestCustomGrid::zeroWidthColumnsAreNotDrawn()
{
    TestGrid grid(6, 5, 2, 0, 20, 10);
    grid.SetColWidths(1, 0);
    QVERIFY(Show(grid, QSize(200, 100)));
    grid.drawn.clear();
    grid.viewport()->repaint();
    for (int row = 0; row < 5; ++row) {
        QVERIFY(!grid.drawn.count({1, row}));
        QVERIFY(grid.drawn.count({0, row}) && grid.drawn.count({2, row}));
    }
    QCOMPARE(grid.CellRect(2, 0), QRect(20, 0, 20, 10)); // right behind column 0
}

void TestCustomGrid::shrinkingCountsKeepTheCurrentCellInside()
{
    TestGrid grid(10, 100, 2, 0, 20, 10);
    QVERIFY(Show(grid, QSize(150, 100)));
    grid.MoveColRow(9, 90, true, true);
    QVERIFY(grid.TopRow() > 80);
    grid.SetRowCount(10);
    QCOMPARE(grid.Row(), 9);
    QVERIFY(grid.TopRow() <= 9);
    QVERIFY(!grid.CellRect(grid.LeftCol(), 9).isEmpty()); // the view holds the new last row
    grid.SetColCount(5);
    QCOMPARE(grid.Col(), 4);
    // A change of the fixed part puts the current cell on the first scrolling cell.
    grid.SetFixedCols(1);
    QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(1, 0));
    QCOMPARE(grid.TopRow(), 0);
}

void TestCustomGrid::visibleRowCount()
{
    TestGrid grid(4, 100, 1, 0, 20, 10);
    QVERIFY(Show(grid, QSize(150, 100)));
    const int fit = grid.viewport()->height() / 10;
    QCOMPARE(grid.VisibleRowCount(), fit);
    grid.SetRowCount(3);
    QCOMPARE(grid.VisibleRowCount(), 3);
    grid.SetDefaultRowHeight(1000);
    QCOMPARE(grid.VisibleRowCount(), 1); // never less than one
}

void TestCustomGrid::onlyTheLeftButtonMovesTheCurrentCell()
{
    TestGrid grid(10, 5, 2, 0, 20, 10);
    QVERIFY(Show(grid, QSize(250, 120)));
    grid.MoveColRow(2, 0, true, true);
    grid.selectCalls.clear();
    QWidget *vp = grid.viewport();
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, QPoint(65, 25));
    QTest::mouseClick(vp, Qt::MiddleButton, Qt::NoModifier, QPoint(65, 25));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(65, 75)); // below the rows
    QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(2, 0));
    QCOMPARE(grid.selectCalls.size(), std::size_t(0));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(65, 25));
    QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(3, 2));
    QCOMPARE(grid.selectCalls.size(), std::size_t(1));
    // After the button is up, moving the pointer moves nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(105, 35), vp->mapToGlobal(QPointF(105, 35)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(3, 2));
}

// Held past the bottom edge, the current cell steps one row beyond the view, scrolling it.
void TestCustomGrid::draggingPastTheBottomScrolls()
{
    TestGrid grid(10, 100, 2, 0, 20, 10);
    QVERIFY(Show(grid, QSize(250, 120)));
    QWidget *vp = grid.viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(65, 5));
    QCOMPARE(QPoint(grid.Col(), grid.Row()), QPoint(3, 0));
    const int visible = grid.VisibleRowCount();
    const QPointF below(65, vp->height() + 20);
    QMouseEvent move(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QCOMPARE(grid.Row(), visible);
    QCOMPARE(grid.TopRow(), 1);
    QTRY_VERIFY(grid.Row() > visible); // the held button keeps scrolling
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, below.toPoint());
    const int row = grid.Row();
    QTest::qWait(200);
    QCOMPARE(grid.Row(), row);
}

void TestCustomGrid::aMoveShowsItsCellWhereScrollBarsAppear_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    // 10 columns of 20 pixels and 5 rows of 10 fill the view exactly, without scroll bars.
    QTest::newRow("more rows: the vertical bar narrows the view") << 10 << 8;
    QTest::newRow("more columns: the horizontal bar lowers it") << 13 << 5;
    QTest::newRow("both") << 13 << 8;
}

// The counts grow past the view and a move goes to the last cell at once: the scroll bars
// the new counts need take their room before the move scrolls, so that the cell ends up
// wholly on screen, not behind a scroll bar.
void TestCustomGrid::aMoveShowsItsCellWhereScrollBarsAppear()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    TestGrid grid(10, 5, 1, 0, 20, 10);
    const int frame = 2 * grid.frameWidth();
    QVERIFY(Show(grid, QSize(200 + frame, 50 + frame)));
    QCOMPARE(grid.viewport()->size(), QSize(200, 50));
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.MoveColRow(cols - 1, rows - 1, true, true);
    Settle();
    QVERIFY(grid.viewport()->size() != QSize(200, 50));
    const QRect cell = grid.CellRect(cols - 1, rows - 1);
    QVERIFY2(grid.viewport()->rect().contains(cell),
             qPrintable(QStringLiteral("cell at %1,%2 %3x%4 in a view of %5x%6")
                            .arg(cell.x())
                            .arg(cell.y())
                            .arg(cell.width())
                            .arg(cell.height())
                            .arg(grid.viewport()->width())
                            .arg(grid.viewport()->height())));
}

QTEST_MAIN(TestCustomGrid)
#include "tst_customgrid.moc"
