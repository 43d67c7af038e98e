// SPDX-License-Identifier: MIT
// The byte selection: SelStart and SelEnd written and read in overwrite and insert mode, their
// errors, how a gesture grows the selection from its anchor, and the rows it repaints.
#include "hexeditorprobe.h"
#include "hexviewtesting.h"

#include "platform/exception.h"

#include <QPaintEvent>
#include <QTest>

namespace {

// Insert mode: permitted by the host and switched on with the Insert key.
[[nodiscard]] bool EnterInsertMode(THexEditor &editor)
{
    // Insert mode needs both the host's permission and the key's toggle, so both are given here.
    // The helper expects a fresh editor whose toggle is still off.
    editor.SetAllowInsertMode(true);
    editor.activateWindow();
    editor.setFocus();
    // QVERIFY expands to a bare return and cannot stand in a function that returns bool, so a
    // missing focus is handed back for the caller's own QVERIFY to report.
    if (!QTest::qWaitForWindowActive(&editor) || !editor.hasFocus())
        return false;
    QTest::keyClick(&editor, Qt::Key_Insert);
    return editor.InInsertMode();
}

// The union of the regions the viewport paints.
class PaintedRegion : public QObject
{
public:
    // Only paints after construction are collected, so a test lets the editor settle first. Qt
    // drops the filter by itself when this object is destroyed.
    explicit PaintedRegion(QWidget *viewport) { viewport->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The cast below is unchecked, so the event type has to be tested first.
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // False passes the event on; true would keep the viewport from painting at all.
        return false;
    }
};

} // namespace

// Qt Test runs each test slot once per row of its _data partner, and each run makes a new editor,
// so no selection carries over. The tests compare the public getters with the stored first, last
// and anchor bytes that the probe reads.
class TestHexSelection : public QObject
{
    Q_OBJECT

private slots:
    void writeStartThenEnd_data();
    void writeStartThenEnd();
    void outOfRangeWritesFail_data();
    void outOfRangeWritesFail();
    void readsWithoutSelectionGiveTheCursorsByte();
    void gestureGrowsFromTheAnchor_data();
    void gestureGrowsFromTheAnchor();
    void selectionRepaintsItsRowsOnly();

private:
    // A member and not a local, so it is constructed before the first editor of the run and
    // destroyed after the last one.
    OwnTempDir tempDir_;
};

// On 20 bytes: SelStart := start, then SelEnd := end, with the cursor in either area.
void TestHexSelection::writeStartThenEnd_data()
{
    // The columns first, last and anchor are the stored state; readStart and readEnd are what the
    // public getters give. SelStart reads the anchor's end and SelEnd the opposite one, so they
    // run backwards when end lies before start.
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<bool>("charArea");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("readStart");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<int>("length");

    // Overwrite mode includes both ends: 9 - 3 + 1 = 7 bytes.
    QTest::newRow("3 to 9") << false << false << 3 << 9 << 3 << 9 << 3 << 3 << 9 << 7;
    // The stored ends are sorted to 3 and 9, while the anchor and SelStart stay on the 9 that was
    // written first.
    QTest::newRow("9 to 3") << false << false << 9 << 3 << 3 << 9 << 9 << 9 << 3 << 7;
    QTest::newRow("3 to 9, characters") << false << true << 3 << 9 << 3 << 9 << 3 << 3 << 9 << 7;
    QTest::newRow("0 to 0") << false << false << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("all, backwards") << false << false << 19 << 0 << 0 << 19 << 19 << 19 << 0 << 20;
    // Insert mode leaves out the higher of the two positions: 3 to 9 selects bytes 3 to 8, which
    // is 6 bytes.
    QTest::newRow("insert: 3 to 9") << true << false << 3 << 9 << 3 << 8 << 3 << 3 << 8 << 6;
    // Here the higher position is the start, so the anchor itself drops from 9 to 8 and SelStart
    // no longer reads back the value written.
    QTest::newRow("insert: 9 to 3") << true << false << 9 << 3 << 3 << 8 << 8 << 8 << 3 << 6;
    QTest::newRow("insert: 9 to 3, characters")
        << true << true << 9 << 3 << 3 << 8 << 8 << 8 << 3 << 6;
    // Equal ends are the exception in insert mode: leaving out the higher one would select
    // nothing, yet the byte itself is selected. Bytes 4 to 5 also give a single byte, by the
    // ordinary rule.
    QTest::newRow("insert: 0 to 0") << true << false << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("insert: 4 to 5") << true << false << 4 << 5 << 4 << 4 << 4 << 4 << 4 << 1;
    QTest::newRow("insert: 19 to 19")
        << true << false << 19 << 19 << 19 << 19 << 19 << 19 << 19 << 1;
}

void TestHexSelection::writeStartThenEnd()
{
    QFETCH(bool, insertMode);
    QFETCH(bool, charArea);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, anchor);
    QFETCH(int, readStart);
    QFETCH(int, readEnd);
    QFETCH(int, length);

    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer(PatternBytes(20).constData(), 20);
    if (insertMode)
        QVERIFY(EnterInsertMode(editor));
    // The cursor is put into the area under test first, because SetSelStart moves it to the new
    // byte without changing the area.
    const QPoint startCell = probe.PositionToCell(3, charArea);
    editor.MoveColRow(startCell.x(), startCell.y(), true, true);

    editor.SetSelStart(start);
    // Writing the start alone selects nothing, so both getters fall back to the byte under the
    // cursor, which is now start.
    QCOMPARE(editor.SelLength(), 0);
    QCOMPARE(editor.SelStart(), start);
    QCOMPARE(editor.SelEnd(), start);
    const QPoint cursor = probe.PositionToCell(start, charArea);
    QCOMPARE(QPoint(editor.Col(), editor.Row()), cursor); // in the area it was in

    editor.SetSelEnd(end);
    QCOMPARE(probe.SelFirst(), first);
    QCOMPARE(probe.SelLast(), last);
    QCOMPARE(probe.SelAnchor(), anchor);
    QCOMPARE(editor.SelStart(), readStart);
    QCOMPARE(editor.SelEnd(), readEnd);
    QCOMPARE(editor.SelLength(), length);
    QCOMPARE(QPoint(editor.Col(), editor.Row()), cursor); // SelEnd does not move the cursor
}

void TestHexSelection::outOfRangeWritesFail_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("writeEnd");
    QTest::addColumn<int>("value");

    // Valid positions run from 0 to size - 1, so without data even 0 is out of range, and on 20
    // bytes 20 itself already fails.
    QTest::newRow("SelStart 0, no data") << 0 << false << 0;
    QTest::newRow("SelEnd 0, no data") << 0 << true << 0;
    QTest::newRow("SelStart -1") << 20 << false << -1;
    QTest::newRow("SelStart at the size") << 20 << false << 20;
    QTest::newRow("SelEnd -1") << 20 << true << -1;
    QTest::newRow("SelEnd at the size") << 20 << true << 20;
    QTest::newRow("SelEnd far beyond") << 20 << true << 30;
}

// An out-of-range write raises its own message and leaves selection and cursor as they were.
void TestHexSelection::outOfRangeWritesFail()
{
    QFETCH(int, size);
    QFETCH(bool, writeEnd);
    QFETCH(int, value);

    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    // With data, a selection of 3 to 9 stands ready, so a failed write that cleared or moved
    // something would show in the comparison below.
    if (size > 0) {
        editor.AppendBuffer(PatternBytes(size).constData(), size);
        editor.SetSelStart(3);
        editor.SetSelEnd(9);
    }
    const QPoint cursor(editor.Col(), editor.Row());
    const int first = probe.SelFirst();
    const int last = probe.SelLast();
    const int anchor = probe.SelAnchor();

    // The message stays empty if nothing is thrown, and the comparison then fails, so a silently
    // accepted value is caught too.
    QString message;
    try {
        if (writeEnd)
            editor.SetSelEnd(value);
        else
            editor.SetSelStart(value);
    } catch (const Exception &e) {
        message = e.Message();
    }
    QCOMPARE(message,
             writeEnd ? QStringLiteral("Invalid SelEnd") : QStringLiteral("Invalid SelStart"));
    QCOMPARE(probe.SelFirst(), first);
    QCOMPARE(probe.SelLast(), last);
    QCOMPARE(probe.SelAnchor(), anchor);
    QCOMPARE(QPoint(editor.Col(), editor.Row()), cursor);
}

// With nothing selected, both getters answer with the byte under the cursor, in the digit area as
// well as in the character area.
void TestHexSelection::readsWithoutSelectionGiveTheCursorsByte()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer(PatternBytes(100).constData(), 100);
    for (bool charArea : {false, true}) {
        const QPoint cell = probe.PositionToCell(37, charArea);
        // A byte has two digit cells but one character cell. In the digit area the cursor goes one
        // cell further, onto the second digit, which must still read as byte 37.
        editor.MoveColRow(cell.x() + (charArea ? 0 : 1), cell.y(), true, true);
        QCOMPARE(editor.SelLength(), 0);
        QCOMPARE(editor.SelStart(), 37);
        QCOMPARE(editor.SelEnd(), 37);
    }
}

// A gesture: the cursor starts on byte `from` and the selection is extended to each byte of
// `to` in turn (the cursor's cell as the old cell on the first step).
void TestHexSelection::gestureGrowsFromTheAnchor_data()
{
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("length");

    // The anchor stays on 10 in overwrite mode and both ends count: 15 - 10 + 1 = 6.
    QTest::newRow("right") << false << 10 << QList<int>{15} << 10 << 15 << 10 << 6;
    QTest::newRow("right, then past the anchor left")
        << false << 10 << QList<int>{15, 5} << 5 << 10 << 10 << 6;
    QTest::newRow("left, then right again")
        << false << 10 << QList<int>{5, 12} << 10 << 12 << 10 << 3;
    // One byte stays selected here, whereas insert mode ends up with none on the same way back.
    QTest::newRow("back onto the anchor")
        << false << 10 << QList<int>{12, 10} << 10 << 10 << 10 << 1;
    // The byte the cursor stands on, 13, is left out, so 10 to 12 remain.
    QTest::newRow("insert: right") << true << 10 << QList<int>{13} << 10 << 12 << 10 << 3;
    // Moving left from a fresh anchor selects the byte the cursor passed over.
    QTest::newRow("insert: left") << true << 10 << QList<int>{9} << 9 << 9 << 9 << 1;
    // The step left to 8 moves the anchor from 10 to 9, and it stays there. The step right to 12
    // therefore selects 9 to 11, not 10 to 11.
    QTest::newRow("insert: left, then right")
        << true << 10 << QList<int>{8, 12} << 9 << 11 << 9 << 3;
    // Back onto the anchor from the right: nothing is selected, the anchor stays.
    QTest::newRow("insert: right, back") << true << 10 << QList<int>{11, 10} << 10 << 9 << 10 << 0;
}

void TestHexSelection::gestureGrowsFromTheAnchor()
{
    QFETCH(bool, insertMode);
    QFETCH(int, from);
    QFETCH(QList<int>, to);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, anchor);
    QFETCH(int, length);

    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer(PatternBytes(40).constData(), 40);
    if (insertMode)
        QVERIFY(EnterInsertMode(editor));
    editor.SetSelStart(from);
    QPoint old(editor.Col(), editor.Row());
    // Each step hands over the cell the previous one ended on, as a drag would.
    for (int position : to) {
        const QPoint cell = probe.PositionToCell(position, false);
        editor.ExtendSelection(old.x(), old.y(), cell.x(), cell.y());
        old = cell;
    }
    QCOMPARE(probe.SelFirst(), first);
    QCOMPARE(probe.SelLast(), last);
    QCOMPARE(probe.SelAnchor(), anchor);
    QCOMPARE(editor.SelLength(), length);
    // The stored ends are then 10 and 9, last one below first, which gives a length of 0.
    if (length == 0) { // reads as no selection: the cursor's byte
        QCOMPARE(editor.SelStart(), from);
        QCOMPARE(editor.SelEnd(), from);
    }
}

// Selecting and clearing repaint the selected rows from the first digit column on; the
// offset and marker columns are left alone.
void TestHexSelection::selectionRepaintsItsRowsOnly()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor, QSize(900, 400)));
    editor.AppendBuffer(PatternBytes(1000).constData(), 1000);
    editor.SetSelStart(40);
    Settle();

    // The filter goes in only after the cursor's move has been painted, so that the region holds
    // just what the selection causes.
    PaintedRegion painted(editor.viewport());
    editor.SetSelEnd(70);
    Settle();
    // At 16 bytes per line, bytes 40 to 70 lie in rows 2 (40 / 16) to 4 (70 / 16). Column 2 is the
    // first digit column.
    const QRect rows = editor.BoxRect(2, 2, editor.ColCount() - 1, 4);
    QVERIFY(!rows.isEmpty());
    QVERIFY(painted.region.contains(rows));
    for (int row = 0; row < 8; ++row) {
        QVERIFY(!painted.region.intersects(editor.CellRect(0, row)));
        QVERIFY(!painted.region.intersects(editor.CellRect(1, row)));
    }
    QVERIFY(!painted.region.intersects(editor.BoxRect(2, 6, editor.ColCount() - 1, 8)));

    // Emptied so that the paints of clearing are judged apart from those of selecting.
    painted.region = QRegion();
    editor.ClearSelection(true);
    Settle();
    QVERIFY(painted.region.contains(rows));
    QVERIFY(!painted.region.intersects(editor.CellRect(0, 3)));
    QCOMPARE(editor.SelLength(), 0);

    // Without a repaint request nothing is painted.
    editor.SetSelEnd(70);
    // The paint caused by selecting again has to run before the region is emptied, or it would be
    // counted against the clearing that follows.
    Settle();
    painted.region = QRegion();
    editor.ClearSelection(false);
    Settle();
    QVERIFY(painted.region.isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestHexSelection)
#include "tst_hexselection.moc"
