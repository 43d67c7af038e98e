// SPDX-License-Identifier: MIT
// The hex view's keyboard navigation as its user meets it: the key table (arrows, Home, End,
// Ctrl+Right, Ctrl+T, Tab), paging with a known number of visible rows, Shift selection in
// overwrite and insert mode, and the ten row markers.
#include "hexviewuser.h"

#include "platform/exception.h"
#include "platform/keyboard.h"

#include <QTestEventList>

using Cell = QPoint;
// In a row of 16 bytes, byte b has its digits in columns 2 + 2b and 3 + 2b and its character in
// column 35 + b. Byte 7, for example, is at 16, 17 and 42. The expected cells in the tables below
// follow from this.
constexpr int Hex0 = 2; // first digit column of a row's byte 0
constexpr int Gap = HexViewUser::GapColumn;
constexpr int Char0 = 35; // character column of a row's byte 0

// Qt Test pairs a slot with its _data slot by name and runs it once per table row, so the two
// names must change together. Tests that need a shown view build their own HexViewUser, so cursor,
// selection, mode and markers do not carry over from one row to the next. The usual path is to
// show counting bytes, place the cursor, send keys, then compare the cursor with the selection
// state read through the editor and the probe.
class TestHexNavigation : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void paging_data();
    void paging();
    void shiftSelection_data();
    void shiftSelection();
    void selectionBackOnTheAnchorIsEmpty();
    void markers();
    void markerOfRowsThatAreGone();
    void markerIndexAboveNine();
    void markerKeyAsTheWindowSystemReportsIt();
};

// Start cell, key and modifiers, expected cell and selection. `selectTo` makes a selection
// from the start cell's byte before the key (-1: none); `grid` tells whether the key reached
// the grid's own handling (OnKeyDown) rather than the view's key table.
void TestHexNavigation::keys_data()
{
    // The values streamed into a row must match these columns in order and type, which Qt Test
    // checks while the table is built. That is why the key enumerators below are cast to int.
    QTest::addColumn<int>("size");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Cell>("expected");
    QTest::addColumn<int>("selFirst");
    QTest::addColumn<int>("selLast");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("rowZeroLength"); // 0: every row full, else rows of their own length

    // Modifiers are kept as plain ints to fit their column; keys() turns them back into
    // Qt::KeyboardModifiers.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const int shift = Qt::ShiftModifier;
    // Shorthand for a key pressed without a selection before or after it, on full rows. It fills
    // in false for `grid`, so such a case also checks that the key did not get through to
    // OnKeyDown. Cases that need another value there are written out in full further down.
    auto row = [](const char *name, int size, Cell start, int key, int modifiers, Cell expected) {
        QTest::newRow(name) << size << start << -1 << key << modifiers << expected << -1 << -1
                            << false << 0;
    };

    // 20 bytes: row 0 full, row 1 holds bytes 16..19 (digit columns 2..9, characters 35..38).
    row("right: first digit to second", 20, {4, 0}, Qt::Key_Right, none, {5, 0});
    row("right: second digit to next byte", 20, {5, 0}, Qt::Key_Right, none, {6, 0});
    // Column 33 is the second digit of byte 15 and column 34 is the gap, so the next stop is byte
    // 16, at column 2 of row 1.
    row("right: end of row to next row, not the gap", 32, {33, 0}, Qt::Key_Right, none, {Hex0, 1});
    // Byte 19 is the last one: 19 - 16 = 3, so its digits are in columns 8 and 9 and its character
    // in column 38.
    row("right: last byte's second digit stays", 20, {9, 1}, Qt::Key_Right, none, {9, 1});
    row("right: characters step by byte", 20, {36, 0}, Qt::Key_Right, none, {37, 0});
    row("right: characters across rows", 20, {50, 0}, Qt::Key_Right, none, {Char0, 1});
    row("right: last character stays", 20, {38, 1}, Qt::Key_Right, none, {38, 1});
    row("left: second digit to first", 20, {5, 0}, Qt::Key_Left, none, {4, 0});
    // Left undoes Right digit by digit: from byte 1's first digit it goes to column 3, the second
    // digit of byte 0.
    row("left: first digit to previous byte's second", 20, {4, 0}, Qt::Key_Left, none, {3, 0});
    row("left: row start to previous row's last digit", 20, {Hex0, 1}, Qt::Key_Left, none, {33, 0});
    row("left: byte 0's first digit stays", 20, {Hex0, 0}, Qt::Key_Left, none, {Hex0, 0});
    row("left: characters across rows", 20, {Char0, 1}, Qt::Key_Left, none, {50, 0});
    row("left: character of byte 0 stays", 20, {Char0, 0}, Qt::Key_Left, none, {Char0, 0});
    // On a full row Ctrl+Right ends in column 50 even when it starts among the digits. On a short
    // row it stays in the area it started from, at column 8 or 38 for byte 19.
    row("ctrl+right: full row to its last character", 20, {4, 0}, Qt::Key_Right, ctrl, {50, 0});
    row("ctrl+right: short row to last byte, digits", 20, {Hex0, 1}, Qt::Key_Right, ctrl, {8, 1});
    row("ctrl+right: short row to last byte, chars", 20, {Char0, 1}, Qt::Key_Right, ctrl, {38, 1});
    row("home: digits", 20, {9, 1}, Qt::Key_Home, none, {Hex0, 1});
    row("home: characters", 20, {38, 1}, Qt::Key_Home, none, {Char0, 1});
    row("ctrl+home: digits", 20, {9, 1}, Qt::Key_Home, ctrl, {Hex0, 0});
    row("ctrl+home: characters", 20, {38, 1}, Qt::Key_Home, ctrl, {Char0, 0});
    // End goes to the first digit of the row's last byte, 2 + 2 * 15 = 32, and not to the row's
    // last digit column 33.
    row("end: full row, from a second digit", 20, {5, 0}, Qt::Key_End, none, {32, 0});
    row("end: full row, characters", 20, {36, 0}, Qt::Key_End, none, {50, 0});
    row("end: short last row", 20, {Hex0, 1}, Qt::Key_End, none, {8, 1});
    row("ctrl+end: digits", 20, {4, 0}, Qt::Key_End, ctrl, {8, 1});
    row("ctrl+end: characters", 20, {36, 0}, Qt::Key_End, ctrl, {38, 1});
    row("down: keeps the column", 32, {5, 0}, Qt::Key_Down, none, {5, 1});
    // Column 33 of row 1 would be byte 31, but the data ends at byte 19. The cursor stays in the
    // digit area and takes that byte's first digit, so the second-digit position is lost.
    row("down: past the data lands on the last byte, digits", 20, {33, 0}, Qt::Key_Down, none,
        {8, 1});
    row("down: past the data lands on the last byte, chars", 20, {50, 0}, Qt::Key_Down, none,
        {38, 1});
    row("down: last row stays", 20, {5, 1}, Qt::Key_Down, none, {5, 1});
    row("up: keeps the column", 20, {5, 1}, Qt::Key_Up, none, {5, 0});
    row("up: row 0 stays", 20, {5, 0}, Qt::Key_Up, none, {5, 0});
    // The byte is kept and the area changes. The way back leads to the first digit, so going from
    // column 5 to the character and back ends in column 4.
    row("ctrl+t: second digit to the byte's character", 20, {5, 0}, Qt::Key_T, ctrl, {36, 0});
    row("ctrl+t: character to the byte's first digit", 20, {36, 0}, Qt::Key_T, ctrl, {4, 0});
    row("tab: digits to character", 20, {9, 1}, Qt::Key_Tab, none, {38, 1});
    row("tab: character to digits", 20, {38, 1}, Qt::Key_Tab, none, {8, 1});
    row("alt+left acts as left", 20, {4, 0}, Qt::Key_Left, alt, {3, 0});
    row("alt+right acts as right, not onto the gap", 32, {33, 0}, Qt::Key_Right, alt, {Hex0, 1});
    row("alt+end acts as end", 20, {Hex0, 1}, Qt::Key_End, alt, {8, 1});
    row("alt+down acts as down", 20, {50, 0}, Qt::Key_Down, alt, {38, 1});
    row("alt+ctrl+t acts as ctrl+t", 20, {36, 0}, Qt::Key_T, alt | ctrl, {4, 0});
    // Without data the cursor has a single place, the first digit of row 0. Ctrl+T, which
    // otherwise changes the area, has no character cell to go to.
    row("no data: only the first cell", 0, {Hex0, 0}, Qt::Key_Right, none, {Hex0, 0});
    row("no data: ctrl+t stays", 0, {Hex0, 0}, Qt::Key_T, ctrl, {Hex0, 0});
    row("no data: ctrl+end stays", 0, {Hex0, 0}, Qt::Key_End, ctrl, {Hex0, 0});

    // A selection made beforehand: keys without modifiers end it.
    QTest::newRow("right ends a selection") << 20 << Cell(36, 0) << 3 << int(Qt::Key_Right) << none
                                            << Cell(37, 0) << -1 << -1 << false << 0;
    // Column 36 is byte 1, so a `selectTo` of 3 means that bytes 1..3 are selected when the key
    // arrives. Both bounds must be -1 afterwards.
    QTest::newRow("alt+right ends a selection too") << 20 << Cell(36, 0) << 3 << int(Qt::Key_Right)
                                                    << alt << Cell(37, 0) << -1 << -1 << false << 0;
    // Shift+Tab: the Shift key starts a gesture, so the byte itself comes out selected.
    QTest::newRow("shift+tab: same byte, other area")
        << 20 << Cell(36, 0) << -1 << int(Qt::Key_Backtab) << shift << Cell(4, 0) << 1 << 1 << false
        << 0;
    // Keys that the table leaves to the grid.
    QTest::newRow("ctrl+left is the grid's") << 20 << Cell(6, 0) << -1 << int(Qt::Key_Left) << ctrl
                                             << Cell(5, 0) << -1 << -1 << true << 0;
    // The resulting cell is what plain Down would give as well; the `grid` value is what tells the
    // two handlers apart.
    QTest::newRow("ctrl+down is the grid's") << 32 << Cell(6, 0) << -1 << int(Qt::Key_Down) << ctrl
                                             << Cell(6, 1) << -1 << -1 << true << 0;
    // Row 0 holds 8 bytes of its own (rows start at 0, 8 and 24): a cell past a row's own end
    // is refused like one past the data, the cursor landing on the row's last byte in the area
    // it left.
    QTest::newRow("line lengths: up onto a blank cell, digits")
        << 32 << Cell(22, 1) << -1 << int(Qt::Key_Up) << none << Cell(16, 0) << -1 << -1 << false
        << 8;
    // Column 45 is the row's byte 10, but row 0 ends at byte 7, whose character is in column 35 +
    // 7 = 42.
    QTest::newRow("line lengths: up onto a blank cell, characters")
        << 32 << Cell(45, 1) << -1 << int(Qt::Key_Up) << none << Cell(42, 0) << -1 << -1 << false
        << 8;
    // Column 9 is the second digit of the row's byte 3. Row 0 has that byte, so the column is kept
    // exactly.
    QTest::newRow("line lengths: up onto a byte of the short row")
        << 32 << Cell(9, 1) << -1 << int(Qt::Key_Up) << none << Cell(9, 0) << -1 << -1 << false
        << 8;
    // A row of 8 bytes counts as short although more data follows it: the cursor goes to the first
    // digit of byte 7, column 16, and not to column 50.
    QTest::newRow("line lengths: ctrl+right on the short row")
        << 32 << Cell(4, 0) << -1 << int(Qt::Key_Right) << ctrl << Cell(16, 0) << -1 << -1 << false
        << 8;
    // Row 1 starts at byte 8 and column 22 is its byte 10, so the anchor is byte 18. The cursor
    // lands on byte 7, which gives 7..18.
    QTest::newRow("line lengths: shift+up selects up to the row's last byte")
        << 32 << Cell(22, 1) << -1 << int(Qt::Key_Up) << shift << Cell(16, 0) << 7 << 18 << false
        << 8;
    // One column to the left of 35 is the gap, so the grid's own step is refused and the cursor
    // stays.
    QTest::newRow("ctrl+left never onto the gap")
        << 20 << Cell(Char0, 0) << -1 << int(Qt::Key_Left) << ctrl << Cell(Char0, 0) << -1 << -1
        << true << 0;
}

// Runs one row of the table. The order matters: line lengths decide which byte a cell stands for,
// so they are set before the cursor is placed, and the selection is made from the cursor's byte,
// so it comes after that.
void TestHexNavigation::keys()
{
    QFETCH(int, size);
    QFETCH(Cell, start);
    QFETCH(int, selectTo);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(Cell, expected);
    QFETCH(int, selFirst);
    QFETCH(int, selLast);
    QFETCH(bool, grid);
    QFETCH(int, rowZeroLength);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(size)));
    if (rowZeroLength > 0) {
        view.editor->SetLineLength(0, rowZeroLength);
        view.editor->SetUseLineLengths(true);
    }
    view.Place(start);
    // Had the view put the cursor elsewhere, the expected cell would say nothing about the key, so
    // the start is checked first.
    QCOMPARE(view.Cursor(), start);
    if (selectTo >= 0) {
        view.editor->SetSelEnd(selectTo);
        QVERIFY(view.editor->SelLength() > 0);
    }
    int gridKeys = 0;
    // The modifier keys' own key codes are left out of the count. Otherwise a case with Ctrl or
    // Shift could look as if its main key had reached the grid.
    view.editor->OnKeyDown = [&](QObject *, int &k, Qt::KeyboardModifiers) {
        gridKeys += k != VK_SHIFT && k != VK_CONTROL && k != VK_MENU;
    };

    view.Key(key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(view.Cursor(), expected);
    QCOMPARE(view.probe.SelFirst(), selFirst);
    QCOMPARE(view.probe.SelLast(), selLast);
    QCOMPARE(gridKeys > 0, grid);
}

// Rows of 16 bytes, 100 rows; `visible` rows fit in the view.
void TestHexNavigation::paging_data()
{
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedTopRow");
    QTest::addColumn<int>("expectedRow");

    const int ctrl = Qt::ControlModifier;
    // A page is one row less than the visible rows, so one row stays in view: with 10 visible, the
    // top row goes from 0 to 9 and the cursor from 3 to 12.
    QTest::newRow("page down") << 10 << 0 << 3 << int(Qt::Key_PageDown) << 0 << 9 << 12;
    QTest::newRow("page up") << 10 << 9 << 12 << int(Qt::Key_PageUp) << 0 << 0 << 3;
    // Top row and cursor are limited separately. 4 - 9 is below zero, so the cursor goes to row 0,
    // although the view scrolls by one row.
    QTest::newRow("page up near the top") << 10 << 1 << 4 << int(Qt::Key_PageUp) << 0 << 0 << 0;
    // With 100 rows and 10 visible, 90 is the last top row. The cursor would reach 95 + 9 = 104
    // and stops at row 99.
    QTest::newRow("page down near the end")
        << 10 << 90 << 95 << int(Qt::Key_PageDown) << 0 << 90 << 99;
    // With Ctrl the view does not scroll; the cursor goes to the edge of what is visible, here 20
    // + 10 - 1 = 29.
    QTest::newRow("ctrl+page down: last visible row")
        << 10 << 20 << 23 << int(Qt::Key_PageDown) << ctrl << 20 << 29;
    QTest::newRow("ctrl+page up: first visible row")
        << 10 << 20 << 27 << int(Qt::Key_PageUp) << ctrl << 20 << 20;
    // With one visible row the step is 1 - 1 = 0, so neither the view nor the cursor moves.
    QTest::newRow("one visible row: page down stays")
        << 1 << 5 << 5 << int(Qt::Key_PageDown) << 0 << 5 << 5;
    QTest::newRow("one visible row: page up stays")
        << 1 << 5 << 5 << int(Qt::Key_PageUp) << 0 << 5 << 5;
}

// The top row is set after the cursor, so that it holds whatever placing the cursor did to the
// scroll position. The row count, top row and visible rows are checked before the key because the
// expected numbers are worked out from them.
void TestHexNavigation::paging()
{
    QFETCH(int, visible);
    QFETCH(int, topRow);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expectedTopRow);
    QFETCH(int, expectedRow);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(1600), visible));
    QCOMPARE(view.editor->RowCount(), 100);
    view.Place(Cell(7, row));
    view.editor->SetTopRow(topRow);
    QCOMPARE(view.editor->TopRow(), topRow);
    QCOMPARE(view.editor->VisibleRowCount(), visible);

    view.Key(key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(view.editor->TopRow(), expectedTopRow);
    // Column 7 is the second digit of a byte; paging must keep the digit as well as the row's
    // byte.
    QCOMPARE(view.Cursor(), Cell(7, expectedRow));
}

// Keys pressed from a start cell on 32 bytes, in overwrite or insert mode; the selection that
// results, as the view reports it and as it keeps it.
void TestHexNavigation::shiftSelection_data()
{
    // `selFirst` and `selLast` are the ordered bounds that the view keeps, -1 when there is no
    // selection. `selStart` and `selEnd` are what it reports: they keep the direction, and both
    // give the cursor's byte when nothing is selected.
    QTest::addColumn<bool>("insert");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<Cell>("cursor");
    QTest::addColumn<int>("selFirst");
    QTest::addColumn<int>("selLast");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");

    // Builds the key clicks from pairs of key and count. Right, Left and Down are sent with Shift,
    // so an arrow without Shift has to be added through `plain`.
    auto keys = [](std::initializer_list<std::pair<Qt::Key, int>> list) {
        QTestEventList events;
        for (const auto &[key, count] : list)
            for (int i = 0; i < count; ++i)
                events.addKeyClick(key, key == Qt::Key_Right || key == Qt::Key_Left
                                                || key == Qt::Key_Down
                                            ? Qt::ShiftModifier
                                            : Qt::NoModifier);
        return events;
    };
    // Takes the list by value and returns it with one more key click, sent without Shift, which
    // should end the selection.
    auto plain = [](QTestEventList events, Qt::Key key) {
        events.addKeyClick(key);
        return events;
    };
    const Cell char4(Char0 + 4, 0);
    const Cell hex4(HexViewUser::HexColumn(4), 0);

    // In overwrite mode the anchor's byte and the cursor's byte both belong to the selection:
    // three steps from byte 4 select the four bytes 4..7.
    QTest::newRow("chars: shift+right x3 from byte 4")
        << false << char4 << keys({{Qt::Key_Right, 3}}) << Cell(Char0 + 7, 0) << 4 << 7 << 4 << 7;
    // 4 + 3 - 5 = 2, so the cursor passes the anchor. The bounds become 2..4, while the reported
    // start stays at the anchor, 4, and the reported end is 2.
    QTest::newRow("chars: then shift+left x5")
        << false << char4 << keys({{Qt::Key_Right, 3}, {Qt::Key_Left, 5}}) << Cell(Char0 + 2, 0)
        << 2 << 4 << 4 << 2;
    // The step goes to the second digit of the same byte, so the anchor and the cursor share byte
    // 4 and one byte is selected.
    QTest::newRow("digits: shift+right from a first digit selects the byte")
        << false << hex4 << keys({{Qt::Key_Right, 1}}) << Cell(hex4.x() + 1, 0) << 4 << 4 << 4 << 4;
    // Two digit columns make one byte, so the second step reaches the first digit of byte 5.
    QTest::newRow("digits: a second shift+right selects two bytes")
        << false << hex4 << keys({{Qt::Key_Right, 2}}) << Cell(hex4.x() + 2, 0) << 4 << 5 << 4 << 5;
    // One row down is 16 bytes further: 4 + 16 = 20.
    QTest::newRow("shift+down selects into the next row")
        << false << char4 << keys({{Qt::Key_Down, 1}}) << Cell(char4.x(), 1) << 4 << 20 << 4 << 20;
    QTest::newRow("a plain right ends it")
        << false << char4 << plain(keys({{Qt::Key_Right, 2}}), Qt::Key_Right) << Cell(Char0 + 7, 0)
        << -1 << -1 << 7 << 7;
    // In insert mode the cursor stands in front of its byte, so that byte stays out: moving from 4
    // to 5 selects byte 4 alone.
    QTest::newRow("insert: shift+right once selects the byte passed")
        << true << char4 << keys({{Qt::Key_Right, 1}}) << Cell(Char0 + 5, 0) << 4 << 4 << 4 << 4;
    QTest::newRow("insert: shift+right x3 selects three bytes")
        << true << char4 << keys({{Qt::Key_Right, 3}}) << Cell(Char0 + 7, 0) << 4 << 6 << 4 << 6;
    // Backwards, the anchor's byte is the one left out. The cursor goes from 4 to 3 and byte 3
    // alone is selected, so the reported start is 3 and not 4.
    QTest::newRow("insert: shift+left once selects the byte before")
        << true << char4 << keys({{Qt::Key_Left, 1}}) << Cell(Char0 + 3, 0) << 3 << 3 << 3 << 3;
    // Bytes 2 and 3 lie between the cursor and the anchor. The direction still shows: start 3, end
    // 2.
    QTest::newRow("insert: shift+left x2 from a fresh start")
        << true << char4 << keys({{Qt::Key_Left, 2}}) << Cell(Char0 + 2, 0) << 2 << 3 << 3 << 2;
    QTest::newRow("insert: a plain right ends it")
        << true << char4 << plain(keys({{Qt::Key_Right, 2}}), Qt::Key_Right) << Cell(Char0 + 7, 0)
        << -1 << -1 << 7 << 7;
    // The plain key moves on from the cursor and not from an edge of the selection: 4 + 2 - 1 = 5.
    QTest::newRow("insert: a plain left ends it")
        << true << char4 << plain(keys({{Qt::Key_Right, 2}}), Qt::Key_Left) << Cell(Char0 + 5, 0)
        << -1 << -1 << 5 << 5;
}

// Sends the prepared clicks to the editor in one go and compares the state after the last one.
void TestHexNavigation::shiftSelection()
{
    QFETCH(bool, insert);
    QFETCH(Cell, start);
    QFETCH(QTestEventList, keys);
    QFETCH(Cell, cursor);
    QFETCH(int, selFirst);
    QFETCH(int, selLast);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    if (insert)
        view.EnterInsertMode();
    // Checked for both values, so the rows for overwrite mode also confirm that a new view starts
    // in that mode.
    QCOMPARE(view.editor->InInsertMode(), insert);
    view.Place(start);

    keys.simulate(view.editor);

    QCOMPARE(view.Cursor(), cursor);
    QCOMPARE(view.probe.SelFirst(), selFirst);
    QCOMPARE(view.probe.SelLast(), selLast);
    QCOMPARE(view.editor->SelStart(), selStart);
    QCOMPARE(view.editor->SelEnd(), selEnd);
    // The length follows from the kept bounds, 2..4 giving 3. No selection needs its own branch,
    // because -1 - -1 + 1 would give 1.
    QCOMPARE(view.editor->SelLength(), selFirst < 0 ? 0 : selLast - selFirst + 1);
}

// In insert mode, Shift+Right then Shift+Left from a fresh start brings the cursor back in
// front of the anchor byte: nothing is selected, for the length, the picture and the edits.
void TestHexNavigation::selectionBackOnTheAnchorIsEmpty()
{
    // `bytes` is a copy of the expected contents and is edited alongside the view, so the data can
    // be compared after each edit.
    HexViewUser view;
    QByteArray bytes = CountingBytes(32);
    QVERIFY(view.Show(bytes));
    view.EnterInsertMode();
    const Cell char4(Char0 + 4, 0);
    view.Place(char4);
    const QImage plain = view.Picture();

    view.Key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(view.editor->SelLength(), 1);
    // Shows that a selection does change the picture; without this, the equality further down
    // would prove little.
    QVERIFY(view.Picture() != plain);
    view.Key(Qt::Key_Left, Qt::ShiftModifier);

    QCOMPARE(view.Cursor(), char4);
    QCOMPARE(view.editor->SelLength(), 0);
    // An empty selection reports the cursor's byte for both ends.
    QCOMPARE(view.editor->SelStart(), 4);
    QCOMPARE(view.editor->SelEnd(), 4);
    QCOMPARE(view.Picture(), plain);
    // A typed character goes in front of byte 4 and replaces nothing.
    view.Type("x");
    bytes.insert(4, 'x');
    QCOMPARE(view.Bytes(), bytes);

    // Delete takes the cursor's byte alone.
    view.Place(char4);
    // Moves out and back once more, so that Delete meets the same empty selection as the typed
    // character did. Byte 4 is now the typed "x", so removing it brings back the first 32 bytes.
    view.Key(Qt::Key_Right, Qt::ShiftModifier);
    view.Key(Qt::Key_Left, Qt::ShiftModifier);
    view.Key(Qt::Key_Delete);
    bytes.remove(4, 1);
    QCOMPARE(view.Bytes(), bytes);
}

void TestHexNavigation::markers()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(200), 10)); // 13 rows
    // Column 1 holds the markers. Row 7 is among the ten visible rows, so its cell can be looked
    // at without scrolling.
    const QRect markerCell = view.editor->CellRect(1, 7);
    // Tells from the pixels whether the cell shows a marker: more than half of them must have
    // exactly the marker background. The rest is left for the strokes of the digit.
    auto markerShown = [&] {
        // The marker digit is drawn on PositionBackground (maroon with the creation colours).
        const QImage picture = view.Picture().copy(markerCell);
        const QColor maroon = ColorToRGB(view.editor->Colors().PositionBackground(), {});
        int hits = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                hits += QColor(picture.pixel(x, y)) == maroon;
        return hits > picture.width() * picture.height() / 2;
    };
    QVERIFY(!markerShown());

    view.Place(Cell(9, 7));
    // Handles paint events that are still waiting, so that the spy created next does not count
    // them as the marker's repaint.
    QCoreApplication::processEvents();
    const PaintSpy paints(view.editor->viewport());
    view.Key(Qt::Key_3, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(view.editor->Marker(3), 7);
    QCOMPARE(view.Cursor(), Cell(9, 7));
    QTRY_VERIFY(paints.Painted(markerCell)); // repainted by itself
    QVERIFY(markerShown());

    // Elsewhere, with a selection: Ctrl+3 goes back to the row's first digit and ends it.
    view.Place(Cell(40, 2));
    // Column 40 of row 2 is byte 2 * 16 + 5 = 37, so bytes 37..50 are selected before the jump.
    view.editor->SetSelEnd(50);
    view.Key(Qt::Key_3, Qt::ControlModifier);
    // A marker keeps a row and no column: it was set from column 9, but the jump leads to column
    // 2.
    QCOMPARE(view.Cursor(), Cell(Hex0, 7));
    QCOMPARE(view.editor->SelLength(), 0);
    QCOMPARE(view.probe.SelAnchor(), -1);

    // An unset marker goes to the first digit of the current row.
    view.Place(Cell(40, 2));
    view.Key(Qt::Key_5, Qt::ControlModifier);
    QCOMPARE(view.Cursor(), Cell(Hex0, 2));
    // The jump itself must not set the marker; -1 stands for unset.
    QCOMPARE(view.editor->Marker(5), -1);
}

// Ctrl+digit for a marker whose row the data no longer has sets the marker to row 1 and
// leaves the cursor where it is.
void TestHexNavigation::markerOfRowsThatAreGone()
{
    // Marker 3 is put on the row that is about to go. Deleting bytes 100..199 leaves 100 bytes,
    // which fill six rows and part of a seventh, so row 7 no longer exists.
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(200), 10));
    view.Place(Cell(9, 7));
    view.Key(Qt::Key_3, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(view.editor->Marker(3), 7);

    view.editor->SetSelStart(100);
    view.editor->SetSelEnd(199);
    view.editor->DeleteSelection(); // 100 bytes: rows 0..6
    QCOMPARE(view.editor->RowCount(), 7);
    view.Place(Cell(40, 2));
    view.Key(Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(view.editor->Marker(3), 1);
    QCOMPARE(view.Cursor(), Cell(40, 2));
    // The marker now holds a row that exists, so the same key moves the cursor this time.
    view.Key(Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(view.Cursor(), Cell(Hex0, 1));
}

// Marker indexes run from 0 to 9, and an index outside raises an exception. The editor here has no
// data, yet row 4 is accepted for marker 9, so setting a marker does not compare the row with the
// data.
void TestHexNavigation::markerIndexAboveNine()
{
    THexEditor editor;
    editor.SetMarker(9, 4);
    QCOMPARE(editor.Marker(9), 4);
    try {
        editor.SetMarker(10, 2);
        // Reached when nothing was raised; QFAIL records the failure and returns from the test.
        QFAIL("SetMarker(10, ...) raised nothing");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QStringLiteral("SetMarker : Invalid marker index"));
    }
    // The refused call must leave the neighbouring last marker as it was.
    QCOMPARE(editor.Marker(9), 4);
}

// The keyboard's 3 key with Shift and Ctrl, as an X11 layout reports it: "#" with the native
// scan code of the 3 key; each modifier's own event carries the state from before it.
void TestHexNavigation::markerKeyAsTheWindowSystemReportsIt()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(200), 10));
    view.Place(Cell(9, 7));
    const auto ctrl = Qt::ControlModifier;
    const auto both = Qt::ShiftModifier | Qt::ControlModifier;
    // One key event, with the fields that change from step to step. `modifiers` is the state the
    // event itself reports, which on a press does not yet include the key being pressed.
    struct Step
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        QString text;
    };
    // The main key arrives as Key_NumberSign and not as Key_3, so the view has to find the digit
    // through scan code 12. A release still reports its own modifier as held, which is why Shift
    // goes up with both set.
    const Step steps[] = {
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 37, {}},
        {QEvent::KeyPress, Qt::Key_Shift, ctrl, 50, {}},
        {QEvent::KeyPress, Qt::Key_NumberSign, both, 12, QStringLiteral("#")},
        {QEvent::KeyRelease, Qt::Key_NumberSign, both, 12, QStringLiteral("#")},
        {QEvent::KeyRelease, Qt::Key_Shift, both, 50, {}},
        {QEvent::KeyRelease, Qt::Key_Control, ctrl, 37, {}},
    };
    for (const Step &s : steps) {
        // The two zeros are the native virtual key and native modifiers, so the scan code is the
        // one native value the view gets.
        QKeyEvent event(s.type, s.key, s.modifiers, s.scanCode, 0, 0, s.text);
        QSpontaneKeyEvent::setSpontaneous(&event);
        // Delivery is direct: the event on the stack has been handled when the call returns, and
        // the marker can be checked right after the loop.
        QApplication::sendEvent(view.editor, &event);
    }
    QCOMPARE(view.editor->Marker(3), 7);
    QCOMPARE(view.Bytes(), CountingBytes(200)); // nothing typed
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below it for
// the slots to be found and linked.
QTEST_MAIN(TestHexNavigation)
#include "tst_hexnavigation.moc"
