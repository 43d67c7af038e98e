// SPDX-License-Identifier: MIT
// The hex view's document without any widget: the gate, and series of edits, undos and redos
// checked step by step against a plain byte array with its own history (bytes, change marks,
// Modified, the undo state, and the view states that undo and redo give back).
#include "hexviewtesting.h"
#include "undodescriptions.h"

#include "hexview/hexdocument.h"

#include <QSet>
#include <QTest>

namespace {

using ViewState = THexDocument::ViewState;

// A view state that tells the steps apart: every field follows from the step's number.
ViewState StateOfStep(int step)
{
    // Step 6 gives caret 6 in the characters with 6..8 selected; step 5 gives caret 5 on digit 1
    // with nothing selected. A returned state thus shows which step it was recorded at.
    ViewState state;
    state.CaretPos = step;
    state.CaretDigit = step % 2;
    state.CaretInChars = step % 3 == 0;
    // A caret in the characters has no digit of its own, so the digit is 0 there; step 3 would
    // otherwise carry digit 1.
    if (state.CaretInChars)
        state.CaretDigit = 0;
    state.SelFirst = step % 5 == 0 ? -1 : step;
    state.SelLast = state.SelFirst < 0 ? -1 : step + 2;
    state.SelAnchor = state.SelFirst;
    return state;
}

// Compared field by field: a field added to ViewState must be added here too, or a difference in
// it goes unnoticed.
bool SameView(const ViewState &a, const ViewState &b)
{
    return a.CaretPos == b.CaretPos && a.CaretDigit == b.CaretDigit
           && a.CaretInChars == b.CaretInChars && a.SelFirst == b.SelFirst && a.SelLast == b.SelLast
           && a.SelAnchor == b.SelAnchor;
}

// The history a document must keep, worked out on a plain byte array: every allowed edit
// remembers the bytes, marks and Modified before and after it.
class HistoryModel
{
public:
    // Edit() fills an Entry by position in braces, so the order of these fields must match the
    // list there.
    struct Entry
    {
        int kind;
        int position;
        QByteArray before;
        QSet<int> marksBefore;
        bool modifiedBefore;
        QByteArray after;
        // True straight after an edit. Undo() overwrites this and marksAfter with what holds at
        // that moment, and Redo() restores from them.
        bool modifiedAfter = true;
        QSet<int> marksAfter;
        ViewState atEdit;
        ViewState atUndo;
    };

    QByteArray bytes;
    QSet<int> marks;
    bool modified = false;
    bool noSizeChange = false;
    // In both lists the last entry is the next one to be undone or redone. Undo() and Redo() move
    // an entry across, so it is never in both.
    QList<Entry> undo;
    QList<Entry> redo;

    // The gate: with no bytes only insertions and appends; with the size fixed, only edits
    // that keep it.
    bool Allows(int kind, int sizeAfter) const
    {
        // Empty data is tested first, so typing over a missing byte is refused even when the size
        // is not fixed.
        if (bytes.isEmpty() && kind != ukInsertBuffer && kind != ukAppendBuffer)
            return false;
        return !noSizeChange || sizeAfter == bytes.size();
    }

    // The caller works out the whole array the edit would leave and passes it as `after`. A
    // refused edit returns before anything changes, so even the redo list survives it.
    bool Edit(int kind, int position, const QByteArray &after, const ViewState &state)
    {
        if (!Allows(kind, int(after.size())))
            return false;
        // The entry copies bytes, marks and Modified here, before the lines below overwrite them.
        Entry e{kind, position, bytes, marks, modified, after, true, {}, state, {}};
        // Marks go from the edit's position on; a byte typed over gets one.
        QSet<int> kept;
        // With marks 1, 5 and 8, an insertion at 6 keeps 1 and 5. Typing moves no byte, so it
        // keeps them all.
        for (int m : std::as_const(marks))
            if (kind == ukByteChanged || m < position)
                kept << m;
        if (kind == ukByteChanged)
            kept << position;
        marks = kept;
        e.marksAfter = marks;
        bytes = after;
        modified = true;
        undo << e;
        // Beyond the limit the oldest entry is forgotten, so its edit can no longer be undone.
        if (undo.size() > TUndoJournal::Limit)
            undo.removeFirst();
        redo.clear();
        return true;
    }

    // `now` is the view just before the undo; Redo() gives it back later, while Undo() itself
    // returns the view the edit was made in.
    std::optional<ViewState> Undo(const ViewState &now)
    {
        // With the size fixed, an undo that would bring back another length is refused and the
        // entry stays in the list, ready for when the size is free again.
        if (undo.isEmpty() || (noSizeChange && undo.last().before.size() != bytes.size()))
            return std::nullopt;
        Entry e = undo.takeLast();
        e.atUndo = now;
        // The marks may differ from those right after the edit. After typing at 1, 5 and 8,
        // inserting at 6 and undoing that, mark 8 is gone, so redoing the typing at 8 must not
        // bring it back.
        e.modifiedAfter = modified;
        e.marksAfter = marks;
        bytes = e.before;
        modified = e.modifiedBefore;
        // Only the typed byte's own mark is put back. If it was typed over twice, undoing the
        // second time leaves it marked.
        if (e.kind == ukByteChanged) {
            marks.remove(e.position);
            if (e.marksBefore.contains(e.position))
                marks << e.position;
        } else {
            marks = Cut(marks, e.position);
        }
        redo << e;
        return e.atEdit;
    }

    // No limit check is needed here: redo entries came out of the undo list, and a new edit clears
    // them, so the two together never exceed the limit.
    std::optional<ViewState> Redo()
    {
        if (redo.isEmpty() || (noSizeChange && redo.last().after.size() != bytes.size()))
            return std::nullopt;
        Entry e = redo.takeLast();
        bytes = e.after;
        modified = e.modifiedAfter;
        if (e.kind == ukByteChanged) {
            marks.remove(e.position);
            if (e.marksAfter.contains(e.position))
                marks << e.position;
        } else {
            marks = Cut(marks, e.position);
        }
        undo << e;
        return e.atUndo;
    }

    QString Description() const
    {
        return ExpectedUndoDescription(undo.isEmpty() ? -1 : undo.last().kind);
    }

private:
    // Drops the marks at `size` and above. Undo() and Redo() pass the edit's position, since bytes
    // from there on may have moved.
    static QSet<int> Cut(const QSet<int> &set, int size)
    {
        QSet<int> kept;
        for (int m : set)
            if (m < size)
                kept << m;
        return kept;
    }
};

} // namespace

class TestHexDocument : public QObject
{
    Q_OBJECT

private slots:
    void gate_data();
    void gate();
    void editSequences_data();
    void editSequences();

private:
    OwnTempDir tempDir_;
};

void TestHexDocument::gate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("noSizeChange");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<bool>("allowed");

    for (int kind = 0; kind <= 7; ++kind) {
        // Kinds 2 and 4 are the insertion and the append, the two that can work on no bytes.
        const bool emptyOk = kind == 2 || kind == 4;
        const bool fixedOk = kind == 0 || kind == 7;
        const QByteArray k = QByteArray::number(kind);
        QTest::newRow("kind " + k) << kind << false << true << 1 << (kind == 3 ? 1 : 0) << true;
        QTest::newRow("kind " + k + ", no data") << kind << false << false << 1 << 0 << emptyOk;
        // For kind 3 one byte would replace two, which changes the size, so a fixed size refuses
        // it.
        QTest::newRow("kind " + k + ", fixed size")
            << kind << true << true << 1 << (kind == 3 ? 2 : 0) << fixedOk;
        QTest::newRow("kind " + k + ", fixed size, no data")
            << kind << true << false << 1 << 0 << false;
    }
    QTest::newRow("kind 3, fixed size, equal counts") << 3 << true << true << 2 << 2 << true;
}

// The gate on its own: an allowed edit is journalled and sets CanUndo and Modified; a
// refused one leaves no trace.
void TestHexDocument::gate()
{
    QFETCH(int, kind);
    QFETCH(bool, noSizeChange);
    QFETCH(bool, withData);
    QFETCH(int, count);
    QFETCH(int, replaced);
    QFETCH(bool, allowed);

    // The refused rows expect an undo count of 0, so putting the ten bytes in place must not be
    // journalled itself.
    THexDocument document(MakeWorkFileName());
    if (withData)
        document.InsertRaw("0123456789", 10, 0);
    document.SetNoSizeChange(noSizeChange);
    QCOMPARE(document.RecordEdit(UndoKind(kind), 0, count, replaced, {}), allowed);
    QCOMPARE(document.UndoCount(), allowed ? 1 : 0);
    QCOMPARE(document.CanUndo(), allowed);
    QCOMPARE(document.Modified(), allowed);
    QCOMPARE(document.Journal().Data().isEmpty(), !allowed);
    QCOMPARE(document.UndoDescription(), ExpectedUndoDescription(allowed ? kind : -1));
}

// A series of steps, separated by blanks, on `initial` bytes:
//   i<p>:<text>  insert before p      a:<text>  append        d<f>-<e>  remove f..e-1
//   r<f>-<e>:<text>  replace f..e-1    o<p>:<c>  type c over p
//   u  undo      R  redo      N1 / N0  NoSizeChange on / off
// Each step is also applied to the model; after each, the document must agree with it.
void TestHexDocument::editSequences_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QString>("steps");

    const QByteArray ten("0123456789");
    QTest::newRow("insert, undo, redo") << ten << "i3:ab u R";
    // The bytes go 01ab23456789, 01ab23456789XY, b23456789XY, bQ56789XY and bQ567z9XY, then back
    // and forward again.
    QTest::newRow("each kind undone, then redone")
        << ten << "i2:ab a:XY d0-3 r1-4:Q o5:z u u u u u R R R R R";
    QTest::newRow("undo and redo past the ends are refused") << ten << "o0:a u u u R R R u";
    // Typing at 3 empties the redo list, so the R right after it is refused; the two undos that
    // follow can both be redone.
    QTest::newRow("a new edit drops what could be redone") << ten << "i0:a i0:b u o3:q R u u R R";
    QTest::newRow("redo as often as undos ran") << ten << "a:1 a:2 a:3 u u R u R R R";
    QTest::newRow("a typed byte's mark comes and goes") << ten << "o4:x o4:y o6:z u u R d0-1 u R R";
    QTest::newRow("marks cut by the edits, back with their undos")
        << ten << "o1:a o5:b o8:c i6:Q u r4-6:ww u d2-3 u R";
    // The first undo under N1 takes back a typed byte and passes; the second would shrink 12 bytes
    // to 10 and waits for N0. The redo of the insertion waits in the same way.
    QTest::newRow("fixed size: undo and redo that change the size are refused")
        << ten << "i1:ab o0:z N1 u u N0 u N1 R N0 R R";
    QTest::newRow("fixed size: replacements of equal length only")
        << ten << "N1 r0-2:xy r0-2:abc i0:q a:q d0-1 u R";
    QTest::newRow("no data: only inserts and appends")
        << QByteArray() << "d0-1 o0:a r0-1:b a:xy i0:q u u R R";
    QTest::newRow("no data left by a removal") << QByteArray("ab") << "d0-2 o0:x u R u";
    // The edits lie on both sides of 65536, and the replacement at 0 adds 6 bytes, shifting all
    // that follows.
    QTest::newRow("around the read window")
        << PatternBytes(70000)
        << "r65530-65540:abc r0-2:wxyz0123 d65535-65537 o65536:m u u u u R R R R";
    // Of 105 appends the first five fall out of the journal. The 101st undo is refused with 15
    // bytes left, and so is the 101st redo.
    QString many;
    for (int i = 0; i < 105; ++i)
        many += QStringLiteral("a:%1 ").arg(i % 10);
    many += QString(QStringLiteral("u ")).repeated(101)
            + QString(QStringLiteral("R ")).repeated(101);
    QTest::newRow("the journal keeps the newest 100") << ten << many.trimmed();
}

void TestHexDocument::editSequences()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, steps);

    THexDocument document(MakeWorkFileName());
    HistoryModel model;
    if (!initial.isEmpty())
        document.InsertRaw(initial.constData(), int(initial.size()), 0);
    model.bytes = initial;

    int n = 0;
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        ++n;
        const QString where = QStringLiteral("step %1 (%2)").arg(n).arg(step);
        const ViewState state = StateOfStep(n);
        const QChar op = step.at(0);
        const QString argument = step.mid(1);
        // Everything after the first colon is the text, so the text may itself hold colons but no
        // blanks.
        const QString text = argument.section(u':', 1);
        const QByteArray bytes = text.toLatin1();
        const QString range = argument.section(u':', 0, 0);
        const int first = range.section(u'-', 0, 0).toInt();
        const int end = range.section(u'-', 1, 1).toInt();
        if (op == u'u') {
            // Model and document get the same view state, and the model's answer decides whether
            // the document had to refuse.
            const auto expected = model.Undo(state);
            const auto record = document.Undo(state);
            QVERIFY2(record.has_value() == expected.has_value(), qPrintable(where));
            if (record) {
                // Undo returns a record rather than a ViewState, so its fields are copied over
                // before the comparison.
                ViewState given;
                given.CaretPos = record->CaretPos;
                given.CaretDigit = record->CaretDigit;
                given.CaretInChars = record->CaretInChars != 0;
                given.SelFirst = record->SelFirst;
                given.SelLast = record->SelLast;
                given.SelAnchor = record->SelAnchor;
                QVERIFY2(SameView(given, *expected), qPrintable(where));
            }
        } else if (op == u'R') {
            const auto expected = model.Redo();
            const auto given = document.Redo();
            QVERIFY2(given.has_value() == expected.has_value(), qPrintable(where));
            if (given)
                QVERIFY2(SameView(*given, *expected), qPrintable(where));
        } else if (op == u'N') {
            model.noSizeChange = argument == QStringLiteral("1");
            document.SetNoSizeChange(model.noSizeChange);
        } else {
            bool allowed = false;
            bool expected = false;
            QByteArray after = model.bytes;
            if (op == u'i') {
                expected = model.Edit(ukInsertBuffer, first, after.insert(first, bytes), state);
                allowed = document.Insert(first, bytes, state);
            } else if (op == u'a') {
                expected = model.Edit(ukAppendBuffer, int(after.size()), after + bytes, state);
                allowed = document.Append(bytes, state);
            } else if (op == u'd') {
                // `end` is one past the last byte: d0-3 removes three bytes.
                expected
                    = model.Edit(ukBytesRemoved, first, after.remove(first, end - first), state);
                allowed = document.Remove(first, end, state);
            } else if (op == u'r') {
                expected = model.Edit(ukReplaceSelection, first,
                                      after.replace(first, end - first, bytes), state);
                allowed = document.Replace(first, end, bytes, state);
            } else if (op == u'o') {
                // Indexing past the end of the array is not allowed, and on empty data the model
                // has to reach its gate and refuse.
                if (first < after.size())
                    after[first] = bytes.at(0);
                expected = model.Edit(ukByteChanged, first, after, state);
                allowed = document.Overwrite(first, quint8(bytes.at(0)), state);
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
            QVERIFY2(allowed == expected, qPrintable(where));
        }

        QVERIFY2(document.Read(0, document.DataSize()) == model.bytes, qPrintable(where));
        QCOMPARE(document.DataSize(), int(model.bytes.size()));
        QVERIFY2(document.Modified() == model.modified, qPrintable(where));
        QVERIFY2(document.UndoCount() == model.undo.size(), qPrintable(where));
        QVERIFY2(document.CanUndo() == !model.undo.isEmpty(), qPrintable(where));
        QVERIFY2(document.CanRedo() == !model.redo.isEmpty(), qPrintable(where));
        QCOMPARE(document.UndoDescription(), model.Description());
        // Checking the marks of all 70000 bytes after each step would be slow, so the marked bytes
        // and two stretches of 100, at 0 and 65500, stand for the rest.
        QSet<int> checked = model.marks;
        for (int p = 0; p < 100; ++p)
            checked << p << 65500 + p;
        for (int p : std::as_const(checked))
            if (p < model.bytes.size())
                QVERIFY2(document.IsMarked(p) == model.marks.contains(p),
                         qPrintable(QStringLiteral("%1: mark of byte %2").arg(where).arg(p)));
        // Marks left beyond the end of the data would not show in the loop above; the count limits
        // them.
        QVERIFY2(document.MarkCount() <= std::size_t(model.bytes.size()), qPrintable(where));
    }
}

// No widget is made here, so a QCoreApplication is enough. The moc file is included because the
// Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestHexDocument)
#include "tst_hexdocument.moc"
