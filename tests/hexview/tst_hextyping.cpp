// SPDX-License-Identifier: MIT
// Typing into the hex view as its user meets it: digits and characters in overwrite and insert
// mode, with and without SwapNibbles, at the end of the data and on empty data; Backspace,
// Delete and Ctrl+Delete; the Insert key and the caret shape it asks for; the Alt rule.
#include "hexviewtesting.h"
#include "hexviewuser.h"

#include <QTestEventList>

using Cell = QPoint;
constexpr int Char0 = 35; // character column of a row's byte 0

class TestHexTyping : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void charactersThatTypeNothing();
    void editingKeys_data();
    void editingKeys();
    void insertKeyClearsTheChangedMarks();
    void ctrlZTakesTheLastTypingBack();
    void insertKeyAndTheCaretShape();
    void altReleasedTypesTheOemCharacter();
    void altFlagAndOtherKeys();
    void typingThatAddsARowKeepsTheCursorOnScreen();
};

// The view holds `bytes` with the cursor on `start`; `selectTo` selects from the cursor's
// byte first (-1: nothing). Then `held` is typed with Shift held down across it (pressed once,
// released at its end), and after it `text`, one key per character. `records`: the journal
// entries the typing adds.
void TestHexTyping::typing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<Cell>("cursor");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<int>("selFirst");
    QTest::addColumn<int>("selLast");
    QTest::addColumn<int>("records");

    const QByteArray x3c("\x00\x3C\x00", 3);
    const QByteArray x1122("\x11\x22", 2);
    const QByteArray four("\x11\x22\x33\x44", 4);
    const QByteArray none;
    auto row = [](const char *name, QByteArray bytes, bool insert, bool swap, Cell start,
                  const char *text, QByteArray expected, Cell cursor, QList<int> changed,
                  int records) {
        QTest::newRow(name) << bytes << insert << swap << start << -1 << QString() << QString(text)
                            << expected << cursor << changed << -1 << -1 << records;
    };

    // Overwrite mode, hexadecimal area: each digit replaces the nibble its column shows.
    row("digits: a", x3c, false, false, {4, 0}, "a", QByteArray("\x00\xAC\x00", 3), {5, 0}, {1}, 1);
    row("digits: a5", x3c, false, false, {4, 0}, "a5", QByteArray("\x00\xA5\x00", 3), {6, 0}, {1},
        2);
    row("digits, swapped: a", x3c, false, true, {4, 0}, "a", QByteArray("\x00\x3A\x00", 3), {5, 0},
        {1}, 1);
    row("digits, swapped: a5", x3c, false, true, {4, 0}, "a5", QByteArray("\x00\x5A\x00", 3),
        {6, 0}, {1}, 2);
    row("digits: upper case", x3c, false, false, {5, 0}, "F", QByteArray("\x00\x3F\x00", 3), {6, 0},
        {1}, 1);
    row("digits: the nibble already there records nothing", x3c, false, false, {4, 0}, "3", x3c,
        {5, 0}, {}, 0);
    row("digits: not a digit", x3c, false, false, {4, 0}, "g", x3c, {4, 0}, {}, 0);
    row("digits: the last byte's second digit again and again", QByteArray(3, '\0'), false, false,
        {7, 0}, "123", QByteArray("\x00\x00\x03", 3), {7, 0}, {2}, 3);
    row("digits: nothing to type over", none, false, false, {2, 0}, "12", none, {2, 0}, {}, 0);
    // Overwrite mode, character area.
    row("chars", "abc", false, false, {36, 0}, "XY", "aXY", {37, 0}, {1, 2}, 2);
    row("chars: the last byte again and again", "ab", false, false, {36, 0}, "XYZ", "aZ", {36, 0},
        {1}, 3);
    // Insert mode: a first digit inserts a byte, the second completes it.
    row("insert: 7", x1122, true, false, {4, 0}, "7", QByteArray("\x11\x70\x22", 3), {5, 0}, {}, 1);
    row("insert: 78", x1122, true, false, {4, 0}, "78", QByteArray("\x11\x78\x22", 3), {6, 0}, {},
        2);
    row("insert, swapped: 7", x1122, true, true, {4, 0}, "7", QByteArray("\x11\x07\x22", 3), {5, 0},
        {}, 1);
    row("insert, swapped: 78", x1122, true, true, {4, 0}, "78", QByteArray("\x11\x87\x22", 3),
        {6, 0}, {}, 2);
    row("insert: on empty data, 1", none, true, false, {2, 0}, "1", QByteArray("\x10", 1), {3, 0},
        {}, 1);
    row("insert: chars go in front of the cursor's byte", "abc", true, false, {36, 0}, "XY",
        "aXYbc", {38, 0}, {}, 2);
    row("insert: chars, never after the last byte", "ab", true, false, {36, 0}, "X", "aXb", {37, 0},
        {}, 1);
    // A digit on the last byte's second digit leaves a selected 0 byte to type into next.
    QTest::newRow("insert: the last byte's second digit appends a 0")
        << x1122 << true << false << Cell(5, 0) << -1 << QString() << "9"
        << QByteArray("\x11\x29\x00", 3) << Cell(6, 0) << QList<int>{} << 2 << 2 << 2;
    QTest::newRow("insert: on empty data, 12")
        << none << true << false << Cell(2, 0) << -1 << QString() << "12"
        << QByteArray("\x12\x00", 2) << Cell(4, 0) << QList<int>{} << 1 << 1 << 3;
    QTest::newRow("insert: on empty data, 1234")
        << none << true << false << Cell(2, 0) << -1 << QString() << "1234"
        << QByteArray("\x12\x34\x00", 3) << Cell(6, 0) << QList<int>{} << 2 << 2 << 6;
    QTest::newRow("insert, swapped: on empty data, 12")
        << none << true << true << Cell(2, 0) << -1 << QString() << "12"
        << QByteArray("\x21\x00", 2) << Cell(4, 0) << QList<int>{} << 1 << 1 << 3;
    // Shift held (upper-case digits and capitals): typing ends the Shift gesture, so each
    // step on is a plain one, two digits still make one byte and nothing typed is selected
    // for the next key to replace.
    QTest::newRow("insert: AB with shift held")
        << x1122 << true << false << Cell(4, 0) << -1 << "AB"
        << "" << QByteArray("\x11\xAB\x22", 3) << Cell(6, 0) << QList<int>{} << -1 << -1 << 2;
    QTest::newRow("insert: ABCD with shift held")
        << QByteArray("\x11\x22\x61\x62\x63", 5) << true << false << Cell(4, 0) << -1 << "ABCD"
        << "" << QByteArray("\x11\xAB\xCD\x22\x61\x62\x63", 7) << Cell(8, 0) << QList<int>{} << -1
        << -1 << 4;
    QTest::newRow("insert: A with shift held, then b")
        << x1122 << true << false << Cell(4, 0) << -1 << "A"
        << "b" << QByteArray("\x11\xAB\x22", 3) << Cell(6, 0) << QList<int>{} << -1 << -1 << 2;
    QTest::newRow("insert: on the second digit with shift held")
        << x1122 << true << false << Cell(3, 0) << -1 << "AB"
        << "" << QByteArray("\x1A\xB0\x22", 3) << Cell(5, 0) << QList<int>{} << -1 << -1 << 2;
    QTest::newRow("insert, chars: shift+H, then ello")
        << QByteArray("ab") << true << false << Cell(36, 0) << -1 << "H"
        << "ello" << QByteArray("aHellob") << Cell(41, 0) << QList<int>{} << -1 << -1 << 5;
    QTest::newRow("insert, chars: HELLO with shift held")
        << QByteArray("ab") << true << false << Cell(36, 0) << -1 << "HELLO"
        << "" << QByteArray("aHELLOb") << Cell(41, 0) << QList<int>{} << -1 << -1 << 5;
    QTest::newRow("overwrite: AB with shift held")
        << x1122 << false << false << Cell(4, 0) << -1 << "AB"
        << "" << QByteArray("\x11\xAB", 2) << Cell(5, 0) << QList<int>{1} << -1 << -1 << 2;
    // With a selection (bytes 1..2), the first digit replaces it.
    QTest::newRow("insert, selection: 78")
        << four << true << false << Cell(4, 0) << 3 << QString() << "78"
        << QByteArray("\x11\x78\x44", 3) << Cell(6, 0) << QList<int>{} << -1 << -1 << 2;
    QTest::newRow("insert, selection, swapped: 7")
        << four << true << true << Cell(4, 0) << 3 << QString() << "7"
        << QByteArray("\x11\x07\x44", 3) << Cell(5, 0) << QList<int>{} << -1 << -1 << 1;
    QTest::newRow("insert, selection, swapped: 78")
        << four << true << true << Cell(4, 0) << 3 << QString() << "78"
        << QByteArray("\x11\x87\x44", 3) << Cell(6, 0) << QList<int>{} << -1 << -1 << 2;
    QTest::newRow("insert, selection: a char replaces it")
        << QByteArray("abcd") << true << false << Cell(36, 0) << 3 << QString() << "X"
        << QByteArray("aXd") << Cell(37, 0) << QList<int>{} << -1 << -1 << 1;
    QTest::newRow("overwrite, selection: a char ends it")
        << QByteArray("abcd") << false << false << Cell(36, 0) << 3 << QString() << "X"
        << QByteArray("aXcd") << Cell(37, 0) << QList<int>{1} << -1 << -1 << 1;
}

void TestHexTyping::typing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, insert);
    QFETCH(bool, swap);
    QFETCH(Cell, start);
    QFETCH(int, selectTo);
    QFETCH(QString, held);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QFETCH(Cell, cursor);
    QFETCH(QList<int>, changed);
    QFETCH(int, selFirst);
    QFETCH(int, selLast);
    QFETCH(int, records);

    HexViewUser view;
    QVERIFY(view.Show(bytes));
    if (insert)
        view.EnterInsertMode();
    QCOMPARE(view.editor->InInsertMode(), insert);
    view.editor->SetSwapNibbles(swap);
    view.Place(start);
    QCOMPARE(view.Cursor(), start);
    if (selectTo >= 0)
        view.editor->SetSelEnd(selectTo);
    const int undoCount = view.editor->UndoCount();

    if (!held.isEmpty())
        view.TypeWithShiftHeld(held.toLatin1().constData());
    view.Type(text.toLatin1().constData());

    QCOMPARE(view.Bytes(), expected);
    QCOMPARE(view.Cursor(), cursor);
    QCOMPARE(view.probe.SelFirst(), selFirst);
    QCOMPARE(view.probe.SelLast(), selLast);
    QCOMPARE(view.editor->UndoCount() - undoCount, records);
    // Changed marks show in overwrite mode; leave insert mode to read them.
    view.editor->SetAllowInsertMode(false);
    for (int p = 0; p < expected.size(); ++p)
        QVERIFY2(view.editor->IsByteChanged(p) == changed.contains(p),
                 qPrintable(QString::number(p)));
}

void TestHexTyping::charactersThatTypeNothing()
{
    HexViewUser view;
    const QByteArray bytes("abcd");
    QVERIFY(view.Show(bytes));
    QCOMPARE(view.editor->Translation(), ttAnsi);
    const Cell start(Char0 + 1, 0);
    for (bool insert : {false, true}) {
        if (insert)
            view.EnterInsertMode();
        view.Place(start);
        view.Key(Qt::Key_Return);
        view.TypeText(QChar(0x3042)); // no Windows-1252 byte
        view.TypeText(QChar(0x0416));
        QCOMPARE(view.Bytes(), bytes);
        QCOMPARE(view.Cursor(), start);
        QCOMPARE(view.editor->UndoCount(), 1); // the host's load alone
    }
}

// 32 bytes 00..1F in overwrite or insert mode, optionally with NoSizeChange; keys from `start`.
void TestHexTyping::editingKeys_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("noSizeChange");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<Cell>("cursor");
    QTest::addColumn<int>("selLength");

    auto keys = [](int shiftRights, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTestEventList events;
        for (int i = 0; i < shiftRights; ++i)
            events.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
        events.addKeyClick(key, modifiers);
        return events;
    };
    auto without = [](std::initializer_list<int> removed) {
        QByteArray bytes;
        for (int i = 0; i < 32; ++i)
            if (std::find(removed.begin(), removed.end(), i) == removed.end())
                bytes += char(i);
        return bytes;
    };
    const QByteArray all = without({});
    const Cell char4(Char0 + 4, 0);
    const auto ctrl = Qt::ControlModifier;

    QTest::newRow("insert: backspace takes the selection, then the byte before")
        << true << false << char4 << keys(4, Qt::Key_Backspace) << without({3, 4, 5, 6, 7})
        << Cell(Char0 + 3, 0) << 0;
    QTest::newRow("insert: delete takes the selection only")
        << true << false << char4 << keys(4, Qt::Key_Delete) << without({4, 5, 6, 7}) << char4 << 0;
    QTest::newRow("insert: backspace takes the byte before")
        << true << false << char4 << keys(0, Qt::Key_Backspace) << without({3})
        << Cell(Char0 + 3, 0) << 0;
    QTest::newRow("insert: backspace on byte 0 takes nothing")
        << true << false << Cell(Char0, 0) << keys(0, Qt::Key_Backspace) << all << Cell(Char0, 0)
        << 0;
    QTest::newRow("insert: delete takes the cursor's byte")
        << true << false << char4 << keys(0, Qt::Key_Delete) << without({4}) << char4 << 0;
    QTest::newRow("insert: ctrl+delete takes the cursor's byte")
        << true << false << Cell(10, 0) << keys(0, Qt::Key_Delete, ctrl) << without({4})
        << Cell(10, 0) << 0;
    QTest::newRow("insert: delete on the last byte")
        << true << false << Cell(Char0 + 15, 1) << keys(0, Qt::Key_Delete) << without({31})
        << Cell(Char0 + 14, 1) << 0;
    QTest::newRow("overwrite: ctrl+delete takes the cursor's byte")
        << false << false << char4 << keys(0, Qt::Key_Delete, ctrl) << without({4}) << char4 << 0;
    QTest::newRow("overwrite: ctrl+shift+delete takes nothing")
        << false << false << char4 << keys(0, Qt::Key_Delete, ctrl | Qt::ShiftModifier) << all
        << char4 << 0;
    QTest::newRow("overwrite: ctrl+delete takes the selection")
        << false << false << char4 << keys(3, Qt::Key_Delete, ctrl) << without({4, 5, 6, 7})
        << char4 << 0;
    QTest::newRow("overwrite: delete takes nothing and ends the selection")
        << false << false << char4 << keys(2, Qt::Key_Delete) << all << Cell(Char0 + 6, 0) << 0;
    QTest::newRow("overwrite: backspace takes nothing, one digit left")
        << false << false << Cell(5, 0) << keys(0, Qt::Key_Backspace) << all << Cell(4, 0) << 0;
    QTest::newRow("overwrite: backspace, one character left")
        << false << false << char4 << keys(0, Qt::Key_Backspace) << all << Cell(Char0 + 3, 0) << 0;
    QTest::newRow("overwrite: backspace ends the selection")
        << false << false << char4 << keys(2, Qt::Key_Backspace) << all << Cell(Char0 + 5, 0) << 0;
    QTest::newRow("overwrite: backspace never onto the row above")
        << false << false << Cell(2, 1) << keys(0, Qt::Key_Backspace) << all << Cell(2, 1) << 0;
    QTest::newRow("overwrite: backspace never onto the gap")
        << false << false << Cell(Char0, 0) << keys(0, Qt::Key_Backspace) << all << Cell(Char0, 0)
        << 0;
    QTest::newRow("no size change: ctrl+delete takes nothing")
        << false << true << char4 << keys(0, Qt::Key_Delete, ctrl) << all << char4 << 0;
    QTest::newRow("no size change: nor the selection")
        << false << true << char4 << keys(2, Qt::Key_Delete, ctrl) << all << Cell(Char0 + 6, 0)
        << 3;
    QTest::newRow("no size change: backspace after insert moves left")
        << true << true << char4 << keys(0, Qt::Key_Backspace) << all << Cell(Char0 + 3, 0) << 0;
}

void TestHexTyping::editingKeys()
{
    QFETCH(bool, insert);
    QFETCH(bool, noSizeChange);
    QFETCH(Cell, start);
    QFETCH(QTestEventList, keys);
    QFETCH(QByteArray, expected);
    QFETCH(Cell, cursor);
    QFETCH(int, selLength);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    view.editor->SetNoSizeChange(noSizeChange);
    if (insert) {
        view.editor->SetAllowInsertMode(true);
        view.Key(Qt::Key_Insert);
    }
    QCOMPARE(view.editor->InInsertMode(), insert && !noSizeChange);
    view.Place(start);

    keys.simulate(view.editor);

    QCOMPARE(view.Bytes(), expected);
    QCOMPARE(view.Cursor(), cursor);
    QCOMPARE(view.editor->SelLength(), selLength);
}

// Every press of Insert empties the changed marks, also where insert mode is not allowed and
// the mode stays overwrite.
void TestHexTyping::insertKeyClearsTheChangedMarks()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(8)));
    QVERIFY(!view.editor->AllowInsertMode());
    view.Place(Cell(Char0 + 2, 0));
    view.Type("x");
    QVERIFY(view.editor->IsByteChanged(2));
    int gridKeys = 0;
    view.editor->OnKeyDown = [&](QObject *, int &, Qt::KeyboardModifiers) {
        ++gridKeys;
    };

    view.Key(Qt::Key_Insert);
    QCOMPARE(gridKeys, 0); // the key ends with the toggle
    QVERIFY(!view.editor->InInsertMode());
    QVERIFY(!view.editor->IsByteChanged(2));
    view.Type("y"); // still overwriting
    QCOMPARE(view.editor->DataSize(), 8);
    QCOMPARE(view.Bytes().mid(2, 2), QByteArray("xy"));
    QVERIFY(view.editor->IsByteChanged(3));

    // Allowed: the toggle is on, so this is insert mode, where marks do not show; the next
    // Insert leaves it, and the mark made before is gone.
    view.editor->SetAllowInsertMode(true);
    QVERIFY(view.editor->InInsertMode());
    view.Key(Qt::Key_Insert);
    QVERIFY(!view.editor->InInsertMode());
    QVERIFY(!view.editor->IsByteChanged(3));
}

// Ctrl+Z takes the newest edit back, and its control character types nothing.
void TestHexTyping::ctrlZTakesTheLastTypingBack()
{
    HexViewUser view;
    const QByteArray bytes("abcdefgh");
    QVERIFY(view.Show(bytes));
    view.Place(Cell(Char0 + 2, 0));
    view.Type("xy");
    QCOMPARE(view.Bytes(), QByteArray("abxyefgh"));
    view.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.Bytes(), QByteArray("abxdefgh"));
    QVERIFY(!view.editor->IsByteChanged(3));
    QCOMPARE(view.Cursor(), Cell(Char0 + 3, 0));
    view.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.Bytes(), bytes);
}

void TestHexTyping::insertKeyAndTheCaretShape()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(8)));
    view.editor->SetAllowInsertMode(true);
    QCOMPARE(view.editor->CaretStyle(), csFull);
    view.Key(Qt::Key_Insert);
    QCOMPARE(view.editor->CaretStyle(), csLeftLine);
    view.Key(Qt::Key_Insert);
    QCOMPARE(view.editor->CaretStyle(), csFull);

    // NoSizeChange ends insert mode but leaves the bar until the next Insert.
    view.Key(Qt::Key_Insert);
    view.editor->SetNoSizeChange(true);
    QVERIFY(!view.editor->InInsertMode());
    QCOMPARE(view.editor->CaretStyle(), csLeftLine);
    view.Key(Qt::Key_Insert);
    QCOMPARE(view.editor->CaretStyle(), csFull);
    view.Key(Qt::Key_Insert);
    QCOMPARE(view.editor->CaretStyle(), csFull);

    // Without AutoCaretMode the shape is the host's.
    view.editor->SetNoSizeChange(false);
    view.editor->SetAllowInsertMode(true);
    view.editor->SetAutoCaretMode(false);
    view.editor->SetCaretStyle(csBottomLine);
    view.Key(Qt::Key_Insert);
    QCOMPARE(view.editor->CaretStyle(), csBottomLine);
}

// After Alt is released, the next character accepted in the character area is taken as a
// character of the OEM code page (437): typed "é" (0xE9 in Windows-1252) stores 0x82.
void TestHexTyping::altReleasedTypesTheOemCharacter()
{
    HexViewUser view;
    QVERIFY(view.Show(QByteArray("abcdefgh")));
    view.Place(Cell(Char0, 0));
    view.Key(Qt::Key_Alt);
    QVERIFY(view.probe.AltReleased());
    view.TypeText(QChar(0xE9), Qt::Key_Eacute);
    QVERIFY(!view.probe.AltReleased());
    view.TypeText(QChar(0xE9), Qt::Key_Eacute);
    QCOMPARE(view.Bytes().left(2), QByteArray("\x82\xE9"));

    // Control codes are accepted for it: Enter stores 13.
    view.Key(Qt::Key_Alt);
    view.Key(Qt::Key_Return);
    view.Key(Qt::Key_Return);
    QCOMPARE(view.Bytes().mid(2, 2), QByteArray("\x0D"
                                                "d"));
    QCOMPARE(view.Cursor(), Cell(Char0 + 3, 0));
}

// The hexadecimal area takes no notice of the flag; releasing any key but Alt clears it,
// also a key that has no code of its own here.
void TestHexTyping::altFlagAndOtherKeys()
{
    HexViewUser view;
    QVERIFY(view.Show(QByteArray("abcdefgh")));
    view.Place(Cell(2, 0));
    view.Key(Qt::Key_Alt);
    QTest::keyPress(view.editor, Qt::Key_5);
    QCOMPARE(view.Bytes().at(0), '\x51');
    QVERIFY(view.probe.AltReleased());
    QTest::keyRelease(view.editor, Qt::Key_5);
    QVERIFY(!view.probe.AltReleased());

    view.Key(Qt::Key_Alt);
    view.Key(Qt::Key_Comma); // not a digit: types nothing here
    QVERIFY(!view.probe.AltReleased());
    view.Place(Cell(Char0 + 4, 0));
    view.TypeText(QChar(0xE9), Qt::Key_Eacute);
    QCOMPARE(view.Bytes().at(4), '\xE9');

    view.Key(Qt::Key_Alt);
    view.Key(Qt::Key_Right);
    view.TypeText(QChar(0xE9), Qt::Key_Eacute);
    QCOMPARE(view.Bytes().at(6), '\xE9');
}

// Rows of 64 bytes are wider than the view; the data fills the rows on screen exactly. A
// character typed in insert mode before the row's last byte adds a row, which brings the
// vertical scroll bar: the cursor, stepping onto the row's last character at the view's
// right edge, must still be on screen, with the caret on it.
void TestHexTyping::typingThatAddsARowKeepsTheCursorOnScreen()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(256), 5));
    view.EnterInsertMode();
    view.editor->SetBytesPerLine(64);
    Settle();
    QVERIFY(view.editor->VisibleRowCount() >= 4);
    QVERIFY(!view.editor->verticalScrollBar()->isVisible());
    view.Key(Qt::Key_End, Qt::ControlModifier);
    view.Key(Qt::Key_Right, Qt::ControlModifier); // the last character column, at the right edge
    view.Key(Qt::Key_Left);
    view.Type("x");
    Settle();
    QCOMPARE(view.editor->DataSize(), 257);
    QVERIFY(view.editor->verticalScrollBar()->isVisible());
    QCOMPARE(view.Cursor(), Cell(view.editor->ColCount() - 1, 3));
    const QRect cell = view.editor->CellRect(view.editor->Col(), view.editor->Row());
    QVERIFY(view.editor->viewport()->rect().contains(cell));
    QCOMPARE(view.editor->Caret().Pos(), cell.topLeft());
}

QTEST_MAIN(TestHexTyping)
#include "tst_hextyping.moc"
