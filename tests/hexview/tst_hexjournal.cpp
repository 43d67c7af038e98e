// SPDX-License-Identifier: MIT
// The journalled edits of the hex view: the records they append, byte for byte, the bound of
// 100 records, the gate's refusals and what a refused edit still changes, and the bytes,
// cursor and selection each edit leaves.
#include "hexeditorprobe.h"

#include "hexview/hexeditor.h"
#include "platform/exception.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

// Twenty bytes that spell their own positions.
const QByteArray Twenty("0123456789ABCDEFGHIJ");

// The byte order is fixed by the conversion, so the expected records are the same on a machine of
// either endianness.
QByteArray Le32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Reads at any offset, aligned or not. The caller must make sure that four bytes are there.
qint32 IntAt(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// A record header as the journal lays it out, without saved bytes and length.
QByteArray Header(int kind,
                  int oldChanged,
                  int oldModified,
                  int caretPos,
                  int caretDigit,
                  int caretInChars,
                  int selFirst,
                  int selLast,
                  int selAnchor,
                  int position,
                  int count,
                  int replaced)
{
    // The header takes 33 bytes: three single bytes, the caret position at 3, its digit and area
    // at 7 and 8, the selection at 9, 13 and 17, then position at 21, count at 25 and replaced at
    // 29.
    QByteArray h;
    h.append(char(kind)).append(char(oldChanged)).append(char(oldModified));
    h.append(Le32(caretPos)).append(char(caretDigit)).append(char(caretInChars));
    h.append(Le32(selFirst)).append(Le32(selLast)).append(Le32(selAnchor));
    h.append(Le32(position)).append(Le32(count)).append(Le32(replaced));
    return h;
}

// The closing length counts the whole record, itself included: 33 header bytes, 10 saved and 4 of
// length give 47. That is what lets a reader step back from the end of one record to the end of
// the one before.
QByteArray Record(const QByteArray &header, const QByteArray &saved)
{
    return header + saved + Le32(qint32(header.size() + saved.size() + 4));
}

// The records of a journal, newest first, found by walking the lengths back from its end;
// empty when the lengths do not lead exactly to its start.
QList<QByteArray> WalkFromEnd(const QByteArray &journal)
{
    // Each turn reads the length that closes the record ending at `end`, cuts that record out and
    // moves `end` to where it began. The loop ends normally only when `end` comes to exactly 0.
    QList<QByteArray> records;
    qsizetype end = journal.size();
    while (end > 0) {
        if (end < 4)
            return {};
        const qint32 length = IntAt(journal, end - 4);
        // The shortest record saves one byte, 33 + 1 + 4 = 38. A smaller length could also stop
        // the walk from moving on, and one above `end` would start before the journal does.
        if (length < 38 || length > end)
            return {};
        records << journal.mid(end - length, length);
        end -= length;
    }
    return records;
}

// An empty result means either an empty journal or one whose lengths do not add up, so comparing
// it with an expected record fails in both cases.
QByteArray Newest(const QByteArray &journal)
{
    const QList<QByteArray> records = WalkFromEnd(journal);
    return records.isEmpty() ? QByteArray() : records.first();
}

} // namespace

// The tests drive a shown view through its public calls and look inside it through HexEditorProbe.
// Qt Test runs init() and cleanup() around every data row, so each row has a view of its own, and
// Start() gives it the bytes.
class TestHexJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exampleRecord();
    void fixedLengthRecords_data();
    void fixedLengthRecords();
    void replaceRecord();
    void oldestRecordDropped();
    void gate_data();
    void gate();
    void refusedEdits_data();
    void refusedEdits();
    void refusedDeleteStillCutsChangeMarks();
    void badPositionOrCount_data();
    void badPositionOrCount();
    void editsOnEmptyData();
    void undoDescriptions();
    void insertBuffer_data();
    void insertBuffer();
    void appendBuffer_data();
    void appendBuffer();
    void replaceSelection_data();
    void replaceSelection();
    void deleteAtCaret_data();
    void deleteAtCaret();
    void seekCaret_data();
    void seekCaret();
    void mainWindowSequence();

private:
    void Start(const QByteArray &bytes);
    // Goes from the cursor's cell to the byte under it, so a test can name bytes without knowing
    // the columns.
    int CursorByte() { return HexEditorProbe(*view_).CellToPosition(view_->Col(), view_->Row()); }
    bool CursorInChars()
    {
        // The position is not needed here. The lookup comes first because InCharArea tells about
        // the cell last looked up.
        HexEditorProbe probe(*view_);
        probe.CellToPosition(view_->Col(), view_->Row());
        return probe.InCharArea();
    }
    int Notifications();

    std::unique_ptr<THexEditor> view_;
    // Counts across tests, since one test object serves them all and init() does not reset it. A
    // test that checks the number must call Notifications() first to empty it.
    int notified_ = 0;
};

void TestHexJournal::init()
{
    view_ = std::make_unique<THexEditor>();
    view_->resize(700, 300);
    // The callback only counts. It is set before the view is shown, so changes reported while
    // showing are counted too.
    view_->OnStateChanged = [this](QObject *) {
        ++notified_;
    };
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void TestHexJournal::cleanup()
{
    view_.reset();
}

// Data put in place without a journal record, cursor on byte 0, nothing modified.
void TestHexJournal::Start(const QByteArray &bytes)
{
    // Empty data is left as the new view has it, without an append of nothing.
    if (!bytes.isEmpty())
        HexEditorProbe(*view_).AppendRaw(bytes);
    // Column 2 of row 0 is the first digit of byte 0, and each byte takes two columns, so byte 3
    // starts at column 8.
    HexEditorProbe(*view_).MoveColRow(2, 0);
    // The expected records start from an empty journal and oldModified 0, so a setup that
    // journalled or modified something has to fail here and not later.
    QCOMPARE(view_->UndoCount(), 0);
    QVERIFY(!view_->Modified());
}

// State-change messages delivered since the last call.
int TestHexJournal::Notifications()
{
    // State changes are posted, not delivered at once, so the event loop must run before the
    // counter is read. Reading also sets it back to 0.
    QCoreApplication::processEvents();
    const int n = notified_;
    notified_ = 0;
    return n;
}

// Bytes 16..25 selected with SelStart/SelEnd, Modified already true: a 47-byte record.
void TestHexJournal::exampleRecord()
{
    // The bytes run from 0xA0 to 0xC7, all different, so a wrong range of saved bytes cannot look
    // right.
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes.append(char(0xA0 + i));
    Start(bytes);
    // This append is there to make Modified true before the deletion; it leaves one record of 38
    // bytes in front of the one under test.
    view_->AppendBuffer("\x01", 1);
    QVERIFY(view_->Modified());
    const QByteArray before = HexEditorProbe(*view_).Journal();
    QCOMPARE(before.size(), 38);

    // SelStart comes first: it places the cursor and the anchor on 16, and SelEnd then extends the
    // selection to 25 while the cursor stays. The record below has 16 as caret, first byte and
    // anchor.
    view_->SetSelStart(16);
    view_->SetSelEnd(25);
    view_->DeleteSelection();

    // Kind 1, Modified true before, position 16, count 10, nothing replaced; the ten removed bytes
    // follow the header.
    const QByteArray expected
        = Record(Header(1, 0, 1, 16, 0, 0, 16, 25, 16, 16, 10, 0), bytes.mid(16, 10));
    QCOMPARE(expected.size(), 47);
    const QByteArray journal = HexEditorProbe(*view_).Journal();
    // The deletion must add its record behind the older one without touching it.
    QCOMPARE(journal, before + expected);
    QCOMPARE(HexEditorProbe(*view_).FileBytes(), bytes.left(16) + bytes.mid(26) + '\x01');
    QCOMPARE(view_->UndoCount(), 2);
}

// The edits that the data rows of fixedLengthRecords() and refusedEdits() choose from. Each of the
// two handles its own part and fails on the others, so a row with the wrong edit cannot pass by
// doing nothing.
enum Op {
    InsertAtCursor,
    InsertElsewhere,
    InsertNothing,
    Append,
    AppendNothing,
    TypeDigit,
    TypeCharacter,
    DeleteSel,
    BackspaceOp,
    DeleteOp,
    ReplaceNoSelection,
    ReplaceSel,
};

void TestHexJournal::fixedLengthRecords_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("cursorColumn"); // 0, 1: digit of byte 3; 2: its character
    QTest::addColumn<bool>("alreadyChanged");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bytesAfter");

    QTest::newRow("insert at cursor") << int(InsertAtCursor) << 0 << false << 2 << 3 << 3
                                      << QByteArray("012abc3456789ABCDEFGHIJ");
    QTest::newRow("insert elsewhere") << int(InsertElsewhere) << 1 << false << 2 << 10 << 3
                                      << QByteArray("0123456789abcABCDEFGHIJ");
    // An insertion of no bytes is still an edit with a record of its own, with count 0, and can be
    // undone.
    QTest::newRow("insert nothing") << int(InsertNothing) << 2 << false << 2 << 3 << 0 << Twenty;
    QTest::newRow("append") << int(Append) << 0 << false << 4 << 20 << 3 << Twenty + "abc";
    QTest::newRow("append nothing") << int(AppendNothing) << 2 << false << 4 << 20 << 0 << Twenty;
    // The cursor is on byte 3, so one hexadecimal digit replaces half of it and leaves the other
    // half.
    QTest::newRow("typed digit") << int(TypeDigit) << 0 << false << 0 << 3 << 1
                                 << QByteArray("012^456789ABCDEFGHIJ");
    QTest::newRow("typed low digit")
        << int(TypeDigit) << 1 << false << 0 << 3 << 1 << QByteArray("012?456789ABCDEFGHIJ");
    // Same bytes as the plain typed digit; only the old change mark in the record differs.
    QTest::newRow("typed over changed byte")
        << int(TypeDigit) << 0 << true << 0 << 3 << 1 << QByteArray("012^456789ABCDEFGHIJ");
    QTest::newRow("typed character")
        << int(TypeCharacter) << 2 << false << 0 << 3 << 1 << QByteArray("012Z456789ABCDEFGHIJ");
}

// Inserts, appends and typed bytes append 38-byte records; typed bytes save the old byte and
// whether it was marked changed, inserts and appends a single 0.
void TestHexJournal::fixedLengthRecords()
{
    QFETCH(int, op);
    QFETCH(int, cursorColumn);
    QFETCH(bool, alreadyChanged);
    QFETCH(int, kind);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QByteArray, bytesAfter);

    Start(Twenty);
    HexEditorProbe probe(*view_);
    // In the digits, byte 3 starts at column 2 + 3 * 2 = 8, and column 9 is its low digit. The
    // character's column is asked of the view.
    const int col = cursorColumn == 2 ? probe.PositionToCell(3, true).x() : 8 + cursorColumn;
    probe.MoveColRow(col, 0);
    if (alreadyChanged)
        probe.SetChangedBit(3);
    // The rows that type send key events to the view, so it has the focus before they do.
    view_->setFocus();
    QTRY_VERIFY(view_->hasFocus());

    // The calls that add nothing still pass a valid position and a count of 0, so they get as far
    // as the journal.
    switch (Op(op)) {
    case InsertAtCursor:
        view_->InsertBuffer("abc", 3, 3);
        break;
    case InsertElsewhere:
        view_->InsertBuffer("abc", 3, 10);
        break;
    case InsertNothing:
        view_->InsertBuffer("", 0, 3);
        break;
    case Append:
        view_->AppendBuffer("abc", 3);
        break;
    case AppendNothing:
        view_->AppendBuffer("", 0);
        break;
    case TypeDigit:
        QTest::keyClick(view_.get(), Qt::Key_C);
        break;
    case TypeCharacter:
        QTest::keyClicks(view_.get(), QStringLiteral("Z"));
        break;
    default:
        QFAIL("not a fixed-length edit");
    }

    // C typed over byte '3' (0x33): "^" stands for 0xC3 (high digit), "?" for 0x3C (low).
    bytesAfter.replace('^', '\xC3').replace('?', '\x3C');
    QCOMPARE(probe.FileBytes(), bytesAfter);
    // The record keeps at least one saved byte: the old '3' for typing, a zero where nothing was
    // there to save.
    const QByteArray saved(1, kind == 0 ? '3' : '\0');
    // Start() left nothing modified and nothing selected, hence oldModified 0 and three times -1.
    // The caret fields are those from before the edit, even where the edit moves the cursor.
    const QByteArray expected
        = Record(Header(kind, alreadyChanged ? 1 : 0, 0, 3, cursorColumn == 1 ? 1 : 0,
                        cursorColumn == 2 ? 1 : 0, -1, -1, -1, position, count, 0),
                 saved);
    QCOMPARE(expected.size(), 38);
    QCOMPARE(probe.Journal(), expected);
    QCOMPARE(view_->UndoCount(), 1);
    QVERIFY(view_->CanUndo());
    QVERIFY(view_->Modified());
}

// A replaced selection is saved whole: 37 + ReplacedCount bytes.
void TestHexJournal::replaceRecord()
{
    // Selecting from 9 down to 4 leaves cursor and anchor on 9, while first and last are stored in
    // order as 4 and 9. This tells the anchor apart from the first byte, which a forward selection
    // cannot.
    Start(Twenty);
    view_->AppendBuffer("!", 1);
    view_->SetSelStart(9);
    view_->SetSelEnd(4);
    view_->ReplaceSelection("xy", 2);
    // Count is the 2 new bytes and replaced the 6 old ones, so 33 + 6 + 4 = 43. The whole
    // replacement is one record, not a removal followed by an insertion.
    const QByteArray expected
        = Record(Header(3, 0, 1, 9, 0, 0, 4, 9, 9, 4, 2, 6), QByteArray("456789"));
    QCOMPARE(Newest(HexEditorProbe(*view_).Journal()), expected);
    QCOMPARE(expected.size(), 43);
    QCOMPARE(HexEditorProbe(*view_).FileBytes(), QByteArray("0123xyABCDEFGHIJ!"));
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Replace selection"));
}

// Edits of three kinds, lengths 38 to 42. After 101 of them the journal starts with the
// second edit's record and walks back from its end to its start in exactly 100 records.
void TestHexJournal::oldestRecordDropped()
{
    // Records of one length would hide a journal that cuts a fixed number of bytes from its front,
    // so the kinds and lengths are mixed.
    Start(QByteArray(60, 'q'));
    HexEditorProbe probe(*view_);
    QList<QByteArray> made;
    auto edit = [&](int i) {
        switch (i % 3) {
        case 0:
            view_->AppendBuffer("abcde", 1 + i % 5);
            break;
        case 1:
            // Removes 1 + i % 4 bytes: edit 7 selects 7..10 and so makes a record of 33 + 4 + 4 =
            // 41 bytes.
            view_->SetSelStart(i % 20);
            view_->SetSelEnd(i % 20 + i % 4);
            view_->DeleteSelection();
            break;
        default:
            view_->InsertBuffer("z", 1, i % 7);
            break;
        }
        // Each record is kept as it was when made; later the journal must still hold the same
        // bytes, in the same order.
        made << Newest(probe.Journal());
    };
    // Exactly at the bound nothing is dropped yet: the journal still starts with the first record.
    for (int i = 0; i < 100; ++i)
        edit(i);
    QCOMPARE(view_->UndoCount(), 100);
    QCOMPARE(WalkFromEnd(probe.Journal()).size(), 100);
    QVERIFY(probe.Journal().startsWith(made.at(0)));

    edit(100);
    QCOMPARE(view_->UndoCount(), 100);
    QVERIFY(view_->CanUndo());
    const QList<QByteArray> records = WalkFromEnd(probe.Journal());
    QCOMPARE(records.size(), 100);
    // The walk goes from newest to oldest, so last() is the oldest record left. It is now the
    // second edit's, as the first one fell out.
    QCOMPARE(records.last(), made.at(1));
    QCOMPARE(records.first(), made.at(100));
    QVERIFY(probe.Journal().startsWith(made.at(1)));

    // One more edit drops exactly one more record, so the bound holds on and not just the first
    // time.
    edit(101);
    QCOMPARE(view_->UndoCount(), 100);
    QVERIFY(probe.Journal().startsWith(made.at(2)));
    QCOMPARE(WalkFromEnd(probe.Journal()).size(), 100);
}

void TestHexJournal::gate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("noSizeChange");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<bool>("allowed");

    for (int kind = 0; kind <= 7; ++kind) {
        // These are the kinds that fixedLengthRecords() expects for insertions and appends; the
        // rest need a byte to work on.
        const bool emptyOk = kind == 2 || kind == 4;
        const bool fixedOk = kind == 0 || kind == 7;
        const QByteArray k = QByteArray::number(kind);
        // The replaced count matters for kind 3, where the gate compares it with the count. Equal
        // here, 1 for 2 in the fixed-size row, and 2 for 2 in the extra row at the end.
        QTest::newRow("kind " + k) << kind << false << true << 1 << (kind == 3 ? 1 : 0) << true;
        QTest::newRow("kind " + k + ", no data") << kind << false << false << 1 << 0 << emptyOk;
        QTest::newRow("kind " + k + ", fixed size")
            << kind << true << true << 1 << (kind == 3 ? 2 : 0) << fixedOk;
        QTest::newRow("kind " + k + ", fixed size, no data")
            << kind << true << false << 1 << 0 << false;
    }
    QTest::newRow("kind 3, fixed size, equal counts") << 3 << true << true << 2 << 2 << true;
}

// The gate: allowed edits are journalled and set CanUndo and Modified; every call posts a
// state change.
void TestHexJournal::gate()
{
    QFETCH(int, kind);
    QFETCH(bool, noSizeChange);
    QFETCH(bool, withData);
    QFETCH(int, count);
    QFETCH(int, replaced);
    QFETCH(bool, allowed);

    Start(withData ? Twenty : QByteArray());
    view_->SetNoSizeChange(noSizeChange);
    // Setting up may have posted state changes of its own; they are taken out so that the 1
    // expected below is the gate's.
    Notifications();
    HexEditorProbe probe(*view_);
    // The gate is asked directly and no edit follows, so what changes afterwards is the gate's own
    // doing.
    QCOMPARE(probe.RecordEdit(UndoKind(kind), 0, count, replaced), allowed);
    QCOMPARE(view_->UndoCount(), allowed ? 1 : 0);
    QCOMPARE(view_->CanUndo(), allowed);
    QCOMPARE(view_->Modified(), allowed);
    QCOMPARE(probe.Journal().isEmpty(), !allowed);
    QCOMPARE(Notifications(), 1);
}

void TestHexJournal::refusedEdits_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<int>("messages");

    QTest::newRow("fixed size: delete selection") << int(DeleteSel) << true << 1;
    QTest::newRow("fixed size: insert") << int(InsertElsewhere) << true << 1;
    QTest::newRow("fixed size: append") << int(Append) << true << 1;
    QTest::newRow("fixed size: backspace") << int(BackspaceOp) << true << 1;
    QTest::newRow("fixed size: delete") << int(DeleteOp) << true << 1;
    QTest::newRow("fixed size: replace, nothing selected") << int(ReplaceNoSelection) << true << 1;
    // Here the gate is reached even without data, so a state change is posted although there was
    // nothing to delete.
    QTest::newRow("no data: delete selection") << int(DeleteSel) << false << 1;
    // Backspace on byte 0 and Delete with no byte stop before the gate.
    QTest::newRow("no data: backspace") << int(BackspaceOp) << false << 0;
    QTest::newRow("no data: delete") << int(DeleteOp) << false << 0;
}

// A refused edit changes no byte, adds no record and leaves the undo state, but still posts
// its state change.
void TestHexJournal::refusedEdits()
{
    QFETCH(int, op);
    QFETCH(bool, withData);
    QFETCH(int, messages);

    Start(withData ? Twenty : QByteArray());
    HexEditorProbe probe(*view_);
    if (withData) {
        // The append has to come before the size is fixed, or it would be refused as well and no
        // record would be there to compare.
        view_->AppendBuffer("!", 1); // one record to keep
        // Setting SelStart alone puts the cursor on 5 and leaves nothing selected, which the
        // replace row needs.
        view_->SetSelStart(5);
        view_->SetNoSizeChange(true);
    }
    // All that a refused edit must leave alone is noted here, after the setup and right before the
    // edit.
    const QByteArray bytes = probe.FileBytes();
    const QByteArray journal = probe.Journal();
    const int undoCount = view_->UndoCount();
    const QString description = view_->UndoDescription();
    const bool modified = view_->Modified();
    Notifications();

    switch (Op(op)) {
    case DeleteSel:
        view_->DeleteSelection();
        break;
    case InsertElsewhere:
        // The position differs from the cursor's byte 5, so this is an insertion elsewhere.
        view_->InsertBuffer("abc", 3, 2);
        break;
    case Append:
        view_->AppendBuffer("abc", 3);
        break;
    case BackspaceOp:
        view_->DeleteAtCaret(true);
        break;
    case DeleteOp:
        view_->DeleteAtCaret(false);
        break;
    case ReplaceNoSelection:
        view_->ReplaceSelection("abc", 3);
        break;
    default:
        QFAIL("not a refused edit");
    }

    QCOMPARE(probe.FileBytes(), bytes);
    QCOMPARE(view_->DataSize(), int(bytes.size()));
    QCOMPARE(probe.Journal(), journal);
    QCOMPARE(view_->UndoCount(), undoCount);
    QCOMPARE(view_->UndoDescription(), description);
    QCOMPARE(view_->Modified(), modified);
    // With data the setup's own record can still be undone; without data there is none.
    QCOMPARE(view_->CanUndo(), undoCount > 0);
    QCOMPARE(Notifications(), messages);
}

// DeleteSelection drops the change marks from the first byte it would remove before it asks
// the gate, so a refused deletion still loses them.
void TestHexJournal::refusedDeleteStillCutsChangeMarks()
{
    Start(Twenty);
    HexEditorProbe probe(*view_);
    // One mark lies before both deletions and one behind both; mark 9 is kept by the first and cut
    // by the second.
    probe.SetChangedBit(2);
    probe.SetChangedBit(9);
    probe.SetChangedBit(15);
    view_->SetNoSizeChange(true);

    // With nothing selected the deletion starts at the cursor's byte: marks from 12 on go, so 15
    // is lost and 9 stays.
    view_->SetSelStart(12);
    view_->DeleteSelection();
    QVERIFY(view_->IsByteChanged(9));
    QVERIFY(!view_->IsByteChanged(15));

    // Selected backwards, the first byte is still 4, not the 8 where the cursor stands; mark 9
    // goes and 2 stays.
    view_->SetSelStart(8);
    view_->SetSelEnd(4);
    view_->DeleteSelection();
    QVERIFY(view_->IsByteChanged(2));
    QVERIFY(!view_->IsByteChanged(9));
    QCOMPARE(probe.FileBytes(), Twenty);
    QCOMPARE(view_->UndoCount(), 0);
}

// The last two make the same call and differ in the setup, where ReplaceUnselected leaves nothing
// selected.
enum PublicEdit { InsertEdit, AppendEdit, ReplaceEdit, ReplaceUnselected };

void TestHexJournal::badPositionOrCount_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("noSizeChange");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position"); // InsertBuffer only
    QTest::addColumn<QString>("message");

    const QString position = QStringLiteral("Invalid Position");
    const QString count = QStringLiteral("Invalid Count");
    QTest::newRow("insert before the start") << int(InsertEdit) << false << 4 << -1 << position;
    // The data has 8 bytes, so 8 is the last valid position, meaning the end, and 9 is the first
    // bad one.
    QTest::newRow("insert one past the end") << int(InsertEdit) << false << 2 << 9 << position;
    QTest::newRow("insert far past the end") << int(InsertEdit) << false << 2 << 20 << position;
    QTest::newRow("insert at INT_MIN") << int(InsertEdit) << false << 1 << INT_MIN << position;
    QTest::newRow("insert at INT_MAX") << int(InsertEdit) << false << 1 << INT_MAX << position;
    QTest::newRow("insert -1 bytes") << int(InsertEdit) << false << -1 << 4 << count;
    QTest::newRow("insert INT_MIN bytes") << int(InsertEdit) << false << INT_MIN << 0 << count;
    // With both arguments bad the message names the position, so that check comes before the
    // count's.
    QTest::newRow("insert -1 bytes at -1") << int(InsertEdit) << false << -1 << -1 << position;
    QTest::newRow("append -3 bytes") << int(AppendEdit) << false << -3 << 0 << count;
    QTest::newRow("append INT_MIN bytes") << int(AppendEdit) << false << INT_MIN << 0 << count;
    QTest::newRow("replace by -2 bytes") << int(ReplaceEdit) << false << -2 << 0 << count;
    // A negative count must raise its message with the size fixed too, and not be taken for a
    // short buffer or a refused edit.
    QTest::newRow("replace by -2 bytes, fixed size")
        << int(ReplaceEdit) << true << -2 << 0 << count;
    QTest::newRow("replace by -1 bytes, nothing selected")
        << int(ReplaceUnselected) << false << -1 << 0 << count;
}

// A bad position or count raises its message before anything is journalled: bytes, journal,
// undo state, cursor and selection stay as they were, and no state change is posted.
void TestHexJournal::badPositionOrCount()
{
    QFETCH(int, edit);
    QFETCH(bool, noSizeChange);
    QFETCH(int, count);
    QFETCH(int, position);
    QFETCH(QString, message);

    const QByteArray bytes("ABCDEFGH");
    Start(bytes.left(7));
    view_->AppendBuffer("H", 1); // one record to keep
    HexEditorProbe probe(*view_);
    view_->SetSelStart(2);
    if (edit != ReplaceUnselected)
        view_->SetSelEnd(4);
    // Fixed only now, after the append above has made its record.
    view_->SetNoSizeChange(noSizeChange);
    const QByteArray journal = probe.Journal();
    // The cell, not just the byte, is noted, so a jump between the digits and the characters would
    // show as well.
    const QPoint cell(view_->Col(), view_->Row());
    const int anchor = probe.SelAnchor();
    const int first = probe.SelFirst();
    const int last = probe.SelLast();
    Notifications();

    const char buffer[] = "0123456789";
    // Stays empty when nothing is raised, and the comparison with the message then fails.
    QString raised;
    try {
        switch (PublicEdit(edit)) {
        case InsertEdit:
            view_->InsertBuffer(buffer, count, position);
            break;
        case AppendEdit:
            view_->AppendBuffer(buffer, count);
            break;
        case ReplaceEdit:
        case ReplaceUnselected:
            view_->ReplaceSelection(buffer, count);
            break;
        }
    } catch (const Exception &e) {
        raised = e.Message();
    }
    QCOMPARE(raised, message);
    QCOMPARE(probe.FileBytes(), bytes);
    QCOMPARE(view_->DataSize(), int(bytes.size()));
    QCOMPARE(probe.Journal(), journal);
    QCOMPARE(view_->UndoCount(), 1);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Append buffer"));
    QCOMPARE(QPoint(view_->Col(), view_->Row()), cell);
    QCOMPARE(probe.SelAnchor(), anchor);
    QCOMPARE(probe.SelFirst(), first);
    QCOMPARE(probe.SelLast(), last);
    QCOMPARE(Notifications(), 0);
    // The one record left is still the append's.
    view_->SetNoSizeChange(false);
    // Undoing the append shortens the data, which is why the size is freed first. Getting back the
    // seven bytes shows that the journal is still usable after the exception.
    QVERIFY(view_->Undo());
    QCOMPARE(probe.FileBytes(), bytes.left(7));
}

// With no data the two edits that add bytes work and create the working file.
void TestHexJournal::editsOnEmptyData()
{
    Start(QByteArray());
    // A view without data has no working file yet; the first edit that adds bytes has to create
    // it.
    QVERIFY(!QFile::exists(view_->WorkFileName()));
    view_->AppendBuffer("ab", 2);
    QVERIFY(QFile::exists(view_->WorkFileName()));
    QCOMPARE(HexEditorProbe(*view_).FileBytes(), QByteArray("ab"));

    // Back to no data, so that the insertion is tried on an empty view as the append was.
    HexEditorProbe(*view_).CreateEmptyFile(QStringLiteral("Untitled"));
    QCOMPARE(view_->DataSize(), 0);
    view_->InsertBuffer("cd", 2, 0);
    QCOMPARE(HexEditorProbe(*view_).FileBytes(), QByteArray("cd"));
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Insert buffer"));
}

void TestHexJournal::undoDescriptions()
{
    Start(Twenty);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("No Undo"));
    // Nothing is selected by this, so the deletion takes the byte at the cursor and is described
    // like any removal.
    view_->SetSelStart(2);
    view_->DeleteSelection();
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Byte(s) removed"));
    view_->InsertBuffer("ab", 2, 0);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Insert buffer"));
    view_->AppendBuffer("ab", 2);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Append buffer"));
    view_->SetSelStart(1);
    view_->SetSelEnd(3);
    view_->ReplaceSelection("x", 1);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Replace selection"));
    view_->SetSelStart(4);
    view_->ReplaceSelection("x", 1); // nothing selected: an insertion
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Insert buffer"));
    view_->DeleteAtCaret(true);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Byte(s) removed"));
    // Writes a byte the way typing does, without key events or focus; it is journalled as a
    // changed byte.
    HexEditorProbe(*view_).WriteTypedByte(0, 0x55, 0);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Byte changed"));
    // A refused edit leaves the description.
    view_->SetNoSizeChange(true);
    view_->AppendBuffer("ab", 2);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Byte changed"));
    // A new empty file drops the whole history and Modified with it, even though the size is still
    // fixed at this point.
    HexEditorProbe(*view_).CreateEmptyFile(QStringLiteral("Untitled"));
    QCOMPARE(view_->UndoDescription(), QStringLiteral("No Undo"));
    QVERIFY(!view_->CanUndo());
    QVERIFY(!view_->Modified());
}

void TestHexJournal::insertBuffer_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectTo"); // -1: nothing selected
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selFirst");
    QTest::addColumn<int>("selLast");

    QTest::newRow("at the cursor") << 5 << -1 << QByteArray("abc") << 5 << 5 << 7;
    // What is replaced is the selection, not its bytes: 5..8 gives way to 5..7 while all twenty
    // old bytes stay in the data.
    QTest::newRow("at the cursor, replacing a selection")
        << 5 << 8 << QByteArray("abc") << 5 << 5 << 7;
    QTest::newRow("at the end, cursor there") << 19 << -1 << QByteArray("ab") << 19 << 19 << 20;
    QTest::newRow("after the cursor") << 5 << -1 << QByteArray("abc") << 12 << -1 << -1;
    // The cell stays where it was, so the cursor still stands on position 5, which now holds the
    // former byte 2.
    QTest::newRow("before the cursor") << 5 << -1 << QByteArray("abc") << 0 << -1 << -1;
    // The selection keeps its numbers; the insertion at 12 lies behind it, so it also keeps its
    // bytes.
    QTest::newRow("elsewhere, selection kept") << 5 << 8 << QByteArray("abc") << 12 << 5 << 8;
    // Position 20 is the end of the twenty bytes and is still valid.
    QTest::newRow("at the end") << 5 << 8 << QByteArray("abc") << 20 << 5 << 8;
    QTest::newRow("nothing at the cursor") << 5 << -1 << QByteArray() << 5 << -1 << -1;
    QTest::newRow("nothing at the cursor, selection kept") << 5 << 8 << QByteArray() << 5 << 5 << 8;
}

// Inserting at the cursor's byte selects the new bytes; elsewhere the cursor and selection
// stay. The cursor's cell never moves.
void TestHexJournal::insertBuffer()
{
    QFETCH(int, cursor);
    QFETCH(int, selectTo);
    QFETCH(QByteArray, buffer);
    QFETCH(int, position);
    QFETCH(int, selFirst);
    QFETCH(int, selLast);

    Start(Twenty);
    view_->SetSelStart(cursor);
    if (selectTo >= 0)
        view_->SetSelEnd(selectTo);
    // Taken after the selection is made, because SetSelStart moves the cursor.
    const QPoint cell(view_->Col(), view_->Row());
    view_->InsertBuffer(buffer.constData(), int(buffer.size()), position);

    HexEditorProbe probe(*view_);
    QCOMPARE(probe.FileBytes(), QByteArray(Twenty).insert(position, buffer));
    QCOMPARE(QPoint(view_->Col(), view_->Row()), cell);
    QCOMPARE(probe.SelFirst(), selFirst);
    QCOMPARE(probe.SelLast(), selLast);
    QCOMPARE(probe.SelAnchor(), selFirst);
    QCOMPARE(view_->UndoCount(), 1);
    // The count stands at offset 25 of a record. The insertion is the only one in the journal, so
    // its record starts at 0.
    QCOMPARE(IntAt(probe.Journal(), 25), int(buffer.size()));
}

void TestHexJournal::appendBuffer_data()
{
    QTest::addColumn<bool>("charArea");
    QTest::addColumn<QByteArray>("buffer");
    QTest::newRow("digits") << false << QByteArray("abc");
    // Starts in the character area, and with 17 bytes the new selection runs from 20 to 36.
    QTest::newRow("characters") << true << QByteArray("abcdefghijklmnopq");
    QTest::newRow("nothing") << false << QByteArray();
}

// Appending puts the cursor on the first new byte in the area it was in and selects the new
// bytes; appending nothing is journalled and moves and selects nothing.
void TestHexJournal::appendBuffer()
{
    QFETCH(bool, charArea);
    QFETCH(QByteArray, buffer);
    Start(Twenty);
    HexEditorProbe probe(*view_);
    // In the digits the cursor starts on the low digit of byte 4, so the test also shows that
    // appending puts it on the high digit of the first new byte.
    probe.MoveColRow(probe.PositionToCell(4, charArea).x() + (charArea ? 0 : 1), 0);
    const QPoint cell(view_->Col(), view_->Row());
    view_->AppendBuffer(buffer.constData(), int(buffer.size()));

    QCOMPARE(probe.FileBytes(), Twenty + buffer);
    QCOMPARE(view_->UndoCount(), 1);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Append buffer"));
    // Even an append of nothing has been counted and described above; cursor and selection are
    // what it must leave alone.
    if (buffer.isEmpty()) {
        QCOMPARE(QPoint(view_->Col(), view_->Row()), cell);
        QCOMPARE(probe.SelAnchor(), -1);
        return;
    }
    // Byte 20 is the first new one, as the old data ended at 19.
    QCOMPARE(QPoint(view_->Col(), view_->Row()), probe.PositionToCell(20, charArea));
    QCOMPARE(probe.SelAnchor(), 20);
    QCOMPARE(probe.SelFirst(), 20);
    QCOMPARE(probe.SelLast(), 20 + int(buffer.size()) - 1);
    QCOMPARE(view_->SelLength(), int(buffer.size()));
}

void TestHexJournal::replaceSelection_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd"); // -1: nothing selected
    QTest::addColumn<bool>("noSizeChange");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QByteArray>("bytesAfter");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<int>("selFirst");
    QTest::addColumn<int>("selLast");

    QTest::newRow("shorter") << 3 << 5 << false << QByteArray("xy")
                             << QByteArray("012xy6789ABCDEFGHIJ") << 3 << 3 << 4;
    QTest::newRow("longer") << 3 << 5 << false << QByteArray("wxyz")
                            << QByteArray("012wxyz6789ABCDEFGHIJ") << 3 << 3 << 6;
    // The cursor on the selection's high end: it ends on the first new byte, nothing selected.
    QTest::newRow("cursor at the high end") << 5 << 3 << false << QByteArray("wxyz")
                                            << QByteArray("012wxyz6789ABCDEFGHIJ") << 3 << -1 << -1;
    QTest::newRow("up to the end") << 17 << 19 << false << QByteArray("xy")
                                   << QByteArray("0123456789ABCDEFGxy") << 17 << 17 << 18;
    // After the removal the cursor stands on the new last byte, where the insertion leaves it.
    QTest::newRow("up to the end, cursor at the high end")
        << 19 << 17 << false << QByteArray("xy") << QByteArray("0123456789ABCDEFGxy") << 16 << -1
        << -1;
    QTest::newRow("nothing selected") << 7 << -1 << false << QByteArray("xy")
                                      << QByteArray("0123456xy789ABCDEFGHIJ") << 7 << 7 << 8;
    // Three bytes are selected, so only vwx of the five is used and the size stays 20.
    QTest::newRow("fixed size, longer buffer cut")
        << 3 << 5 << true << QByteArray("vwxyz") << QByteArray("012vwx6789ABCDEFGHIJ") << 3 << 3
        << 5;
    // Just 3 and 4 are overwritten and selected; 5 to 7 were selected too but keep their bytes, as
    // removing them would change the size.
    QTest::newRow("fixed size, shorter buffer")
        << 3 << 7 << true << QByteArray("xy") << QByteArray("012xy56789ABCDEFGHIJ") << 3 << 3 << 4;
    // Unlike with a free size, a cursor at the high end moves to the first byte and the new bytes
    // are selected.
    QTest::newRow("fixed size, shorter buffer, selected backwards")
        << 7 << 3 << true << QByteArray("xy") << QByteArray("012xy56789ABCDEFGHIJ") << 3 << 3 << 4;
    // Without a selection this is an insertion, which a fixed size refuses, so nothing changes at
    // all.
    QTest::newRow("fixed size, nothing selected")
        << 7 << -1 << true << QByteArray("xy") << Twenty << 7 << -1 << -1;
}

void TestHexJournal::replaceSelection()
{
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(bool, noSizeChange);
    QFETCH(QByteArray, buffer);
    QFETCH(QByteArray, bytesAfter);
    QFETCH(int, cursorAfter);
    QFETCH(int, selFirst);
    QFETCH(int, selLast);

    Start(Twenty);
    // Set before the edit but after Start(), whose bytes change the size.
    view_->SetNoSizeChange(noSizeChange);
    view_->SetSelStart(selStart);
    if (selEnd >= 0)
        view_->SetSelEnd(selEnd);
    view_->ReplaceSelection(buffer.constData(), int(buffer.size()));

    HexEditorProbe probe(*view_);
    QCOMPARE(probe.FileBytes(), bytesAfter);
    QCOMPARE(view_->DataSize(), int(bytesAfter.size()));
    QCOMPARE(CursorByte(), cursorAfter);
    QVERIFY(!CursorInChars());
    QCOMPARE(probe.SelFirst(), selFirst);
    QCOMPARE(probe.SelLast(), selLast);
    QCOMPARE(probe.SelAnchor(), selFirst);
    // Relies on every accepted row changing the bytes: unchanged bytes are taken to mean that the
    // edit was refused and left no record.
    QCOMPARE(view_->UndoCount(), bytesAfter == Twenty ? 0 : 1);
}

void TestHexJournal::deleteAtCaret_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("charArea");
    QTest::addColumn<bool>("backspace");
    QTest::addColumn<int>("removed"); // -1: nothing
    QTest::addColumn<int>("cursorAfter");

    QTest::newRow("backspace on byte 0") << 20 << 0 << false << true << -1 << 0;
    // Backspace removes the byte before the cursor and moves onto its place: from 5, byte 4 goes
    // and the cursor ends on 4.
    QTest::newRow("backspace") << 20 << 5 << false << true << 4 << 4;
    QTest::newRow("backspace, characters") << 20 << 17 << true << true << 16 << 16;
    QTest::newRow("backspace on the last byte") << 20 << 19 << false << true << 18 << 18;
    QTest::newRow("delete") << 20 << 5 << false << false << 5 << 5;
    QTest::newRow("delete, characters") << 20 << 5 << true << false << 5 << 5;
    // Byte 19 no longer exists afterwards, so the cursor steps back to the new last byte, 18.
    QTest::newRow("delete the last byte") << 20 << 19 << false << false << 19 << 18;
    QTest::newRow("delete the last byte, characters") << 20 << 19 << true << false << 19 << 18;
    // Nothing is left for the cursor to stand on; the test then expects the first cell.
    QTest::newRow("delete the only byte") << 1 << 0 << false << false << 0 << 0;
}

void TestHexJournal::deleteAtCaret()
{
    QFETCH(int, size);
    QFETCH(int, cursor);
    QFETCH(bool, charArea);
    QFETCH(bool, backspace);
    QFETCH(int, removed);
    QFETCH(int, cursorAfter);

    const QByteArray bytes = Twenty.left(size);
    Start(bytes);
    HexEditorProbe probe(*view_);
    // Bytes typed over before: the marks from the removed byte on would stand on other bytes
    // afterwards, so they go, as with the other removals; those before it stay.
    QList<int> marks;
    // Marks are set only on bytes that exist; the row with a single byte gets just mark 0.
    for (int m : {0, 3, 4, 8, 16, 18})
        if (m < size) {
            probe.SetChangedBit(m);
            marks << m;
        }
    probe.MoveColRow(probe.PositionToCell(cursor, charArea).x(),
                     probe.PositionToCell(cursor, charArea).y());
    view_->DeleteAtCaret(backspace);

    // Removing byte 5 keeps marks 0, 3 and 4 and drops 8, 16 and 18; backspace from 5 removes byte
    // 4 and so drops mark 4 too. When nothing is removed all of them stay.
    for (int m = 0; m < view_->DataSize(); ++m)
        QVERIFY2(view_->IsByteChanged(m) == (marks.contains(m) && (removed < 0 || m < removed)),
                 qPrintable(QStringLiteral("byte %1").arg(m)));
    QCOMPARE(probe.FileBytes(), removed < 0 ? bytes : QByteArray(bytes).remove(removed, 1));
    QCOMPARE(view_->UndoCount(), removed < 0 ? 0 : 1);
    QCOMPARE(CursorByte(), cursorAfter);
    // With no bytes the cursor goes to the first digit cell, whichever area it was in, so the
    // checks of area and position below do not apply.
    if (view_->DataSize() == 0) {
        QCOMPARE(QPoint(view_->Col(), view_->Row()), QPoint(2, 0));
        return;
    }
    QCOMPARE(CursorInChars(), charArea);
    QCOMPARE(QPoint(view_->Col(), view_->Row()), probe.PositionToCell(cursorAfter, charArea));
}

void TestHexJournal::seekCaret_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("origin");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("cursorAfter");

    // The cursor starts on byte 1.
    QTest::newRow("past the end, strict") << 3 << 5 << 0 << true << false << 1;
    QTest::newRow("past the end") << 3 << 5 << 0 << false << true << 2;
    // Origin 2 counts from the last byte, not from one past it: offset 0 lands on 2 of three
    // bytes, and -2 on 0.
    QTest::newRow("from the end") << 3 << 0 << 2 << true << true << 2;
    QTest::newRow("before the start, strict") << 3 << -1 << 0 << true << false << 1;
    QTest::newRow("before the start") << 3 << -1 << 0 << false << true << 0;
    QTest::newRow("forward from the cursor") << 3 << 1 << 1 << true << true << 2;
    // Origin 1 counts from the cursor: 1 - 2 = -1 lies before the start.
    QTest::newRow("back from the cursor, too far") << 3 << -2 << 1 << true << false << 1;
    QTest::newRow("back from the end") << 3 << -2 << 2 << true << true << 0;
    // An origin other than 0, 1 and 2 ignores the offset, yet the seek succeeds and clears the
    // selection.
    QTest::newRow("unknown origin") << 3 << 2 << 9 << true << true << 1;
    QTest::newRow("no data") << 0 << 0 << 0 << false << false << 0;
}

void TestHexJournal::seekCaret()
{
    QFETCH(int, size);
    QFETCH(int, offset);
    QFETCH(int, origin);
    QFETCH(bool, strict);
    QFETCH(bool, result);
    QFETCH(int, cursorAfter);

    Start(Twenty.left(size));
    HexEditorProbe probe(*view_);
    // Two bytes are selected so that a cleared selection can be told from one left alone; without
    // data there is nothing to select.
    if (size > 0) {
        view_->SetSelStart(1);
        view_->SetSelEnd(2);
    }
    QCOMPARE(probe.SeekCaret(offset, origin, strict), result);
    QCOMPARE(CursorByte(), cursorAfter);
    // A successful seek leaves nothing selected; a refused one changes nothing.
    QCOMPARE(view_->SelLength(), result || size == 0 ? 0 : 2);
}

// The main window shows a datagram: select all, delete, insert the new bytes at 0 (which
// selects them, the cursor being on byte 0), then select byte 0 alone.
void TestHexJournal::mainWindowSequence()
{
    Start(Twenty);
    HexEditorProbe probe(*view_);
    // The cursor starts away from byte 0 and in the characters, so the cell expected after the
    // deletion is not just the one it began in.
    probe.MoveColRow(probe.PositionToCell(13, true).x(), 0);

    view_->SetSelStart(0);
    view_->SetSelEnd(view_->DataSize() - 1);
    QCOMPARE(view_->SelLength(), 20);
    view_->DeleteSelection();
    QCOMPARE(view_->DataSize(), 0);
    QCOMPARE(QPoint(view_->Col(), view_->Row()), QPoint(2, 0));
    QCOMPARE(view_->UndoCount(), 1);
    // Everything was selected, so all 20 bytes are saved: 37 + 20 = 57, with the saved bytes
    // starting behind the 33 header bytes.
    QCOMPARE(probe.Journal().size(), 37 + 20);
    QCOMPARE(probe.Journal().mid(33, 20), Twenty);

    // The values run on from 0x45, so each byte differs from the others and a shifted copy would
    // show.
    QByteArray datagram(60, '\0');
    for (int i = 0; i < datagram.size(); ++i)
        datagram[i] = char(0x45 + i);
    // The deletion left the cursor on byte 0, the position inserted at, and so the 60 new bytes
    // come out selected as 0..59.
    view_->InsertBuffer(datagram.constData(), int(datagram.size()), 0);
    QCOMPARE(probe.FileBytes(), datagram);
    QCOMPARE(probe.SelFirst(), 0);
    QCOMPARE(probe.SelLast(), 59);
    QCOMPARE(view_->RowCount(), 4);

    // SelStart alone would leave nothing selected; setting SelEnd to the same byte makes a
    // selection of length 1.
    view_->SetSelStart(0);
    view_->SetSelEnd(0);
    QCOMPARE(view_->SelLength(), 1);
    QCOMPARE(probe.SelFirst(), 0);
    QCOMPARE(probe.SelLast(), 0);
    QCOMPARE(QPoint(view_->Col(), view_->Row()), QPoint(2, 0));
    // The deletion and the insertion are the two records; selecting adds none.
    QCOMPARE(view_->UndoCount(), 2);
    QVERIFY(view_->Modified());
}

// The view is a widget that is shown and typed into, so this test needs the full application
// object.
QTEST_MAIN(TestHexJournal)
#include "tst_hexjournal.moc"
