// SPDX-License-Identifier: MIT
// The hex view under the mouse: where a click lands (gap column, past the data, offset and
// marker columns), drag selection, a click followed by Shift+arrow, and double clicks.
#include "hexviewuser.h"

using Cell = QPoint;
constexpr int Gap = HexViewUser::GapColumn;
constexpr int Char0 = 35; // character column of a row's byte 0

class TestHexMouse : public QObject
{
    Q_OBJECT

private slots:
    void click_data();
    void click();
    void clickThenShiftRight();
    void clickTakesTheFocus();
    void drag_data();
    void drag();
    void doubleClickLeavesNoGesture();
    void focusLossEndsTheGesture();
    void rightButtonLeavesTheSelection();
};

namespace {
// A row at or past the last row stands for the empty area below the rows.
QPoint PixelOf(HexViewUser &view, Cell cell)
{
    if (cell.y() < view.editor->RowCount())
        return view.Centre(cell);
    const QRect top = view.editor->CellRect(cell.x(), 0);
    return QPoint(top.center().x(), view.editor->RowCount() * view.editor->RowHeight() + 3);
}
} // namespace

// The cursor starts on `start` with bytes 0..2 of its row selected; a left click on `target`.
void TestHexMouse::click_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<Cell>("target");
    QTest::addColumn<Cell>("expected");
    QTest::addColumn<int>("rowZeroLength"); // 0: every row full, else rows of their own length

    // 20 bytes: row 1 holds bytes 16..19 (digits 2..9, characters 35..38).
    QTest::newRow("a digit") << 20 << Cell(4, 0) << Cell(13, 0) << Cell(13, 0) << 0;
    QTest::newRow("a character") << 20 << Cell(4, 0) << Cell(37, 1) << Cell(37, 1) << 0;
    QTest::newRow("gap of a full row: its last digit")
        << 48 << Cell(4, 0) << Cell(Gap, 1) << Cell(33, 1) << 0;
    QTest::newRow("gap of row 0 above a short row")
        << 20 << Cell(40, 1) << Cell(Gap, 0) << Cell(33, 0) << 0;
    QTest::newRow("gap of the last row, leaving digits")
        << 20 << Cell(4, 0) << Cell(Gap, 1) << Cell(8, 1) << 0;
    QTest::newRow("gap of the last row, leaving characters")
        << 20 << Cell(36, 0) << Cell(Gap, 1) << Cell(38, 1) << 0;
    QTest::newRow("gap of a full last row")
        << 32 << Cell(36, 0) << Cell(Gap, 1) << Cell(50, 1) << 0;
    QTest::newRow("digits past the data, leaving characters")
        << 20 << Cell(36, 0) << Cell(20, 1) << Cell(38, 1) << 0;
    QTest::newRow("characters past the data, leaving digits")
        << 20 << Cell(5, 0) << Cell(45, 1) << Cell(8, 1) << 0;
    // Row 0 holds 8 bytes of its own (rows start at 0, 8 and 24): a cell past its end is
    // refused like one past the data, the gap lands on the row's own last digit column.
    QTest::newRow("line lengths: past a short row's end, leaving digits")
        << 32 << Cell(4, 1) << Cell(22, 0) << Cell(16, 0) << 8;
    QTest::newRow("line lengths: past a short row's end, leaving characters")
        << 32 << Cell(36, 1) << Cell(22, 0) << Cell(42, 0) << 8;
    QTest::newRow("line lengths: gap of a short row")
        << 32 << Cell(4, 1) << Cell(Gap, 0) << Cell(17, 0) << 8;
    QTest::newRow("line lengths: a byte of the short row")
        << 32 << Cell(4, 1) << Cell(39, 0) << Cell(39, 0) << 8;
    QTest::newRow("offset column moves nothing")
        << 20 << Cell(6, 1) << Cell(0, 1) << Cell(6, 1) << 0;
    QTest::newRow("marker column moves nothing")
        << 20 << Cell(6, 1) << Cell(1, 0) << Cell(6, 1) << 0;
    QTest::newRow("below the rows moves nothing")
        << 20 << Cell(6, 1) << Cell(12, 2) << Cell(6, 1) << 0;
}

void TestHexMouse::click()
{
    QFETCH(int, size);
    QFETCH(Cell, start);
    QFETCH(Cell, target);
    QFETCH(Cell, expected);
    QFETCH(int, rowZeroLength);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(size)));
    if (rowZeroLength > 0) {
        view.editor->SetLineLength(0, rowZeroLength);
        view.editor->SetUseLineLengths(true);
    }
    view.Place(start);
    view.editor->SetSelEnd(view.probe.LineStart(start.y()) + 2);
    QVERIFY(view.editor->SelLength() > 0);

    view.ClickAt(PixelOf(view, target));

    QCOMPARE(view.Cursor(), expected);
    // Every left click ends the selection and starts a gesture.
    QCOMPARE(view.probe.SelAnchor(), -1);
    QCOMPARE(view.editor->SelLength(), 0);
    QVERIFY(view.probe.Selecting());
}

void TestHexMouse::clickThenShiftRight()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    view.Click(Cell(Char0 + 5, 0));
    QCOMPARE(view.editor->SelLength(), 0);
    QVERIFY(view.probe.Selecting());

    view.Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(view.probe.SelFirst(), 5);
    QCOMPARE(view.probe.SelLast(), 6);
    QCOMPARE(view.editor->SelStart(), 5);

    // A click starts afresh, with Shift as without.
    view.Click(Cell(Char0 + 9, 0), Qt::ShiftModifier);
    QCOMPARE(view.Cursor(), Cell(Char0 + 9, 0));
    QCOMPARE(view.editor->SelLength(), 0);
    QVERIFY(view.probe.Selecting());
}

void TestHexMouse::clickTakesTheFocus()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    QVERIFY(view.Unfocus());
    QVERIFY(!view.editor->Caret().Exists());
    const Cell target(Char0 + 7, 1);
    view.Click(target);
    QVERIFY(view.editor->hasFocus());
    QCOMPARE(view.Cursor(), target);
    QVERIFY(view.editor->Caret().Shown());
    QTRY_COMPARE(view.editor->Caret().Pos(),
                 view.editor->CellRect(target.x(), target.y()).topLeft());
}

// Press on the first cell, move over the others with the button held, release on the last.
void TestHexMouse::drag_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QList<Cell>>("path");
    QTest::addColumn<Cell>("cursor");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");

    QTest::newRow("characters") << 32 << false
                                << QList<Cell>{{Char0 + 2, 0}, {Char0 + 3, 0}, {Char0 + 5, 0}}
                                << Cell(Char0 + 5, 0) << 2 << 5;
    QTest::newRow("digits across rows")
        << 32 << false << QList<Cell>{{7, 0}, {20, 0}, {10, 1}} << Cell(10, 1) << 2 << 20;
    QTest::newRow("backwards") << 32 << false << QList<Cell>{{Char0 + 10, 0}, {Char0 + 3, 0}}
                               << Cell(Char0 + 3, 0) << 10 << 3;
    QTest::newRow("onto the gap") << 32 << false << QList<Cell>{{6, 0}, {Gap, 0}} << Cell(33, 0)
                                  << 2 << 15;
    QTest::newRow("past the data") << 20 << false << QList<Cell>{{Char0 + 2, 0}, {Char0 + 10, 1}}
                                   << Cell(Char0 + 3, 1) << 2 << 19;
    QTest::newRow("insert mode: up to the byte before the cursor")
        << 32 << true << QList<Cell>{{Char0 + 2, 0}, {Char0 + 5, 0}} << Cell(Char0 + 5, 0) << 2
        << 4;
}

void TestHexMouse::drag()
{
    QFETCH(int, size);
    QFETCH(bool, insert);
    QFETCH(QList<Cell>, path);
    QFETCH(Cell, cursor);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(size)));
    if (insert)
        view.EnterInsertMode();
    view.Drag(std::vector<Cell>(path.begin(), path.end()));

    QCOMPARE(view.Cursor(), cursor);
    QCOMPARE(view.editor->SelStart(), selStart);
    QCOMPARE(view.editor->SelEnd(), selEnd);
    QVERIFY(view.probe.Selecting());

    // The gesture outlives the release: Shift+Left goes on from the same anchor.
    view.Key(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(view.editor->SelStart(), selStart);
    QVERIFY(view.editor->SelLength() > 0);
}

void TestHexMouse::doubleClickLeavesNoGesture()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    view.Place(Cell(Char0 + 1, 0));
    view.editor->SetSelEnd(6);
    int doubleClicks = 0;
    view.editor->OnDblClick = [&](QObject *) {
        ++doubleClicks;
    };

    view.DoubleClick(Cell(Char0 + 9, 1));

    QCOMPARE(doubleClicks, 1);
    QCOMPARE(view.Cursor(), Cell(Char0 + 9, 1));
    QCOMPARE(view.editor->SelLength(), 0);
    QVERIFY(!view.probe.Selecting());
    // Without a gesture, Right moves without selecting.
    view.Key(Qt::Key_Right);
    QCOMPARE(view.editor->SelLength(), 0);
}

// A dragged selection stays when the focus goes, but the gesture ends: back in the view,
// Shift+Left starts a new selection at the cursor instead of going on with the old one.
void TestHexMouse::focusLossEndsTheGesture()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    view.Drag({{Char0 + 2, 0}, {Char0 + 5, 0}});
    QCOMPARE(view.editor->SelLength(), 4);
    QVERIFY(view.Unfocus());
    QVERIFY(!view.probe.Selecting());
    QCOMPARE(view.editor->SelLength(), 4);

    QVERIFY(view.Focus());
    view.Key(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(view.editor->SelStart(), 5);
    QCOMPARE(view.editor->SelEnd(), 4);
}

void TestHexMouse::rightButtonLeavesTheSelection()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    view.Place(Cell(Char0 + 1, 0));
    view.editor->SetSelEnd(6);
    QTest::mouseClick(view.editor->viewport(), Qt::RightButton, Qt::NoModifier,
                      view.Centre(Cell(Char0 + 9, 1)));
    QCOMPARE(view.Cursor(), Cell(Char0 + 1, 0));
    QCOMPARE(view.editor->SelLength(), 6);
}

QTEST_MAIN(TestHexMouse)
#include "tst_hexmouse.moc"
