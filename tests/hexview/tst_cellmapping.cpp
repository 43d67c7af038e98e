// SPDX-License-Identifier: MIT
// Where the hex view shows each byte, without a widget: cells to bytes and back in both
// areas, the gap, marker and offset columns, the partner column, and the line-start table
// behind rows of individual length.
#include "hexview/cellmapping.h"

#include <QTest>

namespace {

TCellMapping Uniform(int bytesPerLine, int rowCount = 100)
{
    TCellMapping mapping;
    mapping.BytesPerLine = bytesPerLine;
    mapping.RowCount = rowCount;
    return mapping;
}

} // namespace

class TestCellMapping : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void negativePositionIsTheFirstDigitCell();
    void everyByteRoundTrips_data();
    void everyByteRoundTrips();
    void rowOfPositionIsNotLimitedToExistingRows();
    void lineStartTable_data();
    void lineStartTable();
    void lineStartTableGrowsWithFullRows();
};

// One row per cell: the byte it shows, its area, the column showing that byte in the other
// area, and the byte's own cell in the cell's area (first digit column or character column).
void TestCellMapping::cells_data()
{
    QTest::addColumn<int>("bpl");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("inChars");
    QTest::addColumn<int>("partner");
    QTest::addColumn<QPoint>("home");

    QTest::newRow("first digit of byte 5, row 2")
        << 16 << 12 << 2 << 37 << false << 40 << QPoint(12, 2);
    QTest::newRow("second digit of byte 5, row 2")
        << 16 << 13 << 2 << 37 << false << 40 << QPoint(12, 2);
    QTest::newRow("character of byte 5, row 2")
        << 16 << 40 << 2 << 37 << true << 12 << QPoint(40, 2);
    QTest::newRow("first digit column") << 16 << 2 << 0 << 0 << false << 35 << QPoint(2, 0);
    QTest::newRow("last digit column") << 16 << 33 << 1 << 31 << false << 50 << QPoint(32, 1);
    QTest::newRow("first character column") << 16 << 35 << 0 << 0 << true << 2 << QPoint(35, 0);
    QTest::newRow("last character column") << 16 << 50 << 1 << 31 << true << 32 << QPoint(50, 1);
    // The gap column is the hexadecimal area's: its byte is the first of the next row.
    QTest::newRow("gap column, row 0") << 16 << 34 << 0 << 16 << false << 51 << QPoint(2, 1);
    QTest::newRow("marker column, row 3") << 16 << 1 << 3 << 48 << false << 35 << QPoint(2, 3);
    QTest::newRow("offset column, row 0 (clamped)")
        << 16 << 0 << 0 << 0 << false << 34 << QPoint(2, 0);
    QTest::newRow("offset column, row 3") << 16 << 0 << 3 << 47 << false << 34 << QPoint(32, 2);
    QTest::newRow("one byte a row: digit") << 1 << 3 << 7 << 7 << false << 5 << QPoint(2, 7);
    QTest::newRow("one byte a row: gap") << 1 << 4 << 7 << 8 << false << 6 << QPoint(2, 8);
    QTest::newRow("one byte a row: character") << 1 << 5 << 7 << 7 << true << 2 << QPoint(5, 7);
    QTest::newRow("256 a row: last digit")
        << 256 << 513 << 1 << 511 << false << 770 << QPoint(512, 1);
    QTest::newRow("256 a row: last character")
        << 256 << 770 << 1 << 511 << true << 512 << QPoint(770, 1);
    QTest::newRow("256 a row: gap") << 256 << 514 << 0 << 256 << false << 771 << QPoint(2, 1);
}

void TestCellMapping::cells()
{
    QFETCH(int, bpl);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, position);
    QFETCH(bool, inChars);
    QFETCH(int, partner);
    QFETCH(QPoint, home);

    TCellMapping mapping = Uniform(bpl);
    bool inCharArea = !inChars;
    QCOMPARE(mapping.CellToPosition(col, row, inCharArea), position);
    QCOMPARE(inCharArea, inChars);

    bool wasChar = !inChars;
    QCOMPARE(mapping.PartnerColumn(col, wasChar), partner);
    QCOMPARE(wasChar, inChars); // the area of the column given, not of the one returned

    QCOMPARE(mapping.PositionToCell(position, inChars), home);
    QVERIFY(!mapping.IsBeyondLineEnd(col, row)); // uniform rows never end early
}

void TestCellMapping::negativePositionIsTheFirstDigitCell()
{
    TCellMapping mapping = Uniform(16);
    QCOMPARE(mapping.PositionToCell(-1, false), QPoint(2, 0));
    QCOMPARE(mapping.PositionToCell(-1, true), QPoint(2, 0));
    QCOMPARE(mapping.RowOfPosition(-1), 0);
}

void TestCellMapping::everyByteRoundTrips_data()
{
    QTest::addColumn<int>("bpl");
    for (int bpl : {1, 2, 3, 7, 16, 255, 256})
        QTest::addRow("%d a row", bpl) << bpl;
}

// Each byte's two digit columns and its character column show that byte, and partners pair
// the byte's first digit column with its character column.
void TestCellMapping::everyByteRoundTrips()
{
    QFETCH(int, bpl);
    TCellMapping mapping = Uniform(bpl);
    const int gap = 2 * bpl + 2;
    QCOMPARE(mapping.GapColumn(), gap);
    QCOMPARE(mapping.ColCount(), 3 * bpl + 3);
    for (int position = 0; position < 3 * bpl + 5; ++position) {
        const QPoint digit = mapping.PositionToCell(position, false);
        const QPoint character = mapping.PositionToCell(position, true);
        QCOMPARE(digit.y(), position / bpl);
        QCOMPARE(character.y(), position / bpl);
        QVERIFY(digit.x() >= 2 && digit.x() + 1 < gap);
        QVERIFY(character.x() > gap && character.x() < mapping.ColCount());
        bool inChars = true;
        QCOMPARE(mapping.CellToPosition(digit.x(), digit.y(), inChars), position);
        QVERIFY(!inChars);
        QCOMPARE(mapping.CellToPosition(digit.x() + 1, digit.y(), inChars), position);
        QVERIFY(!inChars);
        QCOMPARE(mapping.CellToPosition(character.x(), character.y(), inChars), position);
        QVERIFY(inChars);
        bool wasChar = false;
        QCOMPARE(mapping.PartnerColumn(digit.x() + 1, wasChar), character.x());
        QCOMPARE(mapping.PartnerColumn(character.x(), wasChar), digit.x());
    }
}

void TestCellMapping::rowOfPositionIsNotLimitedToExistingRows()
{
    TCellMapping mapping = Uniform(16, 2);
    QCOMPARE(mapping.RowOfPosition(31), 1);
    QCOMPARE(mapping.RowOfPosition(32), 2);
    QCOMPARE(mapping.RowOfPosition(1000), 62);
}

// Rows of individual length: row 0 holds 10 bytes, row 1 16, row 2 4, the rest are full.
// The table holds row starts 0, 10, 26, 30, 46, ...
void TestCellMapping::lineStartTable_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("digitCell");
    QTest::addColumn<QPoint>("charCell");

    QTest::newRow("first byte") << 0 << 0 << QPoint(2, 0) << QPoint(35, 0);
    QTest::newRow("last byte of the short row") << 9 << 0 << QPoint(20, 0) << QPoint(44, 0);
    QTest::newRow("first byte of row 1") << 10 << 1 << QPoint(2, 1) << QPoint(35, 1);
    QTest::newRow("last byte of row 1") << 25 << 1 << QPoint(32, 1) << QPoint(50, 1);
    QTest::newRow("byte 2 of the 4-byte row") << 28 << 2 << QPoint(6, 2) << QPoint(37, 2);
    QTest::newRow("first byte of row 3") << 30 << 3 << QPoint(2, 3) << QPoint(35, 3);
}

void TestCellMapping::lineStartTable()
{
    QFETCH(int, position);
    QFETCH(int, row);
    QFETCH(QPoint, digitCell);
    QFETCH(QPoint, charCell);

    TCellMapping mapping = Uniform(16, 5);
    mapping.UseLineLengths = true;
    mapping.LineLengths = {0, 10, 26, 30};
    QCOMPARE(mapping.RowOfPosition(position), row);
    QCOMPARE(mapping.PositionToCell(position, false), digitCell);
    QCOMPARE(mapping.PositionToCell(position, true), charCell);
    bool inChars = true;
    QCOMPARE(mapping.CellToPosition(digitCell.x() + 1, digitCell.y(), inChars), position);
    QCOMPARE(mapping.CellToPosition(charCell.x(), charCell.y(), inChars), position);
    QVERIFY(inChars);

    // Cells past the row's end, in either area (for a full row: the gap column).
    const int length = mapping.LineLength(row);
    QVERIFY(!mapping.IsBeyondLineEnd(2 * length + 1, row));
    QVERIFY(mapping.IsBeyondLineEnd(2 * length + 2, row));
    QVERIFY(!mapping.IsBeyondLineEnd(34 + length, row));
    QVERIFY(mapping.IsBeyondLineEnd(35 + length, row));
}

void TestCellMapping::lineStartTableGrowsWithFullRows()
{
    TCellMapping mapping = Uniform(16, 3);
    mapping.UseLineLengths = true;
    QCOMPARE(mapping.LineStart(0), 0);
    QCOMPARE(mapping.LineLengths, (std::vector<int>{0, 16, 32, 48})); // RowCount + 1 entries
    QCOMPARE(mapping.LineStart(6), 96);
    QCOMPARE(mapping.LineLengths.size(), std::size_t(8)); // at least row + 2 entries
    QCOMPARE(mapping.LineLength(6), 16);
    // Beyond the last row's start every position belongs to the last row.
    QCOMPARE(mapping.RowOfPosition(1000), 2);
    mapping.ClearLineLengths();
    QVERIFY(mapping.LineLengths.empty());
}

QTEST_APPLESS_MAIN(TestCellMapping)
#include "tst_cellmapping.moc"
