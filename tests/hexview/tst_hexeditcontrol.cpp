// SPDX-License-Identifier: MIT
// The hex view's edit control driven with no widget at all: moves, the selection gestures,
// typing in both areas and modes, the edits and the editing keys, undo and redo giving the
// cursor and the selection back, the rows, copy and paste, and what the control tells its
// client. Each case is a short script of calls on the control and the state it must leave.
#include "hexviewtesting.h"
#include "undodescriptions.h"

#include "hexview/hexeditcontrol.h"

#include "platform/exception.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// What the control tells, counted, and the gesture state it asks for.
struct Listener : THexEditControl::Client
{
    // The counts run from the moment the Control constructor puts a fresh Listener here, so what
    // the control tells while it is being set up is not in them. A test that wants the count of a
    // later stretch alone sets the one counter back to 0 itself.
    int states = 0;
    int resets = 0;
    int rows = 0;
    int placed = 0;
    int written = 0;
    // What GestureHeld answers, standing in for Shift or the left button. It starts as false, so a
    // script's moves drop the selection until the word "hold" sets it.
    bool held = false;

    void StateChanged() override { ++states; }
    void UndoReset() override { ++resets; }
    void RowsChanged() override { ++rows; }
    void CursorPlaced() override { ++placed; }
    // The position is dropped: the tests check how many bytes were written, and read where they
    // went from the data itself.
    void ByteWritten(int) override { ++written; }
    // The control asks for this instead of being told, so a script has to say "hold" or "free"
    // before the move it is meant for.
    bool GestureHeld() const override { return held; }
};

// "37h1": byte 37, digit area, second digit; "37c": byte 37, character area.
THexCursor CursorOf(const QString &text)
{
    // Compiled once, on the first call. The ^ and $ make the whole word count, so "37h1x" is
    // refused. The last digit may be missing and is not limited to 0 and 1 here.
    static const QRegularExpression form(QStringLiteral("^(\\d+)([hc])(\\d?)$"));
    const QRegularExpressionMatch m = form.match(text);
    // qFatal ends the whole program: a mistyped cursor in a table is a mistake in the test and
    // must not pass for a wrong result of the control.
    if (!m.hasMatch())
        qFatal("not a cursor: %s", qPrintable(text));
    // A missing digit reads as 0, so "18h" and "18h0" are the same cursor, and so are "12c" and a
    // character cursor on digit 0.
    return THexCursor{m.captured(1).toInt(), m.captured(2) == QLatin1String("c"),
                      m.captured(3).isEmpty() ? 0 : m.captured(3).toInt()};
}

// The reverse of CursorOf, in one fixed spelling. The tests send their expected text through
// CursorOf and back through here, so "0h" in a table still compares equal to "0h0".
QString TextOf(const THexCursor &c)
{
    // The digit is left out in the character area, so two character cursors on the same byte
    // compare equal whatever their Digit holds. In the digit area it is written even when it is 0.
    return QStringLiteral("%1%2%3")
        .arg(c.Position)
        .arg(c.CharArea ? QLatin1Char('c') : QLatin1Char('h'))
        .arg(c.CharArea ? QString() : QString::number(c.Digit));
}

// "3..9@3": SelFirst..SelLast with the anchor; "none".
QString SelectionOf(const THexEditControl &c)
{
    // All three have to be -1. A selection cleared only in part therefore shows up as something
    // like "-1..4@-1" and fails the comparison, and the empty selection of insert mode stays apart
    // from "none": it reads "4..3@4", its last byte one before its first.
    if (c.SelAnchor() == -1 && c.SelFirst() == -1 && c.SelLast() == -1)
        return QStringLiteral("none");
    return QStringLiteral("%1..%2@%3").arg(c.SelFirst()).arg(c.SelLast()).arg(c.SelAnchor());
}

// Bytes from hex text in either case, "3c11" giving two bytes and an empty text none.
// QByteArray::fromHex skips what is no hex digit, so a typing error in a table gives other bytes
// and no error.
QByteArray Hex(const QString &text)
{
    return QByteArray::fromHex(text.toLatin1());
}

// A control holding `bytes` at `bpl` a row, started as a view starts it, its listener
// counting from then on.
struct Control
{
    // The order matters: the client is set first, the empty file exists before bytes go in, and
    // the counters are cleared last. The bytes put in here leave no undo record, which the tests
    // rely on when they compare UndoCount with the number of edits the script made.
    explicit Control(const QByteArray &bytes, int bpl = 16)
        : c(MakeWorkFileName())
    {
        c.SetClient(&listener);
        c.CreateEmptyFile(QStringLiteral("Untitled"));
        c.SetBytesPerLine(bpl);
        // With no bytes the call is left out and the control keeps the empty file, the state the
        // "no data" cases start from.
        if (!bytes.isEmpty())
            c.InsertRaw(bytes.constData(), int(bytes.size()), 0);
        // Assigned in place, so the address given to SetClient stays good. This sets every counter
        // to 0 and held to false.
        listener = Listener();
    }

    // Read back through the document, from 0 to the present size, so it shows the data as the
    // edits left it and not what the test put in.
    QByteArray Bytes() const { return c.Document().Read(0, c.DataSize()); }

    // Runs a script of calls, one a word, as Steps names them.
    void Run(const QString &script)
    {
        // Blanks part the words, so no argument can hold one: a typed space cannot be written in a
        // script. Doubled blanks are skipped, and an empty script runs nothing.
        for (const QString &word : script.split(u' ', Qt::SkipEmptyParts))
            Step(word);
    }

    // Defined below the Steps table, because it searches that table, while the functions in the
    // table need the whole of Control.
    void Step(const QString &word);

    // Declared before the control and therefore built before it and destroyed after it: the
    // control keeps a pointer to the listener, which must outlive it.
    Listener listener;
    THexEditControl c;
};

// The words of a script: a name, and after a colon what it takes.
const struct
{
    // The text before the first colon of a word, matched exactly and with regard to case: "L" and
    // "len" are different steps.
    const char *name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // What they need comes in through the Control and the argument, which is empty for a word
    // without a colon.
    void (*run)(Control &, const QString &arg);
} Steps[] = {
    // Shift or the left button held down from now on, or not; the gestures.
    {"hold",
     [](Control &t, const QString &) {
         // This only changes the answer to GestureHeld and starts nothing. With "hold" but no
         // "shift" or "click", the next move still ends the selection, as one of the selection
         // cases shows.
         t.listener.held = true;
     }},
    {"free",
     [](Control &t, const QString &) {
         t.listener.held = false;
     }},
    {"shift",
     [](Control &t, const QString &) {
         t.c.StartShiftGesture();
     }},
    {"click",
     [](Control &t, const QString &) {
         // Starts at the cursor's present place, so a script moves there first: "hold at:5c click
         // at:9c" anchors at byte 5 and drags to byte 9.
         t.c.StartMouseGesture(false);
     }},
    {"dclick",
     [](Control &t, const QString &) {
         t.c.StartMouseGesture(true);
     }},
    {"endgesture",
     [](Control &t, const QString &) {
         t.c.EndGesture();
     }},
    // The moves: at:37h1 to a place, row:R to a row keeping the column.
    {"at",
     [](Control &t, const QString &arg) {
         // Goes through MoveTo like the other moves, so it obeys their rules: while a gesture is
         // held it grows the selection, and a target past the data lands on the last byte.
         t.c.MoveTo(CursorOf(arg));
     }},
    {"row",
     [](Control &t, const QString &arg) {
         t.c.MoveToRow(arg.toInt());
     }},
    {"L",
     [](Control &t, const QString &) {
         t.c.MoveLeft();
     }},
    {"R",
     [](Control &t, const QString &) {
         t.c.MoveRight();
     }},
    {"U",
     [](Control &t, const QString &) {
         t.c.MoveUp();
     }},
    {"D",
     [](Control &t, const QString &) {
         t.c.MoveDown();
     }},
    {"home",
     [](Control &t, const QString &) {
         t.c.MoveToRowStart();
     }},
    {"end",
     [](Control &t, const QString &) {
         t.c.MoveToRowEnd();
     }},
    {"first",
     [](Control &t, const QString &) {
         t.c.MoveToFirstByte();
     }},
    {"last",
     [](Control &t, const QString &) {
         t.c.MoveToLastByte();
     }},
    {"ctrlright",
     [](Control &t, const QString &) {
         t.c.MoveToRowLastCharacter();
     }},
    {"tab",
     [](Control &t, const QString &) {
         t.c.SwitchArea();
     }},
    // The selection: SelStart, SelEnd, select all.
    {"ss",
     [](Control &t, const QString &arg) {
         t.c.SetSelStart(arg.toInt());
     }},
    {"se",
     [](Control &t, const QString &arg) {
         t.c.SetSelEnd(arg.toInt());
     }},
    {"all",
     [](Control &t, const QString &) {
         t.c.SelectAll();
     }},
    // AllowInsertMode on, the Insert key, NoSizeChange on, SwapNibbles on, Alt released.
    {"allow",
     [](Control &t, const QString &) {
         t.c.SetAllowInsertMode(true);
     }},
    {"ins",
     [](Control &t, const QString &) {
         t.c.ToggleInsertMode();
     }},
    {"fixed",
     [](Control &t, const QString &) {
         t.c.SetNoSizeChange(true);
     }},
    {"swap",
     [](Control &t, const QString &) {
         t.c.SetSwapNibbles(true);
     }},
    {"alt",
     [](Control &t, const QString &) {
         // Holds for one character. In the typing case "alt type:\x01\x01" the first control code
         // is written and the second is refused again, so only one byte changes.
         t.c.SetAltReleased(true);
     }},
    // type:TEXT, each character typed.
    {"type",
     [](Control &t, const QString &arg) {
         // One call for each UTF-16 unit, in order, as separate key presses would come. Each call
         // finds the cursor where the one before left it, and each byte it changes is journalled
         // by itself.
         for (QChar ch : arg)
             t.c.Type(ch.unicode());
     }},
    // The edits, DeleteAtCaret(true / false), the Backspace and Delete keys, Ctrl+Delete.
    {"delsel",
     [](Control &t, const QString &) {
         t.c.DeleteSelection();
     }},
    {"bs",
     [](Control &t, const QString &) {
         t.c.DeleteAtCaret(true);
     }},
    {"del",
     [](Control &t, const QString &) {
         t.c.DeleteAtCaret(false);
     }},
    {"bskey",
     [](Control &t, const QString &) {
         t.c.Backspace();
     }},
    {"delkey",
     [](Control &t, const QString &) {
         t.c.Delete(false);
     }},
    {"ctrldel",
     [](Control &t, const QString &) {
         t.c.Delete(true);
     }},
    // insert:P:HEX, append:HEX, replace:HEX, paste:TEXT.
    {"insert",
     [](Control &t, const QString &arg) {
         // The argument still holds its own colon: for "insert:3:aabb" it is "3:aabb", of which
         // section 0 is the position and the rest the bytes. The local array keeps the data alive
         // while the control reads it through the bare pointer.
         const QByteArray b = Hex(arg.section(u':', 1));
         t.c.InsertBuffer(b.constData(), int(b.size()), arg.section(u':', 0, 0).toInt());
     }},
    {"append",
     [](Control &t, const QString &arg) {
         const QByteArray b = Hex(arg);
         t.c.AppendBuffer(b.constData(), int(b.size()));
     }},
    {"replace",
     [](Control &t, const QString &arg) {
         const QByteArray b = Hex(arg);
         t.c.ReplaceSelection(b.constData(), int(b.size()));
     }},
    {"paste",
     [](Control &t, const QString &arg) {
         t.c.Paste(arg);
     }},
    // Individual row lengths: len:R:L, then switched on.
    {"len",
     [](Control &t, const QString &arg) {
         // Row and length, parted by a colon: "len:1:4" gives row 1 four bytes. The scripts set
         // the lengths first and then switch them on with "lines".
         t.c.SetLineLength(arg.section(u':', 0, 0).toInt(), arg.section(u':', 1).toInt());
     }},
    {"lines",
     [](Control &t, const QString &) {
         t.c.SetUseLineLengths(true);
     }},
};

// Cuts a word at its first colon and runs the step of that name. All that follows the colon goes
// on uncut, so an argument may have colons of its own.
void Control::Step(const QString &word)
{
    const QString name = word.section(u':', 0, 0);
    for (const auto &step : Steps) {
        if (name == QLatin1String(step.name)) {
            step.run(*this, word.section(u':', 1));
            return;
        }
    }
    // Reached when no name matched. Stopping the program keeps a misspelt step from being skipped
    // quietly, which could let a case pass without doing what it says.
    qFatal("not a step: %s", qPrintable(word));
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once for each row of
// that table. Every run builds its own Control, so no case sees the cursor, selection or journal
// of another, and rows can be added or moved freely.
class TestHexEditControl : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots. If the check fails, Qt Test runs none of them, so they can
    // count on the directory.
    void initTestCase() { QVERIFY(temp_.IsValid()); }
    void moves_data();
    void moves();
    void selection_data();
    void selection();
    void typing_data();
    void typing();
    void edits_data();
    void edits();
    void undoGivesTheViewBack_data();
    void undoGivesTheViewBack();
    void refusedWritesRaiseAndChangeNothing();
    void aFailedWriteGivesTheViewBack();
    void bytesPerLineKeepsCursorAndSelection();
    void copyTexts_data();
    void copyTexts();
    void whatTheClientHears_data();
    void whatTheClientHears();

private:
    // A member, so it lives as long as the test object and outlasts the controls, which are local
    // to the test functions.
    OwnTempDir temp_;
};

// On `size` counting bytes at `bpl` a row, from `start` (reached with nothing held): the
// script's moves leave the cursor at `expected`, with nothing selected.
void TestHexEditControl::moves_data()
{
    // The values streamed into a row must match these columns in order and type, and QFETCH must
    // ask for the same type again. A mismatch stops the run when the test starts and not when it
    // is compiled.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bpl");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    const struct
    {
        // The expected places follow from row arithmetic. With 16 a row, "row:5" from 21h1 keeps
        // column 5 and gives 5 * 16 + 5 = 85. Down from 15 would be 31, which 20 bytes do not
        // have, so it lands on 19. With 5 a row, "R D D" from 4h1 goes to 5h0, 10h0 and 15h0. With
        // "len:1:4" row 1 holds only bytes 16 to 19, so column 12 falls back to 19.
        const char *name;
        int size;
        int bpl;
        const char *start;
        const char *script;
        const char *expected;
    } cases[] = {
        {"right: second digit", 32, 16, "4h", "R", "4h1"},
        {"right: next byte's first digit across the row", 32, 16, "15h1", "R", "16h0"},
        {"right: the last byte's second digit stays", 20, 16, "19h1", "R", "19h1"},
        {"right: characters byte by byte", 20, 16, "15c", "R", "16c"},
        {"right: the last character stays", 20, 16, "19c", "R", "19c"},
        {"left: first digit", 32, 16, "4h1", "L", "4h0"},
        {"left: previous byte's second digit", 32, 16, "16h0", "L", "15h1"},
        {"left: byte 0's first digit stays", 32, 16, "0h0", "L", "0h0"},
        {"left: characters", 32, 16, "16c", "L", "15c"},
        {"left: the first character stays", 32, 16, "0c", "L", "0c"},
        {"down keeps the digit", 40, 16, "5h1", "D", "21h1"},
        {"down past the data: the last byte, first digit", 20, 16, "15h1", "D", "19h0"},
        {"down past the data, characters", 20, 16, "15c", "D", "19c"},
        {"down on the last row stays", 20, 16, "17h1", "D", "17h1"},
        {"up", 40, 16, "37c", "U", "21c"},
        {"up on row 0 stays", 40, 16, "5h1", "U", "5h1"},
        {"home: the row's first byte in the area", 40, 16, "37c", "home", "32c"},
        {"first byte", 40, 16, "37h1", "first", "0h0"},
        {"end of a full row", 40, 16, "18h1", "end", "31h0"},
        {"end of the short last row", 40, 16, "33c", "end", "39c"},
        {"last byte", 40, 16, "3h1", "last", "39h0"},
        {"the row's last character, also from the digits", 40, 16, "18h1", "ctrlright", "31c"},
        {"the short last row's last character: the last byte in the digits", 40, 16, "33h0",
         "ctrlright", "39h0"},
        {"the other area: same byte", 40, 16, "13h1", "tab", "13c"},
        {"and back, on the first digit", 40, 16, "13c", "tab", "13h0"},
        {"to a row, keeping the column", 100, 16, "21h1", "row:5", "85h1"},
        {"to a row past the data: the last byte", 100, 16, "30c", "row:6", "99c"},
        {"a target past the data: the last byte in the cursor's area", 20, 16, "3h1", "at:25c",
         "19h0"},
        {"rows of 5", 20, 5, "4h1", "R D D", "15h0"},
        {"no data: only position 0", 0, 16, "0h0", "R D tab ctrlright", "0h0"},
        {"individual rows: down past a short row's end lands on its last byte", 40, 16, "12c",
         "len:1:4 lines D", "19c"},
        {"individual rows: past a short row's end, its last byte in the cursor's area", 40, 16,
         "0h", "len:0:10 lines ctrlright", "9h0"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << c.size << c.bpl << QString(c.start) << QString(c.script)
                              << QString(c.expected);
}

void TestHexEditControl::moves()
{
    QFETCH(int, size);
    QFETCH(int, bpl);
    QFETCH(QString, start);
    QFETCH(QString, script);
    QFETCH(QString, expected);

    Control control(CountingBytes(size), bpl);
    control.c.MoveTo(CursorOf(start));
    // Checks the start by itself. A start past the data would be moved to the last byte, and the
    // case would then test another move than its name says.
    QCOMPARE(TextOf(control.c.Cursor()), TextOf(CursorOf(start)));
    control.Run(script);
    QCOMPARE(TextOf(control.c.Cursor()), TextOf(CursorOf(expected)));
    // No move leaves a selection while nothing is held.
    QCOMPARE(SelectionOf(control.c), QStringLiteral("none"));
}

// On 32 bytes: gestures and moves leave the cursor, the selection, the gesture, and what
// SelStart, SelEnd and SelLength read.
void TestHexEditControl::selection_data()
{
    // The last three columns are what the control's SelStart, SelEnd and SelLength return. They
    // are kept apart from the selection text, because they follow the direction of the selection
    // while SelFirst and SelLast are in ascending order.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("selecting");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<int>("selLength");

    const struct
    {
        // The modes differ at the cursor's byte. In overwrite mode it belongs to the selection:
        // "R" from 4c with Shift gives 4..5 in the characters, and from 4h0 just 4..4, the cursor
        // being on the same byte still. In insert mode the selection stops before the cursor: "R"
        // gives 4..4, and a fresh "L" from 4 takes the anchor back to 3 and gives 3..3.
        const char *name;
        const char *script;
        const char *cursor;
        const char *selection;
        // Whether a gesture is still under way, which is separate from having a selection: a click
        // without a drag is a gesture with nothing selected, and "endgesture" leaves the selection
        // without a gesture.
        bool selecting;
        // SelStart is the anchor's end and SelEnd the other one, so "ss:9 se:3" reads 9 and 3
        // although the selection is 3..9. With nothing selected both read the cursor's byte.
        int selStart;
        int selEnd;
        // Last minus first plus one: 4..7 gives 4, and the empty 4..3 of insert mode gives 0, the
        // same as no selection at all.
        int selLength;
    } cases[] = {
        {"shift+right three times in the characters", "at:4c hold shift R R R", "7c", "4..7@4",
         true, 4, 7, 4},
        {"then shift+left five times", "at:4c hold shift R R R L L L L L", "2c", "2..4@4", true, 4,
         2, 3},
        {"shift+right on the first digit selects the byte alone", "at:4h hold shift R", "4h1",
         "4..4@4", true, 4, 4, 1},
        {"a second shift+right: two bytes", "at:4h hold shift R R", "5h0", "4..5@4", true, 4, 5, 2},
        {"a move with nothing held ends it", "at:4c hold shift R R free R", "7c", "none", false, 7,
         7, 0},
        {"held, but no gesture: the move ends the selection", "ss:2 se:4 at:4c hold R", "5c",
         "none", false, 5, 5, 0},
        {"shift again keeps a gesture under way", "at:4c hold shift R shift R", "6c", "4..6@4",
         true, 4, 6, 3},
        {"insert mode: right selects up to the byte before the cursor",
         "allow ins at:4c hold shift R", "5c", "4..4@4", true, 4, 4, 1},
        {"insert mode: a fresh left takes the anchor back", "allow ins at:4c hold shift L", "3c",
         "3..3@3", true, 3, 3, 1},
        {"insert mode: back onto the anchor from the right is empty",
         "allow ins at:4c hold shift R L", "4c", "4..3@4", true, 4, 4, 0},
        {"a click with no drag: nothing selected, a gesture", "at:5c hold click free", "5c", "none",
         true, 5, 5, 0},
        {"then shift+right: the clicked byte and the next", "at:5c hold click free hold R", "6c",
         "5..6@5", true, 5, 6, 2},
        {"a drag over three cells", "hold at:5c click at:9c at:12c", "12c", "5..12@5", true, 5, 12,
         8},
        {"a double click ends the gesture", "hold at:5c click at:9c dclick", "9c", "none", false, 9,
         9, 0},
        {"the gesture ends with the focus, the selection stays", "at:4c hold shift R R endgesture",
         "6c", "4..6@4", false, 4, 6, 3},
        {"SelStart then SelEnd", "ss:3 se:9", "3h0", "3..9@3", false, 3, 9, 7},
        {"SelStart then SelEnd, backwards", "ss:9 se:3", "9h0", "3..9@9", false, 9, 3, 7},
        {"insert mode: SelStart then SelEnd", "allow ins ss:3 se:9", "3h0", "3..8@3", false, 3, 8,
         6},
        {"SelStart keeps the area", "at:2c ss:20", "20c", "none", false, 20, 20, 0},
        {"select all", "at:7c all", "0c", "0..31@0", false, 0, 31, 32},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString(c.script) << QString(c.cursor) << QString(c.selection)
                              << c.selecting << c.selStart << c.selEnd << c.selLength;
}

void TestHexEditControl::selection()
{
    QFETCH(QString, script);
    QFETCH(QString, cursor);
    QFETCH(QString, selection);
    QFETCH(bool, selecting);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(int, selLength);

    // Counting bytes from 0 to 31, in two full rows of 16, so "all" must select 0..31 with a
    // length of 32.
    Control control(CountingBytes(32));
    control.Run(script);
    QCOMPARE(TextOf(control.c.Cursor()), TextOf(CursorOf(cursor)));
    QCOMPARE(SelectionOf(control.c), selection);
    QCOMPARE(control.c.Selecting(), selecting);
    QCOMPARE(control.c.SelStart(), selStart);
    QCOMPARE(control.c.SelEnd(), selEnd);
    QCOMPARE(control.c.SelLength(), selLength);
}

// Typing in both areas and both modes: the bytes, the cursor, the selection, the journal's
// records and the change marks it leaves.
void TestHexEditControl::typing_data()
{
    // Both byte columns are hex text. The script column is typed on a control that holds the first
    // and must leave the second.
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("marks");

    const struct
    {
        // Each digit replaces one nibble: "a5" over 3c gives ac, then a5. With swapped nibbles the
        // first column is the low one, so the same keys give 3a, then 5a. In insert mode a first
        // digit makes a new byte with a low nibble of 0, so "7" puts 70 in, and the second digit
        // completes it.
        const char *name;
        const char *bytes;
        const char *script;
        const char *expected;
        const char *cursor;
        const char *selection;
        // One record for each change to the data, so a digit equal to the one already there adds
        // none: "123" on the low nibble of 11 leaves two. Typing "12" into no data in insert mode
        // leaves three: 10 put in, 12 completed, and a 0 byte added behind. "34" then replaces
        // that byte, completes it and adds another, which makes six.
        int records;
        // The positions marked as changed, in ascending order. Insert mode shows none, so its rows
        // have an empty list even where bytes did change.
        QList<int> marks;
    } cases[] = {
        {"a digit over the high nibble", "3c11", "type:a", "ac11", "0h1", "none", 1, {0}},
        {"then the low nibble, on to the next byte",
         "3c11",
         "type:a5",
         "a511",
         "1h0",
         "none",
         2,
         {0}},
        {"swapped nibbles: the first column shows the low one",
         "3c11",
         "swap type:a",
         "3a11",
         "0h1",
         "none",
         1,
         {0}},
        {"swapped nibbles, both digits", "3c11", "swap type:a5", "5a11", "1h0", "none", 2, {0}},
        {"the digit the nibble has: no record, no mark, the cursor moves",
         "3c11",
         "type:3",
         "3c11",
         "0h1",
         "none",
         0,
         {}},
        {"upper-case digits", "0000", "type:BE", "be00", "1h0", "none", 2, {0}},
        {"no digit: nothing", "3c11", "type:g.", "3c11", "0h0", "none", 0, {}},
        {"the last byte's second digit again and again",
         "0011",
         "at:1h1 type:123",
         "0013",
         "1h1",
         "none",
         2,
         {1}},
        {"overwrite ends a selection",
         "00112233",
         "ss:1 se:2 type:f",
         "00f12233",
         "1h1",
         "none",
         1,
         {1}},
        {"characters overwrite and step on",
         "00000000",
         "at:1c type:Hi",
         "00486900",
         "3c",
         "none",
         2,
         {1, 2}},
        {"a control character is not typed", "0000", "at:0c type:\r", "0000", "0c", "none", 0, {}},
        {"after Alt: one character from the OEM page, a control code too",
         "0000",
         "at:0c alt type:\x01\x01",
         "0100",
         "1c",
         "none",
         1,
         {0}},
        {"insert: a first digit puts a new byte in front",
         "1122",
         "allow ins at:1h type:7",
         "117022",
         "1h1",
         "none",
         1,
         {}},
        {"insert: the second digit completes it",
         "1122",
         "allow ins at:1h type:78",
         "117822",
         "2h0",
         "none",
         2,
         {}},
        {"insert into no data: the first digit appends",
         "",
         "allow ins type:1",
         "10",
         "0h1",
         "none",
         1,
         {}},
        {"insert at the end leaves a 0 byte, selected",
         "",
         "allow ins type:12",
         "1200",
         "1h0",
         "1..1@1",
         3,
         {}},
        {"and typing on replaces it", "", "allow ins type:1234", "123400", "2h0", "2..2@2", 6, {}},
        {"insert over a selection: one byte in its place",
         "00112233",
         "allow ins ss:1 se:3 type:e",
         "00e033",
         "1h1",
         "none",
         1,
         {}},
        {"insert characters in front of the cursor",
         "4142",
         "allow ins at:1c type:xy",
         "41787942",
         "3c",
         "none",
         2,
         {}},
        {"insert characters over a selection",
         "41424344",
         "allow ins at:1c hold shift R R free type:z",
         "417a44",
         "2c",
         "none",
         1,
         {}},
        {"no data, overwrite: nothing typed", "", "type:12 at:0c type:a", "", "0h0", "none", 0, {}},
        {"insert mode shows no marks, the Insert key drops them",
         "3c11",
         "type:a allow ins",
         "ac11",
         "0h1",
         "none",
         1,
         {}},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString(c.bytes) << QString(c.script) << QString(c.expected)
                              << QString(c.cursor) << QString(c.selection) << c.records << c.marks;
}

void TestHexEditControl::typing()
{
    QFETCH(QString, bytes);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(QString, cursor);
    QFETCH(QString, selection);
    QFETCH(int, records);
    QFETCH(QList<int>, marks);

    Control control(Hex(bytes));
    control.Run(script);
    // Compared as hex, so that a failure prints readable digits. Hex turns the expected text into
    // bytes first, so the case of its letters does not matter.
    QCOMPARE(control.Bytes().toHex(), Hex(expected).toHex());
    QCOMPARE(TextOf(control.c.Cursor()), TextOf(CursorOf(cursor)));
    QCOMPARE(SelectionOf(control.c), selection);
    QCOMPARE(control.c.Document().UndoCount(), records);
    QList<int> marked;
    // Asks for every byte and not only the expected ones, so a mark left at a wrong place fails
    // the case as surely as a missing one.
    for (int p = 0; p < control.c.DataSize(); ++p) {
        if (control.c.IsByteChanged(p))
            marked << p;
    }
    QCOMPARE(marked, marks);
}

// The edits and the editing keys on 20 counting bytes: bytes, cursor, selection, the
// records added with the newest one's description, and the state changes told.
void TestHexEditControl::edits_data()
{
    // The setup column is run before the counting starts; only what the edit column does is
    // checked against the last three.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("states");

    // Hex text, two characters to a byte. The two functions below count in bytes, but a remove or
    // left called on their result, or on this, counts characters: with(2, "ee").remove(6, 8) puts
    // ee in at byte 2 and then takes out bytes 3 to 6, which are the old bytes 2 to 5. Likewise
    // all.left(36) is the first 18 bytes.
    const QString all = QStringLiteral("000102030405060708090a0b0c0d0e0f10111213");
    // The bytes with `count` taken out from `first`, or put in at `first`.
    auto without = [&](int first, int count) {
        return QString::fromLatin1(Hex(all).remove(first, count).toHex());
    };
    auto with = [&](int first, const char *hex) {
        return QString::fromLatin1(Hex(all).insert(first, Hex(QString::fromLatin1(hex))).toHex());
    };
    // Taken as plain ints because the column also has to hold -1, the value for an edit that left
    // no record.
    const int removed = ukBytesRemoved;
    const int inserted = ukInsertBuffer;
    const int replaced = ukReplaceSelection;
    const struct
    {
        const char *name;
        const char *setup;
        const char *edit;
        QString expected;
        const char *cursor;
        const char *selection;
        // The number of undo records the edit leaves. The Backspace key in insert mode leaves two:
        // with "ss:4 se:8" it removes the selection 4..7 and then byte 3, five bytes from 3 on in
        // all.
        int added;
        int kind;
        // The exact number of StateChanged calls during the edit. A change to how an edit is put
        // together inside the control, even with the same result, may alter it. A refused edit can
        // still tell its client: the fixed-size deletion counts one, while Backspace on byte 0
        // counts none.
        int states;
    } cases[] = {
        {"delete the selection: the cursor on its first byte", "ss:4 se:7", "delsel", without(4, 4),
         "4h0", "none", 1, removed, 4},
        {"delete with nothing selected: the cursor's byte", "at:19c", "delsel", without(19, 1),
         "18c", "none", 1, removed, 4},
        {"delete at the caret, backspace: the byte before", "at:5h1", "bs", without(4, 1), "4h0",
         "none", 1, removed, 7},
        {"backspace on byte 0: nothing", "at:0h", "bs", all, "0h0", "none", 0, -1, 0},
        {"delete at the caret: the cursor's byte, the cursor stays", "at:5h1", "del", without(5, 1),
         "5h1", "none", 1, removed, 4},
        {"delete at the caret on the last byte: the new last", "at:19c", "del", without(19, 1),
         "18c", "none", 1, removed, 4},
        {"insert at the cursor: selected, the cursor stays", "at:3c", "insert:3:aabb",
         with(3, "aabb"), "3c", "3..4@3", 1, inserted, 2},
        {"insert elsewhere: nothing selected, the cursor's place stays", "at:3c", "insert:0:aabb",
         with(0, "aabb"), "3c", "none", 1, inserted, 1},
        {"append: the new bytes selected, the cursor on the first, in its area", "at:3c",
         "append:eeff", with(20, "eeff"), "20c", "20..21@20", 1, ukAppendBuffer, 4},
        {"replace from the first byte: the new bytes selected", "ss:2 se:5", "replace:ee",
         with(2, "ee").remove(6, 8), "2h0", "2..2@2", 1, replaced, 7},
        {"replace from the last byte: the cursor where the removal left it", "ss:5 se:2",
         "replace:ee", with(2, "ee").remove(6, 8), "2h0", "none", 1, replaced, 4},
        {"replace with nothing selected: an insertion at the cursor", "at:4h", "replace:ee",
         with(4, "ee"), "4h0", "4..4@4", 1, inserted, 2},
        {"fixed size: the buffer cut to the selection", "fixed ss:2 se:3", "replace:eeff11",
         with(2, "eeff").remove(8, 4), "2h0", "2..3@2", 1, replaced, 7},
        {"fixed size: the selection cut to the buffer", "fixed ss:2 se:5", "replace:ee",
         with(2, "ee").remove(6, 2), "2h0", "2..2@2", 1, replaced, 12},
        {"fixed size: a deletion refused, still told", "fixed ss:2 se:5", "delsel", all, "2h0",
         "2..5@2", 0, -1, 1},
        {"fixed size: an insertion refused", "fixed at:2h", "insert:2:ee", all, "2h0", "none", 0,
         -1, 1},
        {"the backspace key in insert mode: the selection, then the byte before",
         "allow ins ss:4 se:8", "bskey", without(3, 5), "3h0", "none", 2, removed, 11},
        {"the delete key in insert mode: the selection alone", "allow ins ss:4 se:8", "delkey",
         without(4, 4), "4h0", "none", 1, removed, 4},
        {"the delete key in insert mode, nothing selected: the cursor's byte", "allow ins at:6c",
         "delkey", without(6, 1), "6c", "none", 1, removed, 4},
        {"the delete key in overwrite mode: nothing", "ss:4 se:8", "delkey", all, "4h0", "4..8@4",
         0, -1, 0},
        {"ctrl+delete in overwrite mode: the cursor's byte", "at:9h1", "ctrldel", without(9, 1),
         "9h1", "none", 1, removed, 4},
        {"paste hex over a selection", "ss:1 se:2", "paste:aabbcc", with(1, "aabbcc").remove(8, 4),
         "1h0", "1..3@1", 1, replaced, 7},
        {"paste in overwrite mode: over the bytes from the cursor, past the end", "at:18h",
         "paste:aabbcc", all.left(36) + "aabbcc", "18h0", "18..20@18", 1, replaced, 12},
        {"paste text into the characters, insert mode", "allow ins at:1c", "paste:AB",
         with(1, "4142"), "1c", "1..2@1", 1, inserted, 2},
        {"paste what is no hex: nothing", "at:1h", "paste:xyz", all, "1h0", "none", 0, -1, 0},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString(c.setup) << QString(c.edit) << c.expected
                              << QString(c.cursor) << QString(c.selection) << c.added << c.kind
                              << c.states;
}

void TestHexEditControl::edits()
{
    QFETCH(QString, setup);
    QFETCH(QString, edit);
    QFETCH(QString, expected);
    QFETCH(QString, cursor);
    QFETCH(QString, selection);
    QFETCH(int, added);
    QFETCH(int, kind);
    QFETCH(int, states);

    Control control(CountingBytes(20));
    control.Run(setup);
    // The setup may only move, select and set modes. Any record it left would be counted with the
    // edit's and could also stand in for its description below.
    QCOMPARE(control.c.Document().UndoCount(), 0);
    // Only this counter is cleared. A fresh Listener would also put held back to false and so
    // change the state the setup reached.
    control.listener.states = 0;
    control.Run(edit);
    QCOMPARE(control.Bytes().toHex(), Hex(expected).toHex());
    QCOMPARE(TextOf(control.c.Cursor()), TextOf(CursorOf(cursor)));
    QCOMPARE(SelectionOf(control.c), selection);
    QCOMPARE(control.c.Document().UndoCount(), added);
    // The description belongs to the newest record, so for an edit with two records only the
    // second is checked here.
    QCOMPARE(control.c.Document().UndoDescription(), ExpectedUndoDescription(kind));
    QCOMPARE(control.listener.states, states);
}

// After the edit, undo gives back the bytes with the cursor and selection the edit found;
// redo then gives back the bytes after the edit with the cursor and selection the undo
// found.
void TestHexEditControl::undoGivesTheViewBack_data()
{
    // Three scripts: one that sets the view, the edit to be undone, and one that moves on before
    // the undo.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("between");

    const struct
    {
        const char *name;
        const char *setup;
        const char *edit;
        // Leaves another cursor or selection than both the setup and the edit. Without it, a
        // control that restored nothing could pass. For "ss:9 se:4", "delsel", "at:2c" the undo
        // must bring back 9h0 with 4..9@9, and the redo 2c with nothing selected.
        const char *between;
    } cases[] = {
        {"a typed byte, the cursor on its second digit", "at:5h1", "type:f", "at:12c"},
        {"a typed character", "at:7c", "type:Q", "at:0h1"},
        {"a deleted selection, anchored at its end", "ss:9 se:4", "delsel", "at:2c"},
        {"a deleted byte in the characters", "at:11c", "del", "ss:3 se:6"},
        {"an insertion before the cursor", "at:10c", "insert:2:abcd", "at:1h"},
        {"an append", "ss:3 se:5", "append:abcd", "at:1c"},
        {"a replaced selection", "ss:6 se:2", "replace:abcdef", "at:17h1"},
        {"insert mode: a typed digit", "allow ins at:4h", "type:9", "at:15c"},
        {"insert mode: the empty selection", "allow ins at:4c hold shift R L free", "insert:0:ab",
         "at:9c"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString(c.setup) << QString(c.edit) << QString(c.between);
}

void TestHexEditControl::undoGivesTheViewBack()
{
    QFETCH(QString, setup);
    QFETCH(QString, edit);
    QFETCH(QString, between);

    Control control(CountingBytes(20));
    control.Run(setup);
    const QByteArray before = control.Bytes();
    const QString cursorBefore = TextOf(control.c.Cursor());
    const QString selectionBefore = SelectionOf(control.c);
    control.Run(edit);
    const QByteArray after = control.Bytes();
    // Guards the case itself: an edit that was refused would make the comparisons after the undo
    // prove nothing.
    QVERIFY(after != before);
    // The cursor and the selection at the undo are other ones.
    control.Run(between);
    const QString cursorAtUndo = TextOf(control.c.Cursor());
    const QString selectionAtUndo = SelectionOf(control.c);

    // One undo has to bring all of it back, so each edit in the table must be a single record.
    QVERIFY(control.c.Undo());
    QCOMPARE(control.Bytes().toHex(), before.toHex());
    QCOMPARE(TextOf(control.c.Cursor()), cursorBefore);
    QCOMPARE(SelectionOf(control.c), selectionBefore);
    // A selection given back is not a gesture under way: the next move ends it unless a new
    // gesture is started.
    QVERIFY(!control.c.Selecting());
    QVERIFY(control.c.Document().CanRedo());

    QVERIFY(control.c.Redo());
    QCOMPARE(control.Bytes().toHex(), after.toHex());
    // The redo returns to the view as it was when Undo was called, not to the one right after the
    // edit. The bytes and the view therefore come from different moments.
    QCOMPARE(TextOf(control.c.Cursor()), cursorAtUndo);
    QCOMPARE(SelectionOf(control.c), selectionAtUndo);
    // The one record is redone, so there is nothing left and Redo must say so.
    QVERIFY(!control.c.Redo());
}

void TestHexEditControl::refusedWritesRaiseAndChangeNothing()
{
    Control control(CountingBytes(20));
    control.Run("ss:3 se:9");
    // Gives back the message of the exception a call raised, or an empty text when it raised none,
    // which then fails against the expected message. Another kind of exception passes through and
    // fails the test.
    const auto raised = [&](auto call) {
        try {
            call();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    // With 20 bytes the last position is 19, so 20 is the first one out of range. The insertion
    // below uses 21, since 20 is the place right behind the data.
    QCOMPARE(raised([&] { control.c.SetSelStart(20); }), QStringLiteral("Invalid SelStart"));
    QCOMPARE(raised([&] { control.c.SetSelEnd(-1); }), QStringLiteral("Invalid SelEnd"));
    QCOMPARE(raised([&] { control.c.InsertBuffer("a", 1, 21); }),
             QStringLiteral("Invalid Position"));
    QCOMPARE(raised([&] { control.c.AppendBuffer("a", -1); }), QStringLiteral("Invalid Count"));
    QCOMPARE(raised([&] { control.c.SetBytesPerLine(257); }),
             QStringLiteral("Invalid BytesPerLine argument"));
    QCOMPARE(raised([&] { control.c.SetLineLength(0, 17); }),
             QStringLiteral("Invalid Line Length argument"));
    // An accepted SetSelStart clears the selection before it moves. That the selection is still
    // here shows that the value is checked before anything is touched.
    QCOMPARE(SelectionOf(control.c), QStringLiteral("3..9@3"));
    QCOMPARE(control.Bytes(), CountingBytes(20));
    QCOMPARE(control.c.Document().UndoCount(), 0);
}

// A write of the working file that fails at any point of a replacement: the bytes as they
// were, no record, and the cursor and selection back where the edit found them.
void TestHexEditControl::aFailedWriteGivesTheViewBack()
{
    Control control(CountingBytes(40));
    // Selected backwards, with the anchor at 30 and the cursor at 27. Both ends differ, so a
    // restore that mixed them up or lost the direction would show.
    control.Run("at:30c hold shift L L L free");
    QCOMPARE(SelectionOf(control.c), QStringLiteral("27..30@30"));
    int failures = 0;
    // Each round lets one more write succeed before the failure, so the replacement is broken off
    // at each of its steps in turn. The loop ends with the first round in which it goes through.
    for (int writes = 0;; ++writes) {
        control.c.Document().Store().FailWriteAfter(writes);
        try {
            // The rounds share one control, so each starts from what the failed one before it
            // left. That works only because a failure restores everything, which the checks in the
            // handler confirm each time.
            control.c.ReplaceSelection("abcdefgh", 8);
        } catch (const Exception &) {
            ++failures;
            QCOMPARE(control.Bytes(), CountingBytes(40));
            QCOMPARE(control.c.Document().UndoCount(), 0);
            QCOMPARE(TextOf(control.c.Cursor()), QStringLiteral("27c"));
            QCOMPARE(SelectionOf(control.c), QStringLiteral("27..30@30"));
            continue;
        }
        break; // the replacement needed fewer writes
    }
    // Takes the arranged failure away again before the final checks.
    control.c.Document().Store().FailWriteAfter(-1);
    // At least two rounds must have failed, so that one of them broke off after a write had
    // already changed the working file. A failure on the very first write alone would leave little
    // to put back.
    QVERIFY(failures >= 2);
    // Bytes 27 to 30 give way to eight new ones: 27 old bytes, the 8, and the 9 from 31 on, 44 in
    // all.
    QCOMPARE(control.Bytes(), CountingBytes(27) + "abcdefgh" + CountingBytes(40).mid(31));
    QCOMPARE(control.c.Document().UndoCount(), 1);
}

// A new row length keeps the cursor on its byte and area (on the first digit) and the
// selection as it was; the rows are counted for it.
void TestHexEditControl::bytesPerLineKeepsCursorAndSelection()
{
    Control control(CountingBytes(1000));
    // From 37h1 the three steps are 38h0, 38h1 and 39h0, so the cursor ends on a first digit and
    // the selection covers 37 to 39.
    control.Run("at:37h1 hold shift R R R free");
    QCOMPARE(TextOf(control.c.Cursor()), QStringLiteral("39h0"));
    QCOMPARE(SelectionOf(control.c), QStringLiteral("37..39@37"));
    control.listener.rows = 0;
    control.c.SetBytesPerLine(7);
    QCOMPARE(control.c.BytesPerLine(), 7);
    // 1000 / 7 is 142 full rows with 6 bytes over, which need a row of their own. Byte 39 is then
    // in row 39 / 7 = 5, which holds bytes 35 to 41.
    QCOMPARE(control.c.RowCount(), 143);
    QCOMPARE(control.c.CursorRow(), 5);
    QCOMPARE(TextOf(control.c.Cursor()), QStringLiteral("39h0"));
    QCOMPARE(SelectionOf(control.c), QStringLiteral("37..39@37"));
    QCOMPARE(control.listener.rows, 1);
    control.c.SetBytesPerLine(7); // the same value: nothing
    QCOMPARE(control.listener.rows, 1);
}

// What Copy puts on the clipboard: the selection, or the cursor's byte.
void TestHexEditControl::copyTexts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");

    // The bytes are 40 41 42 43 44. The groups of two are counted from the start of the row and
    // not from the selection, so byte 1 ends its group alone and bytes 2 and 3 stand together.
    QTest::newRow("digits of a selection, in the view's groups")
        << QString("ss:1 se:4") << int(THexCopyFormat::Digits) << QString("41 4243 44");
    QTest::newRow("the cursor's byte alone")
        << QString("at:2c") << int(THexCopyFormat::Characters) << QString("B");
    QTest::newRow("a hex stream of all")
        << QString("all") << int(THexCopyFormat::HexStream) << QString("4041424344");
}

void TestHexEditControl::copyTexts()
{
    QFETCH(QString, script);
    QFETCH(int, format);
    QFETCH(QString, text);

    Control control("@ABCD");
    control.Run(script);
    const auto copied = control.c.CopyText(THexCopyFormat(format), THexTextLayout());
    // Must come before the text is read: QVERIFY leaves the function on failure, so the result is
    // not dereferenced when there is none.
    QVERIFY(copied);
    QCOMPARE(*copied, text);
    // With braces, because round brackets would make this line the declaration of a function. With
    // no data there is not even a cursor's byte to copy, so each format must give no result, as
    // distinct from an empty text.
    Control empty{QByteArray()};
    QVERIFY(!empty.c.CopyText(THexCopyFormat(format), THexTextLayout()));
}

// Once per change: the state changes, the rows, the cursor placed, the bytes written.
void TestHexEditControl::whatTheClientHears_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("states");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("placed");
    QTest::addColumn<int>("written");

    const struct
    {
        // The counts are exact and cover the whole script, starting on byte 0 of 20 with nothing
        // selected and nothing held.
        const char *name;
        const char *script;
        int states;
        // Told for a change of size even if the number of rows stays: the append goes from 20 to
        // 21 bytes, which is two rows of 16 both times.
        int rows;
        // Counts the landings of the cursor. SetSelEnd moves only the end of the selection, so
        // "se:5" has none.
        int placed;
        // Counts single bytes overwritten by typing; the append leaves it at 0 and is heard
        // through the rows instead.
        int written;
    } cases[] = {
        // A move: the acceptance ends the selection, and the landing again.
        {"a move", "R", 2, 0, 1, 0},
        {"a move while a gesture is held, growing the selection", "hold shift R", 2, 0, 1, 0},
        {"SelStart: cleared, then moved", "ss:5", 3, 0, 1, 0},
        {"SelEnd: cleared, then grown", "se:5", 2, 0, 0, 0},
        // Cleared for typing, journalled, then the keyboard's Right: cleared and moved.
        {"a typed digit", "type:f", 5, 0, 1, 1},
        {"an append: journalled, moved, selected", "append:ff", 4, 1, 1, 0},
        {"the mode setters", "allow fixed", 2, 0, 0, 0},
        {"the Insert key", "ins", 1, 0, 0, 0},
        {"a refused move onto nothing", "at:25h", 2, 0, 1, 0},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString(c.script) << c.states << c.rows << c.placed << c.written;
}

void TestHexEditControl::whatTheClientHears()
{
    QFETCH(QString, script);
    QFETCH(int, states);
    QFETCH(int, rows);
    QFETCH(int, placed);
    QFETCH(int, written);

    Control control(CountingBytes(20));
    control.Run(script);
    QCOMPARE(control.listener.states, states);
    QCOMPARE(control.listener.rows, rows);
    QCOMPARE(control.listener.placed, placed);
    QCOMPARE(control.listener.written, written);
    // No step of a script may report a reset; only the explicit ResetUndo below does, and exactly
    // once.
    QCOMPARE(control.listener.resets, 0);
    control.c.ResetUndo();
    QCOMPARE(control.listener.resets, 1);
    QCOMPARE(control.listener.states, states); // the reset is heard at once, apart
}

// Runs with a QCoreApplication only, so these tests need no display. The control and all it uses
// must stay free of widgets and other GUI classes for that.
QTEST_GUILESS_MAIN(TestHexEditControl)
#include "tst_hexeditcontrol.moc"
