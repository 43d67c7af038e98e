// SPDX-License-Identifier: MIT
// The grid layout: column widths in units of the measured CharWidth for every offset style
// and column grouping, the row height and count, the BytesPerLine setter, rows of individual
// length, and the caret following its cell when the view scrolls.
#include "hexeditorprobe.h"
#include "hexviewtesting.h"

#include "platform/exception.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

#include <climits>

namespace {

// Joins part to itself the given number of times, in order; a count of zero or less gives an empty
// list. The width tables use it for the groups of digit columns.
QList<int> Repeat(const QList<int> &part, int times)
{
    QList<int> all;
    for (int i = 0; i < times; ++i)
        all += part;
    return all;
}

// Runs the action and turns a thrown Exception into its message. When nothing is thrown the result
// is a null string, so comparing it with an expected message also fails if the call was accepted.
// Exceptions of other types pass through.
QString LayoutError(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in order of declaration, and runs a test once for each row of its
// _data slot where there is one. Each test builds its own THexEditor, so no cursor, selection or
// layout carries over from one run to the next.
class TestHexLayout : public QObject
{
    Q_OBJECT

private slots:
    void columnWidths_data();
    void columnWidths();
    void bytesPerColumnOutOfRangeIsRefused_data();
    void bytesPerColumnOutOfRangeIsRefused();
    void fontIsMeasuredAtTheNextLayout();
    void rowCount_data();
    void rowCount();
    void offsetColumnWidensAsTheDataGrows();
    void bytesPerLineOutOfRangeFails_data();
    void bytesPerLineOutOfRangeFails();
    void bytesPerLineKeepsCursorAndSelection_data();
    void bytesPerLineKeepsCursorAndSelection();
    void individualRowLengths();
    void caretFollowsItsCellWhenScrolled();

private:
    OwnTempDir tempDir_;
};

// Widths of all columns in CharWidth units, for the settings and the number of bytes held.
void TestHexLayout::columnWidths_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("bpl");
    QTest::addColumn<int>("bytesPerColumn");
    QTest::addColumn<bool>("marker");
    // Stored as int; columnWidths casts it back to TOffsetDisplayStyle.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    // One entry for each grid column, in order: offset, marker, two digits for each byte, the gap,
    // then one character for each byte. That makes 3 * bpl + 3 entries, 51 for 16 bytes.
    QTest::addColumn<QList<int>>("units");

    const QList<int> chars16 = Repeat({1}, 17); // gap column and 16 characters
    // A pair of bytes takes four digit columns, and the last is double wide to set the group
    // apart. The final pair of the row is widened too, because it is complete.
    const QList<int> pairs16 = Repeat({1, 1, 1, 2}, 8);
    QTest::newRow("16, pairs, empty")
        << 12 << 16 << 2 << true << int(odHex) << 0 << QList<int>{4, 1} + pairs16 + chars16;
    // The units are the same as at 12 points, so the font may change only CharWidth and not the
    // proportions.
    QTest::newRow("16, pairs, large font")
        << 30 << 16 << 2 << true << int(odHex) << 0 << QList<int>{4, 1} + pairs16 + chars16;
    QTest::newRow("16, pairs, small font")
        << 7 << 16 << 2 << true << int(odHex) << 0 << QList<int>{4, 1} + pairs16 + chars16;
    QTest::newRow("16, single bytes") << 12 << 16 << 1 << true << int(odHex) << 0
                                      << QList<int>{4, 1} + Repeat({1, 2}, 16) + chars16;
    // A group of three bytes spans six digit columns. Digits start at grid column 2, so the groups
    // end at columns 7, 13, 19, 25 and 31, and subtracting 2 gives the index in this list.
    QList<int> triples16 = Repeat({1}, 32);
    for (int c : {7, 13, 19, 25, 31})
        triples16[c - 2] = 2; // not the last digit column 33: the sixth group is incomplete
    QTest::newRow("16, triples") << 12 << 16 << 3 << true << int(odHex) << 0
                                 << QList<int>{4, 1} + triples16 + chars16;
    // A hidden marker column keeps its place with width 0, so the digit and character columns keep
    // their indexes.
    QTest::newRow("16, no marker column")
        << 12 << 16 << 2 << false << int(odHex) << 0 << QList<int>{4, 0} + pairs16 + chars16;
    // Columns 2 to 5 hold the complete pair, with the wide column at 5. The third byte in columns
    // 6 and 7 is half a pair and gets no wide column.
    QTest::newRow("3, pairs") << 12 << 3 << 2 << true << int(odHex) << 0
                              << QList<int>{4, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1};
    QTest::newRow("3, single bytes") << 12 << 3 << 1 << true << int(odHex) << 0
                                     << QList<int>{4, 1, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1};
    QTest::newRow("3, triples: the row's last digit")
        << 12 << 3 << 3 << true << int(odHex) << 0
        << QList<int>{4, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1};
    QTest::newRow("1, pairs: group wider than the row")
        << 12 << 1 << 2 << true << int(odHex) << 0 << QList<int>{4, 1, 1, 1, 1, 1};
    // The offset column in its four styles.
    QTest::newRow("dec, empty") << 12 << 3 << 1 << true << int(odDec) << 0
                                << QList<int>{2, 1, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1};
    QTest::newRow("octal, empty") << 12 << 3 << 1 << true << int(odOctal) << 0
                                  << QList<int>{5, 1, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1};
    QTest::newRow("none, empty") << 12 << 3 << 1 << true << int(odNone) << 0
                                 << QList<int>{0, 1, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1};
    // The width follows the offset of the last row, not the size: 33 bytes put the last row at
    // 0x20. In these rows hex takes its digit count plus 3, decimal plus 1 and octal plus 4, so
    // 496 needs 6, 4 and 7 units.
    QTest::newRow("hex, 33 bytes")
        << 12 << 16 << 2 << true << int(odHex) << 33 << QList<int>{5, 1} + pairs16 + chars16;
    QTest::newRow("hex, last row at 496")
        << 12 << 16 << 2 << true << int(odHex) << 500 << QList<int>{6, 1} + pairs16 + chars16;
    QTest::newRow("dec, last row at 496")
        << 12 << 16 << 2 << true << int(odDec) << 500 << QList<int>{4, 1} + pairs16 + chars16;
    QTest::newRow("octal, last row at 496")
        << 12 << 16 << 2 << true << int(odOctal) << 500 << QList<int>{7, 1} + pairs16 + chars16;
    QTest::newRow("none, last row at 496")
        << 12 << 16 << 2 << true << int(odNone) << 500 << QList<int>{0, 1} + pairs16 + chars16;
    // The last row starts at 0xFFFF, not 0x10000, so four digits plus 3 give 7.
    QTest::newRow("hex, one byte a row, 0x10000")
        << 12 << 1 << 1 << true << int(odHex) << 0x10000 << QList<int>{7, 1, 1, 2, 1, 1};
}

void TestHexLayout::columnWidths()
{
    QFETCH(int, pointSize);
    QFETCH(int, bpl);
    QFETCH(int, bytesPerColumn);
    QFETCH(bool, marker);
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(QList<int>, units);

    THexEditor editor;
    // Set before the editor is shown and before the setters, since a font counts only from the
    // layout that follows it.
    editor.setFont(QFont(QStringLiteral("Courier"), pointSize));
    QVERIFY(ShowEditor(editor));
    editor.SetBytesPerLine(bpl);
    editor.SetBytesPerColumn(bytesPerColumn);
    editor.SetShowMarkerColumn(marker);
    editor.SetOffsetDisplay(TOffsetDisplayStyle(style));
    // Size 0 makes no call at all, so those rows test an editor that never received data.
    if (size > 0)
        editor.AppendBuffer(PatternBytes(size).constData(), size);

    // Measured from the editor's own font, so the expectation holds even where the platform
    // substitutes another font for Courier.
    const QFontMetrics metrics(editor.font());
    const int w = metrics.horizontalAdvance(QLatin1Char('w'));
    QCOMPARE(editor.CharWidth(), w);
    QCOMPARE(editor.RowHeight(), metrics.height() + 2);
    QCOMPARE(editor.DefaultRowHeight(), editor.RowHeight());
    QCOMPARE(editor.ColCount(), int(units.size()));
    QList<int> widths;
    for (int c = 0; c < editor.ColCount(); ++c)
        widths << editor.ColWidths(c);
    QList<int> expected;
    for (int u : units)
        expected << u * w;
    QCOMPARE(widths, expected);
}

void TestHexLayout::bytesPerColumnOutOfRangeIsRefused_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("INT_MIN") << INT_MIN;
    // Two digit columns for each byte would make 2147483648, one more than INT_MAX. The value
    // below it gives 2147483646, which fits, and the test expects it to be accepted.
    QTest::newRow("2^30") << (1 << 30);
    QTest::newRow("INT_MAX") << INT_MAX;
}

// A group of no digit columns has no layout, and a group of 2^31 digit columns has no count:
// such a value is refused with its message and changes nothing.
void TestHexLayout::bytesPerColumnOutOfRangeIsRefused()
{
    QFETCH(int, value);
    THexEditor editor;
    QVERIFY(ShowEditor(editor));
    // Column 5 is the last digit of the first pair and thus double wide, so its width would show a
    // changed grouping.
    const int width = editor.ColWidths(5);
    QCOMPARE(LayoutError([&] { editor.SetBytesPerColumn(value); }),
             QStringLiteral("Invalid BytesPerColumn argument"));
    QCOMPARE(editor.BytesPerColumn(), 2);
    QCOMPARE(editor.ColWidths(5), width);
    editor.viewport()->repaint(); // still paints
    // The largest group there is: no gap in the row, the view still paints.
    editor.SetBytesPerColumn((1 << 30) - 1);
    QCOMPARE(editor.BytesPerColumn(), (1 << 30) - 1);
    // Column 33 is the last digit of a 16-byte row. It was double wide with pairs, and is one unit
    // now because no group ends within the row.
    QCOMPARE(editor.ColWidths(33), editor.CharWidth());
    // repaint() paints at once instead of through the event queue, so the painting happens inside
    // this test.
    editor.viewport()->repaint();
}

// A new font reaches the widths only when the layout next measures it.
void TestHexLayout::fontIsMeasuredAtTheNextLayout()
{
    THexEditor editor;
    QVERIFY(ShowEditor(editor));
    const int before = editor.CharWidth();
    const QFont large(QStringLiteral("Courier"), 30);
    const int after = QFontMetrics(large).horizontalAdvance(QLatin1Char('w'));
    // If both fonts had the same width, the comparisons below could not tell a measured font from
    // an unmeasured one.
    QVERIFY(after != before);
    editor.setFont(large);
    QCOMPARE(editor.CharWidth(), before);
    // Column 2 is the first digit of its group, one unit wide with pairs and with single bytes
    // alike. Its later change therefore comes from the font and not from the new grouping.
    QCOMPARE(editor.ColWidths(2), before);
    editor.SetBytesPerColumn(1);
    QCOMPARE(editor.CharWidth(), after);
    QCOMPARE(editor.ColWidths(2), after);
    QCOMPARE(editor.RowHeight(), QFontMetrics(large).height() + 2);
}

void TestHexLayout::rowCount_data()
{
    QTest::addColumn<int>("bpl");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rows");
    // The count is the size divided by the row length, rounded up, but at least 1: an empty editor
    // still has a row for the cursor.
    QTest::newRow("empty") << 16 << 0 << 1;
    QTest::newRow("one byte") << 16 << 1 << 1;
    QTest::newRow("one full row") << 16 << 16 << 1;
    QTest::newRow("one more") << 16 << 17 << 2;
    QTest::newRow("33 bytes") << 16 << 33 << 3;
    QTest::newRow("0x10000") << 16 << 0x10000 << 4096;
    QTest::newRow("0x10001") << 16 << 0x10001 << 4097;
    QTest::newRow("7 a row") << 7 << 15 << 3;
    QTest::newRow("256 a row") << 256 << 0x10000 << 256;
}

void TestHexLayout::rowCount()
{
    QFETCH(int, bpl);
    QFETCH(int, size);
    QFETCH(int, rows);
    THexEditor editor;
    QVERIFY(ShowEditor(editor));
    editor.SetBytesPerLine(bpl);
    if (size > 0)
        editor.AppendBuffer(PatternBytes(size).constData(), size);
    QCOMPARE(editor.RowCount(), rows);
    // Two fixed columns, two digits and one character for each byte, and the gap: 7 bytes a row
    // give 24.
    QCOMPARE(editor.ColCount(), 3 * bpl + 3);
    QCOMPARE(editor.FixedCols(), 2);
    QCOMPARE(editor.FixedRows(), 0);
}

void TestHexLayout::offsetColumnWidensAsTheDataGrows()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    // 16 bytes just fill the row at offset 0, and its single digit plus 3 gives 4.
    editor.AppendBuffer(PatternBytes(16).constData(), 16);
    QCOMPARE(probe.OffsetColumnChars(), 4);
    // The 17th byte opens a row at 0x10, and the second digit widens the column.
    editor.AppendBuffer(PatternBytes(1).constData(), 1);
    QCOMPARE(probe.OffsetColumnChars(), 5);
    editor.AppendBuffer(PatternBytes(0x1000).constData(), 0x1000);
    QCOMPARE(probe.OffsetColumnChars(), 7); // last row at 0x1010
    QCOMPARE(editor.ColWidths(0), 7 * editor.CharWidth());
    editor.SetOffsetDisplay(odDec); // 4112
    QCOMPARE(probe.OffsetColumnChars(), 5);
    QCOMPARE(editor.ColWidths(0), 5 * editor.CharWidth());
}

void TestHexLayout::bytesPerLineOutOfRangeFails_data()
{
    QTest::addColumn<int>("value");
    // 0 and 257 lie just outside the accepted range; other tests here use both 1 and 256.
    QTest::newRow("0") << 0;
    QTest::newRow("257") << 257;
    QTest::newRow("-1") << -1;
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void TestHexLayout::bytesPerLineOutOfRangeFails()
{
    QFETCH(int, value);
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer(PatternBytes(100).constData(), 100);
    editor.SetSelStart(37);
    editor.SetSelEnd(50);
    // Read after the selection calls, so whatever they do to the cursor is already part of the
    // expected value.
    const QPoint cursor(editor.Col(), editor.Row());

    QCOMPARE(LayoutError([&] { editor.SetBytesPerLine(value); }),
             QStringLiteral("Invalid BytesPerLine argument"));
    QCOMPARE(editor.BytesPerLine(), 16);
    QCOMPARE(probe.NibblesPerLine(), 32);
    QCOMPARE(editor.ColCount(), 51);
    QCOMPARE(editor.RowCount(), 7);
    QCOMPARE(QPoint(editor.Col(), editor.Row()), cursor);
    // Both ends count: 50 - 37 + 1.
    QCOMPARE(editor.SelLength(), 14);
    // A refused value must not leave updates switched off, or the widget would stop painting.
    QVERIFY(editor.updatesEnabled());
}

// The cursor is put on a cell (its byte, area and digit), SelEnd may select from it; after
// the change of BytesPerLine the cursor is on its byte's cell of the same area, scrolled into
// view, and the selection is the same bytes with the same anchor.
void TestHexLayout::bytesPerLineKeepsCursorAndSelection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("cell");
    // -1 means SetSelEnd is not called. A value below the cursor's byte, such as 30 with the
    // cursor on byte 37, asks for a selection that runs backwards.
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<int>("to");
    QTest::addColumn<QPoint>("expected");

    // A digit cell is in column 2 + 2 * (byte % bpl), plus 1 for the second digit, and a character
    // cell in column 3 + 2 * bpl + byte % bpl; the row is byte / bpl. Byte 37 has remainder 5 both
    // times, so its character moves from 35 + 5 = 40 in row 2 to 19 + 5 = 24 in row 4.
    QTest::newRow("16 to 8, byte 37, characters")
        << 16 << QPoint(40, 2) << 45 << 8 << QPoint(24, 4);
    // The area is kept but the digit is not: the cursor goes from the second digit in column 13 to
    // the first digit of the byte, 2 + 2 * 5 = 12.
    QTest::newRow("16 to 8, byte 37, second digit")
        << 16 << QPoint(13, 2) << 30 << 8 << QPoint(12, 4);
    QTest::newRow("16 to 256, byte 300, digits")
        << 16 << QPoint(26, 18) << 40 << 256 << QPoint(90, 1);
    QTest::newRow("16 to 256, byte 999, characters")
        << 16 << QPoint(42, 62) << -1 << 256 << QPoint(746, 3);
    QTest::newRow("16 to 1, byte 37, characters")
        << 16 << QPoint(40, 2) << 36 << 1 << QPoint(5, 37);
    QTest::newRow("16 to 3, byte 37, digits") << 16 << QPoint(12, 2) << -1 << 3 << QPoint(4, 12);
    QTest::newRow("7 to 16, last byte, characters")
        << 7 << QPoint(22, 142) << 0 << 16 << QPoint(42, 62);
    QTest::newRow("256 to 16, byte 511, second digit")
        << 256 << QPoint(513, 1) << 0 << 16 << QPoint(32, 31);
}

void TestHexLayout::bytesPerLineKeepsCursorAndSelection()
{
    QFETCH(int, from);
    QFETCH(QPoint, cell);
    QFETCH(int, selEnd);
    QFETCH(int, to);
    QFETCH(QPoint, expected);

    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer(PatternBytes(1000).constData(), 1000);
    editor.SetBytesPerLine(from);
    editor.MoveColRow(cell.x(), cell.y(), true, true);
    // The expected cell means something only if the cursor really started on the given one.
    QCOMPARE(QPoint(editor.Col(), editor.Row()), cell);
    if (selEnd >= 0)
        editor.SetSelEnd(selEnd);
    // Taken from the editor before the change, so the test demands that the selection is kept
    // without fixing how SetSelEnd builds it.
    const int first = probe.SelFirst();
    const int last = probe.SelLast();
    const int anchor = probe.SelAnchor();
    const int length = editor.SelLength();

    editor.SetBytesPerLine(to);
    QCOMPARE(editor.BytesPerLine(), to);
    QCOMPARE(probe.NibblesPerLine(), 2 * to);
    QCOMPARE(editor.ColCount(), 3 * to + 3);
    // Division rounded up: 1000 bytes at 3 a row need 334 rows.
    QCOMPARE(editor.RowCount(), (1000 + to - 1) / to);
    QCOMPARE(QPoint(editor.Col(), editor.Row()), expected);
    QVERIFY(!editor.CellRect(expected.x(), expected.y()).isEmpty());
    QCOMPARE(probe.SelFirst(), first);
    QCOMPARE(probe.SelLast(), last);
    QCOMPARE(probe.SelAnchor(), anchor);
    QCOMPARE(editor.SelLength(), length);
    QVERIFY(editor.updatesEnabled());
    // Column 770 is the last of the 771 columns, so this checks that the widths reach the end of
    // the widest grid.
    if (to == 256)
        QCOMPARE(editor.ColWidths(770), editor.CharWidth());
}

// Rows of individual length, switched on by the host: row 0 of 30 bytes holds 10 of them.
void TestHexLayout::individualRowLengths()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer(PatternBytes(30).constData(), 30);
    // A length must lie between 1 and BytesPerLine, here 16; 0 and 17 are the nearest values
    // refused.
    QCOMPARE(LayoutError([&] { editor.SetLineLength(0, 0); }),
             QStringLiteral("Invalid Line Length argument"));
    QCOMPARE(LayoutError([&] { editor.SetLineLength(0, 17); }),
             QStringLiteral("Invalid Line Length argument"));
    editor.SetLineLength(0, 10);
    QCOMPARE(editor.RowCount(), 2); // not in use yet
    editor.SetUseLineLengths(true);
    // The rows hold 10, 16 and 4 bytes: a row without a length of its own takes the full 16.
    QCOMPARE(editor.RowCount(), 3); // rows start at 0, 10 and 26
    QCOMPARE(probe.LineStart(2), 26);
    QCOMPARE(probe.OffsetColumnChars(), 5); // last row at 0x1A
    // Row 1 starts at byte 10, so byte 12 is its third byte, and the characters start at column
    // 35: 35 + 2 = 37.
    QCOMPARE(probe.PositionToCell(12, true), QPoint(37, 1));
    // A new BytesPerLine drops the individual lengths.
    editor.SetBytesPerLine(8);
    // The stored length of 10 would not fit a row of 8 bytes. With equal rows again, 30 bytes take
    // 4.
    QVERIFY(!editor.UseLineLengths());
    QCOMPARE(editor.RowCount(), 4);
}

// After the user scrolls, the caret stands on its cell, or outside the view when the cell
// has scrolled away.
void TestHexLayout::caretFollowsItsCellWhenScrolled()
{
    THexEditor editor;
    // 2000 bytes make 125 rows, far more than fit in this height, so the scroll bar has room to
    // move.
    QVERIFY(ShowEditor(editor, QSize(640, 200)));
    editor.AppendBuffer(PatternBytes(2000).constData(), 2000);
    editor.MoveColRow(6, 1, true, true);
    QScrollBar *bar = editor.verticalScrollBar();
    bar->setValue(20);
    QCOMPARE(editor.TopRow(), 20);
    // Row 1 now lies above the top row, and the caret is parked at this fixed point.
    QCOMPARE(editor.Caret().Pos(), QPoint(-50, -50));
    bar->setValue(1);
    QCOMPARE(editor.Caret().Pos(), editor.CellRect(6, 1).topLeft());
    // The scroll bar counts in rows, and there are no fixed rows above the data, so at value 1 the
    // cell touches the top edge.
    QCOMPARE(editor.CellRect(6, 1).top(), 0);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestHexLayout)
#include "tst_hexlayout.moc"
