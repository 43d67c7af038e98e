// SPDX-License-Identifier: MIT
// Undo of the hex view: random series of edits taken back step by step against a plain
// in-memory model, Ctrl+Z, the undo state, and edits whose working file fails.
#include "hexeditorprobe.h"
#include "hexviewtesting.h"
#include "hexviewuser.h"

#include "hexview/hexeditor.h"
#include "platform/exception.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTestEventList>

#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>

namespace {

// What an undo must give back.
struct ViewState
{
    QByteArray bytes;
    bool modified = false;
    QPoint cell;
    int anchor = -1;
    int first = -1;
    int last = -1;
    QString description; // the undo description after the edit that followed this state

    bool operator==(const ViewState &o) const
    {
        return bytes == o.bytes && modified == o.modified && cell == o.cell && anchor == o.anchor
               && first == o.first && last == o.last;
    }
};

QString Describe(const ViewState &s)
{
    return QStringLiteral("%1 bytes, modified %2, cell (%3, %4), selection %5..%6 anchor %7")
        .arg(s.bytes.size())
        .arg(s.modified)
        .arg(s.cell.x())
        .arg(s.cell.y())
        .arg(s.first)
        .arg(s.last)
        .arg(s.anchor);
}

// What the view holds and shows now, with its undo description.
ViewState StateOf(THexEditor &view)
{
    HexEditorProbe probe(view);
    ViewState s;
    s.bytes = WorkFileBytes(view);
    s.modified = view.Modified();
    s.cell = QPoint(view.Col(), view.Row());
    s.anchor = probe.SelAnchor();
    s.first = probe.SelFirst();
    s.last = probe.SelLast();
    s.description = view.UndoDescription();
    return s;
}

// Each byte's change mark, read outside insert mode (where marks show); the insert-mode
// permission is given back as it was.
QList<bool> ChangeMarks(THexEditor &view)
{
    const bool allowInsert = view.AllowInsertMode();
    view.SetAllowInsertMode(false);
    QList<bool> marks;
    for (int p = 0; p < view.DataSize(); ++p)
        marks << view.IsByteChanged(p);
    view.SetAllowInsertMode(allowInsert);
    return marks;
}

QByteArray RandomBytes(QRandomGenerator &rng, int count)
{
    QByteArray bytes(count, '\0');
    for (char &b : bytes)
        b = char(rng.bounded(256));
    return bytes;
}

} // namespace

class TestHexUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void randomSeries_data();
    void randomSeries();
    void undoStateFollows();
    void undoTypedByteRestoresChangeMark();
    void ctrlZ();
    void redoByKeys_data();
    void redoByKeys();
    void undoWhileTheSizeIsFixed_data();
    void undoWhileTheSizeIsFixed();
    void workFileCannotBeCreated_data();
    void workFileCannotBeCreated();
    void workFileCannotGrow_data();
    void workFileCannotGrow();
    void undoCannotGrow();
    void writeFailsAtAnyPoint_data();
    void writeFailsAtAnyPoint();
    void workFileNameHeldElsewhere();

private:
    void Focus();

    std::unique_ptr<THexEditor> view_;
};

void TestHexUndo::initTestCase()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // A file growing past the size limit must fail with an error, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

void TestHexUndo::init()
{
    view_ = std::make_unique<THexEditor>();
    view_->resize(700, 300);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void TestHexUndo::cleanup()
{
    view_.reset();
}

void TestHexUndo::Focus()
{
    view_->activateWindow();
    view_->setFocus();
    QTRY_VERIFY(view_->hasFocus());
}

void TestHexUndo::randomSeries_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("initialSize");
    QTest::addColumn<int>("edits");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed << int(seed % 4 * 30) << 60;
    // More edits than the journal keeps; and data that reaches past the first read window.
    QTest::addRow("seed %u, beyond the journal", 101u) << 101u << 50 << 160;
    QTest::addRow("seed %u, large data", 202u) << 202u << 70000 << 40;
}

// Each journalled edit is checked against the model; then every edit is undone, newest
// first, and each undo must give back the state from just before that edit.
void TestHexUndo::randomSeries()
{
    QFETCH(quint32, seed);
    QFETCH(int, initialSize);
    QFETCH(int, edits);
    QRandomGenerator rng(seed);
    HexEditorProbe probe(*view_);
    Focus();

    QByteArray model = RandomBytes(rng, initialSize);
    if (!model.isEmpty())
        probe.AppendRaw(model);
    // Every third series runs in insert mode, where selections take their other shapes.
    const bool insertMode = seed % 3 == 0;
    if (insertMode) {
        view_->SetAllowInsertMode(true);
        QTest::keyClick(view_.get(), Qt::Key_Insert);
        QVERIFY(view_->InInsertMode());
    }
    QList<ViewState> before; // the state before each journalled edit, oldest first
    int step = 0;
    while (before.size() < edits) {
        ++step;
        const QString where = QStringLiteral("seed %1, step %2").arg(seed).arg(step);
        const int size = view_->DataSize();
        QCOMPARE(size, int(model.size()));
        const int cursor = probe.CellToPosition(view_->Col(), view_->Row());
        const int first = probe.SelFirst();
        const int length = view_->SelLength();
        const ViewState state = StateOf(*view_);
        const QByteArray journal = probe.Document().Journal().Data();

        switch (rng.bounded(11)) {
        case 0: { // move the cursor to a digit or character of any byte
            if (size == 0)
                continue;
            const bool chars = rng.bounded(2);
            const QPoint cell = probe.PositionToCell(rng.bounded(size), chars);
            probe.MoveColRow(cell.x() + (chars ? 0 : rng.bounded(2)), cell.y());
            continue;
        }
        case 1: // select
            if (size == 0)
                continue;
            view_->SetSelStart(rng.bounded(size));
            view_->SetSelEnd(rng.bounded(size));
            continue;
        case 9: { // select with Shift and the arrow keys
            if (size == 0)
                continue;
            const Qt::Key key = rng.bounded(2) ? Qt::Key_Right : Qt::Key_Left;
            for (int n = 1 + rng.bounded(3); n > 0; --n)
                QTest::keyClick(view_.get(), key, Qt::ShiftModifier);
            continue;
        }
        case 2:
            if (length > 0)
                model.remove(first, length);
            else if (cursor < size)
                model.remove(cursor, 1);
            view_->DeleteSelection();
            break;
        case 3: {
            const QByteArray buffer = RandomBytes(rng, rng.bounded(40));
            const int position = rng.bounded(size + 1);
            model.insert(position, buffer);
            view_->InsertBuffer(buffer.constData(), int(buffer.size()), position);
            break;
        }
        case 4: {
            const QByteArray buffer = RandomBytes(rng, rng.bounded(40));
            model.append(buffer);
            view_->AppendBuffer(buffer.constData(), int(buffer.size()));
            break;
        }
        case 5: {
            const QByteArray buffer = RandomBytes(rng, rng.bounded(20));
            if (length > 0)
                model.replace(first, length, buffer);
            else
                model.insert(cursor, buffer);
            view_->ReplaceSelection(buffer.constData(), int(buffer.size()));
            break;
        }
        case 6: {
            const bool backspace = rng.bounded(2);
            const int a = std::clamp(cursor, 0, std::max(0, size - 1));
            if (backspace && a > 0)
                model.remove(a - 1, 1);
            else if (!backspace && size > 0)
                model.remove(a, 1);
            view_->DeleteAtCaret(backspace);
            break;
        }
        case 7:
        case 8: { // a digit or character typed by key over the cursor's byte
            if (size == 0 || cursor >= size || insertMode)
                continue;
            view_->SetSelStart(cursor); // typing drops the selection before it journals
            const ViewState typedFrom = StateOf(*view_);
            probe.CellToPosition(view_->Col(), view_->Row());
            const quint8 old = quint8(model.at(cursor));
            if (probe.InCharArea()) {
                const char letter = char('A' + rng.bounded(26));
                model[cursor] = letter;
                QTest::keyClicks(view_.get(), QString(QChar(letter)));
            } else {
                const int digit = rng.bounded(16);
                const bool high = view_->Col() == probe.PositionToCell(cursor, false).x();
                model[cursor] = char(high ? (digit << 4 | (old & 0x0F)) : ((old & 0xF0) | digit));
                QTest::keyClick(view_.get(), QByteArray("0123456789abcdef").at(digit));
            }
            if (probe.Document().Journal().Data() != journal)
                before << typedFrom;
            QCOMPARE(WorkFileBytes(probe.Document()), model);
            continue;
        }
        case 10: { // a typed byte written directly
            if (size == 0)
                continue;
            const int position = rng.bounded(size);
            const quint8 value = quint8(rng.bounded(256));
            const quint8 old = quint8(model.at(position));
            model[position] = char(value);
            probe.WriteTypedByte(old, value, position);
            break;
        }
        }
        if (probe.Document().Journal().Data() != journal)
            before << state;
        QVERIFY2(WorkFileBytes(probe.Document()) == model, qPrintable(where));
        QCOMPARE(view_->DataSize(), int(model.size()));
        if (rng.bounded(8) == 0)
            view_->viewport()->repaint();
    }
    for (int i = 1; i < before.size(); ++i)
        before[i - 1].description = before[i].description;
    before.last().description = view_->UndoDescription();
    const ViewState final = StateOf(*view_);

    const int undoable = std::min<int>(int(before.size()), 100);
    QCOMPARE(view_->UndoCount(), undoable);
    for (int n = 0; n < undoable; ++n) {
        const ViewState &expected = before.at(before.size() - 1 - n);
        QCOMPARE(view_->UndoDescription(), expected.description);
        QVERIFY(view_->CanUndo());
        QVERIFY(view_->Undo());
        const ViewState now = StateOf(*view_);
        QVERIFY2(now == expected, qPrintable(QStringLiteral("seed %1, undo %2: %3, expected %4")
                                                 .arg(seed)
                                                 .arg(n + 1)
                                                 .arg(Describe(now), Describe(expected))));
        QCOMPARE(view_->DataSize(), int(expected.bytes.size()));
        QCOMPARE(view_->UndoCount(), undoable - n - 1);
        view_->viewport()->repaint();
    }
    QVERIFY(!view_->Undo());
    QVERIFY(!view_->CanUndo());
    QCOMPARE(view_->UndoDescription(), QStringLiteral("No Undo"));

    // Redo by keys takes every undo back again, the last undo first: each leaves the bytes,
    // Modified, cursor and selection that the undo it takes back found.
    const int oldest = int(before.size()) - undoable;
    for (int n = 0; n < undoable; ++n) {
        const int edit = oldest + n;
        const ViewState &expected = edit + 1 < before.size() ? before.at(edit + 1) : final;
        QVERIFY(view_->CanRedo());
        if (n % 2)
            QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(view_.get(), Qt::Key_Y, Qt::ControlModifier);
        const ViewState now = StateOf(*view_);
        QVERIFY2(now == expected, qPrintable(QStringLiteral("seed %1, redo %2: %3, expected %4")
                                                 .arg(seed)
                                                 .arg(n + 1)
                                                 .arg(Describe(now), Describe(expected))));
        QCOMPARE(view_->UndoCount(), n + 1);
    }
    QVERIFY(!view_->CanRedo());
    QVERIFY(!view_->Redo());
}

// UndoCount, UndoDescription and CanUndo follow each undo; Modified comes back as it was.
void TestHexUndo::undoStateFollows()
{
    HexEditorProbe probe(*view_);
    probe.AppendRaw(QByteArray("0123456789"));
    view_->AppendBuffer("ab", 2);
    view_->SetSelStart(3);
    view_->SetSelEnd(5);
    view_->DeleteSelection();
    view_->InsertBuffer("", 0, 0);
    QCOMPARE(view_->UndoCount(), 3);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Insert buffer"));

    QVERIFY(view_->Undo());
    QCOMPARE(view_->UndoCount(), 2);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Byte(s) removed"));
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray("0126789ab"));
    QVERIFY(view_->Undo());
    QCOMPARE(view_->UndoDescription(), QStringLiteral("Append buffer"));
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray("0123456789ab"));
    QCOMPARE(view_->SelLength(), 3);
    QVERIFY(view_->Modified());
    QVERIFY(view_->Undo());
    QCOMPARE(view_->UndoCount(), 0);
    QCOMPARE(view_->UndoDescription(), QStringLiteral("No Undo"));
    QVERIFY(!view_->CanUndo());
    QVERIFY(!view_->Modified());
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray("0123456789"));
    QVERIFY(!view_->Undo());
}

// A typed-over byte's change mark comes back as it was before the typing.
void TestHexUndo::undoTypedByteRestoresChangeMark()
{
    HexEditorProbe probe(*view_);
    probe.AppendRaw(QByteArray("0123456789"));
    probe.WriteTypedByte('4', 'x', 4);
    probe.WriteTypedByte('x', 'y', 4);
    QVERIFY(view_->IsByteChanged(4));
    QVERIFY(view_->Undo());
    QCOMPARE(probe.Document().ReadByte(4), quint8('x'));
    QVERIFY(view_->IsByteChanged(4));
    QVERIFY(view_->Undo());
    QCOMPARE(probe.Document().ReadByte(4), quint8('4'));
    QVERIFY(!view_->IsByteChanged(4));
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray("0123456789"));
}

// Ctrl+Z takes back typed digits one by one, the cursor returning to each digit typed.
void TestHexUndo::ctrlZ()
{
    HexEditorProbe probe(*view_);
    probe.AppendRaw(QByteArray(8, '\0'));
    probe.MoveColRow(2, 0);
    Focus();
    QTest::keyClicks(view_.get(), QStringLiteral("1f2"));
    QCOMPARE(WorkFileBytes(probe.Document()).left(2), QByteArray("\x1f\x20", 2));
    QCOMPARE(view_->Col(), 5);
    QCOMPARE(view_->UndoCount(), 3);

    QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(WorkFileBytes(probe.Document()).left(2), QByteArray("\x1f\x00", 2));
    QCOMPARE(view_->Col(), 4);
    QCOMPARE(view_->UndoCount(), 2);
    QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(WorkFileBytes(probe.Document()).left(1), QByteArray("\x10", 1));
    QCOMPARE(view_->Col(), 3);
    QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray(8, '\0'));
    QCOMPARE(view_->Col(), 2);
    QVERIFY(!view_->CanUndo());
    QVERIFY(!view_->Modified());
    // Nothing left: Ctrl+Z changes nothing, and Z alone types nothing in the digits.
    QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray(8, '\0'));
    QCOMPARE(view_->Col(), 2);
}

namespace {
QTestEventList Keys(std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys)
{
    QTestEventList events;
    for (const auto &[key, modifiers] : keys)
        events.addKeyClick(key, modifiers);
    return events;
}
} // namespace

// 32 bytes 00..1F, the cursor on `start`: the user edits by keys, undoes `undos` times, does
// `between`, then presses the redo key `redos` times. Every redo gives back the bytes, the
// change marks, Modified, the cursor and the selection as the undo it takes back found them;
// after a new edit nothing is left to redo.
void TestHexUndo::redoByKeys_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QTestEventList>("edit");
    QTest::addColumn<int>("undos");
    QTest::addColumn<QTestEventList>("between");
    QTest::addColumn<int>("redoKey"); // Ctrl+Y, or Ctrl+Shift+Z
    QTest::addColumn<int>("redos");
    QTest::addColumn<bool>("redone");

    const auto none = Qt::NoModifier;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const int y = Qt::Key_Y;
    const int z = Qt::Key_Z;
    const QTestEventList nothing;
    const QTestEventList digits = Keys({{Qt::Key_A, none}, {Qt::Key_B, none}, {Qt::Key_C, none}});
    const QTestEventList selectAndDelete = Keys({{Qt::Key_Right, shift},
                                                 {Qt::Key_Right, shift},
                                                 {Qt::Key_Right, shift},
                                                 {Qt::Key_Delete, ctrl}});
    const QTestEventList elsewhere = Keys({{Qt::Key_Down, none}, {Qt::Key_End, none}});

    QTest::newRow("typed digits, one redo")
        << false << QPoint(4, 0) << digits << 1 << nothing << y << 1 << true;
    QTest::newRow("typed digits, all redone")
        << false << QPoint(4, 0) << digits << 3 << nothing << z << 3 << true;
    QTest::newRow("typed digits, redone after moving elsewhere")
        << false << QPoint(4, 0) << digits << 2 << elsewhere << y << 2 << true;
    QTest::newRow("a deleted selection")
        << false << QPoint(37, 0) << selectAndDelete << 1 << nothing << z << 1 << true;
    QTest::newRow("inserted characters")
        << true << QPoint(37, 1) << Keys({{Qt::Key_X, none}, {Qt::Key_Y, none}}) << 2 << elsewhere
        << y << 2 << true;
    QTest::newRow("inserted digits over a selection") << true << QPoint(6, 0)
                                                      << Keys({{Qt::Key_Right, shift},
                                                               {Qt::Key_Right, shift},
                                                               {Qt::Key_Right, shift},
                                                               {Qt::Key_7, none}})
                                                      << 1 << nothing << y << 1 << true;
    QTest::newRow("a new edit drops the redo")
        << false << QPoint(4, 0) << digits << 2 << Keys({{Qt::Key_F, none}}) << y << 1 << false;
    QTest::newRow("more redos than undos")
        << false << QPoint(4, 0) << digits << 1 << nothing << z << 3 << true;
}

void TestHexUndo::redoByKeys()
{
    QFETCH(bool, insert);
    QFETCH(QPoint, start);
    QFETCH(QTestEventList, edit);
    QFETCH(int, undos);
    QFETCH(QTestEventList, between);
    QFETCH(int, redoKey);
    QFETCH(int, redos);
    QFETCH(bool, redone);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(32)));
    if (insert)
        view.EnterInsertMode();
    view.Place(start);
    const int loadRecords = view.editor->UndoCount();

    // The state after each journalled step of the edit: what the undos take back.
    QList<ViewState> states;
    QList<QList<bool>> marks;
    auto capture = [&] {
        states << StateOf(*view.editor);
        marks << ChangeMarks(*view.editor);
    };
    capture();
    for (int i = 0; i < edit.size(); ++i) {
        const int records = view.editor->UndoCount();
        QTestEventList one;
        one.append(edit.at(i)->clone());
        one.simulate(view.editor);
        if (view.editor->UndoCount() != records)
            capture();
    }
    QVERIFY(states.size() > undos);
    for (int i = 0; i < undos; ++i)
        view.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.Bytes(), states.at(states.size() - 1 - undos).bytes);
    QVERIFY(view.editor->CanRedo());
    between.simulate(view.editor);

    const Qt::KeyboardModifiers redoModifiers
        = redoKey == Qt::Key_Y ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
    const ViewState beforeRedo = StateOf(*view.editor);
    for (int i = 0; i < redos; ++i)
        view.Key(redoKey, redoModifiers);
    if (!redone) {
        QVERIFY(!view.editor->CanRedo());
        QVERIFY(StateOf(*view.editor) == beforeRedo);
        return;
    }
    const int redoneSteps = std::min(redos, undos);
    const int index = int(states.size()) - 1 - undos + redoneSteps;
    const ViewState now = StateOf(*view.editor);
    QVERIFY2(now == states.at(index), qPrintable(Describe(now) + QStringLiteral(", expected ")
                                                 + Describe(states.at(index))));
    QCOMPARE(now.bytes, states.at(index).bytes);
    QCOMPARE(now.modified, states.at(index).modified);
    QCOMPARE(view.editor->UndoCount(), loadRecords + index);
    QCOMPARE(view.editor->CanRedo(), redoneSteps < undos);
    QCOMPARE(ChangeMarks(*view.editor), marks.at(index));
}

void TestHexUndo::undoWhileTheSizeIsFixed_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("selEnd"); // bytes 2..selEnd selected before the edit
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<bool>("undone");

    QTest::newRow("insert") << 0 << 4 << QByteArray("01xy234567") << false;
    QTest::newRow("insert nothing") << 1 << 4 << QByteArray("01234567") << true;
    QTest::newRow("append") << 2 << 4 << QByteArray("01234567xy") << false;
    QTest::newRow("delete the selection") << 3 << 4 << QByteArray("01567") << false;
    QTest::newRow("replace by more") << 4 << 3 << QByteArray("01xyz4567") << false;
    QTest::newRow("replace by as many") << 4 << 4 << QByteArray("01xyz567") << true;
    QTest::newRow("typed byte") << 5 << 4 << QByteArray("01Q34567") << true;
}

// With NoSizeChange set after an edit, Ctrl+Z takes back only an edit whose undo keeps the
// size; any other is refused, its record staying until the size may change again.
void TestHexUndo::undoWhileTheSizeIsFixed()
{
    QFETCH(int, edit);
    QFETCH(int, selEnd);
    QFETCH(QByteArray, edited);
    QFETCH(bool, undone);

    HexEditorProbe probe(*view_);
    const QByteArray bytes("01234567");
    probe.AppendRaw(bytes);
    view_->SetSelStart(2);
    view_->SetSelEnd(selEnd);
    switch (edit) {
    case 0:
        view_->InsertBuffer("xy", 2, 2);
        break;
    case 1:
        view_->InsertBuffer("", 0, 2);
        break;
    case 2:
        view_->AppendBuffer("xy", 2);
        break;
    case 3:
        view_->DeleteSelection();
        break;
    case 4:
        view_->ReplaceSelection("xyz", 3);
        break;
    case 5:
        probe.WriteTypedByte('2', 'Q', 2);
        break;
    }
    QCOMPARE(WorkFileBytes(probe.Document()), edited);
    const QString description = view_->UndoDescription();
    QCOMPARE(view_->UndoCount(), 1);
    view_->SetNoSizeChange(true);
    Focus();

    QTest::keyClick(view_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(WorkFileBytes(probe.Document()), undone ? bytes : edited);
    QCOMPARE(view_->DataSize(), undone ? int(bytes.size()) : int(edited.size()));
    QCOMPARE(view_->UndoCount(), undone ? 0 : 1);
    QCOMPARE(view_->CanUndo(), !undone);
    QCOMPARE(view_->UndoDescription(), undone ? QStringLiteral("No Undo") : description);
    QVERIFY(!view_->Undo());

    view_->SetNoSizeChange(false);
    QCOMPARE(view_->Undo(), !undone);
    QCOMPARE(WorkFileBytes(probe.Document()), bytes);
}

void TestHexUndo::workFileCannotBeCreated_data()
{
    QTest::addColumn<bool>("append");
    QTest::newRow("insert") << false;
    QTest::newRow("append") << true;
}

// The working file's directory is gone when the first bytes arrive: the edit raises "Cannot
// create file ...", no byte arrives, and no record is left for Undo to revert.
void TestHexUndo::workFileCannotBeCreated()
{
    QFETCH(bool, append);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString gone = temp.path() + QStringLiteral("/gone");
    QVERIFY(QDir().mkdir(gone));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(gone));
    view_ = std::make_unique<THexEditor>();
    qputenv("TMPDIR", oldTmp);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    QVERIFY(view_->WorkFileName().startsWith(gone + u'/'));
    QVERIFY(QDir(gone).removeRecursively());

    QString message;
    try {
        if (append)
            view_->AppendBuffer("abc", 3);
        else
            view_->InsertBuffer("abc", 3, 0);
    } catch (const Exception &e) {
        message = e.Message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Cannot create file ") + gone), qPrintable(message));
    QCOMPARE(view_->DataSize(), 0);
    QVERIFY(!view_->Modified()); // the edit never happened
    QCOMPARE(view_->UndoCount(), 0);
    QVERIFY(!view_->CanUndo());
    QCOMPARE(view_->UndoDescription(), QStringLiteral("No Undo"));
    QVERIFY(!view_->Undo());
    QCOMPARE(view_->SelLength(), 0);
    view_->viewport()->repaint();
}

void TestHexUndo::workFileCannotGrow_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("insert") << 0;
    QTest::newRow("append") << 1;
    QTest::newRow("replace by more bytes") << 2;
    QTest::newRow("replace by more bytes, at the end") << 3;
}

// The working file may not grow past its present size: an edit that needs more raises the
// file's error, the bytes stay as they were and only the earlier record can be undone.
void TestHexUndo::workFileCannotGrow()
{
    QFETCH(int, op);
    HexEditorProbe probe(*view_);
    const QByteArray bytes("0123456789ABCDEFGHIJ");
    view_->AppendBuffer(bytes.constData(), int(bytes.size()));
    const QString description = view_->UndoDescription();
    const QByteArray journal = probe.Document().Journal().Data();
    if (op == 2) {
        view_->SetSelStart(4);
        view_->SetSelEnd(6);
    } else if (op == 3) {
        view_->SetSelStart(17);
        view_->SetSelEnd(19);
    }
    bool failed = false;
    {
        FileSizeLimit limit(rlim_t(bytes.size()));
        try {
            switch (op) {
            case 0:
                view_->InsertBuffer("xyz", 3, 5);
                break;
            case 1:
                view_->AppendBuffer("xyz", 3);
                break;
            default:
                view_->ReplaceSelection("vwxyz", 5);
                break;
            }
        } catch (const Exception &) {
            failed = true;
        }
    }
    QVERIFY(failed);
    QCOMPARE(WorkFileBytes(probe.Document()), bytes);
    QCOMPARE(view_->DataSize(), int(bytes.size()));
    QCOMPARE(probe.Document().Journal().Data(), journal);
    QCOMPARE(view_->UndoCount(), 1);
    QCOMPARE(view_->UndoDescription(), description);
    view_->viewport()->repaint();

    // The one record left is the first append.
    QVERIFY(view_->Undo());
    QCOMPARE(view_->DataSize(), 0);
    QVERIFY(!view_->Undo());
}

// Undoing a replacement that shrank the data needs room again: when the file cannot grow,
// the undo fails with nothing changed and its record stays for a later try.
void TestHexUndo::undoCannotGrow()
{
    HexEditorProbe probe(*view_);
    const QByteArray bytes("0123456789ABCDEFGHIJ");
    probe.AppendRaw(bytes);
    view_->SetSelStart(4);
    view_->SetSelEnd(13);
    view_->ReplaceSelection("x", 1);
    const QByteArray replaced("0123xEFGHIJ");
    QCOMPARE(WorkFileBytes(probe.Document()), replaced);
    {
        FileSizeLimit limit(rlim_t(replaced.size()));
        QVERIFY_THROWS_EXCEPTION(Exception, view_->Undo());
    }
    QCOMPARE(WorkFileBytes(probe.Document()), replaced);
    QCOMPARE(view_->UndoCount(), 1);
    QVERIFY(view_->CanUndo());
    QVERIFY(view_->Undo());
    QCOMPARE(WorkFileBytes(probe.Document()), bytes);
    QCOMPARE(probe.SelFirst(), 4);
    QCOMPARE(probe.SelLast(), 13);
    QCOMPARE(view_->UndoCount(), 0);
}

namespace {

enum FailingEdit {
    InsertEdit,
    AppendEdit,
    DeleteSelectionEdit,
    BackspaceEdit,
    DeleteEdit,
    ReplaceEdit,
    TypedByteEdit,
};

// What a failed edit or undo must leave as it found.
struct Snapshot
{
    QByteArray bytes;
    QByteArray journal;
    int undoCount = 0;
    bool canRedo = false;
    QString description;
    bool modified = false;
    QPoint cell;
    int anchor = -1;
    int first = -1;
    int last = -1;

    explicit Snapshot(THexEditor &view)
    {
        HexEditorProbe probe(view);
        bytes = WorkFileBytes(probe.Document());
        journal = probe.Document().Journal().Data();
        undoCount = view.UndoCount();
        canRedo = view.CanRedo();
        description = view.UndoDescription();
        modified = view.Modified();
        cell = QPoint(view.Col(), view.Row());
        anchor = probe.SelAnchor();
        first = probe.SelFirst();
        last = probe.SelLast();
    }
    bool operator==(const Snapshot &) const = default;
};

} // namespace

// `size` bytes with bytes selStart..selEnd selected (selEnd -1: the cursor on selStart), then
// the edit with `count` new bytes at `position`; or the edit is made first and its undo is
// what fails, or it is made and undone and its redo fails. The working file's writes fail one at a
// time, at each write the successful run makes: every failure leaves bytes, journal, undo state,
// cursor and selection as they were.
void TestHexUndo::writeFailsAtAnyPoint_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("phase"); // 0: the edit, 1: its undo, 2: its redo
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");

    const int large = 3 * MiB + 17; // moves of four chunks
    for (int phase : {0, 1, 2}) {
        const char *prefix = phase == 0 ? "" : phase == 1 ? "undo of " : "redo of ";
        auto row = [&](const char *name, FailingEdit edit, int size, int selStart, int selEnd,
                       int position, int count) {
            QTest::addRow("%s%s", prefix, name)
                << int(edit) << phase << size << selStart << selEnd << position << count;
        };
        row("insert in the middle", InsertEdit, 40, 3, -1, 17, 5);
        row("insert at the end", InsertEdit, 40, 3, -1, 40, 5);
        row("insert at 0, large", InsertEdit, large, 3, -1, 0, 9);
        row("append", AppendEdit, 40, 3, 7, 0, 5);
        row("delete a selection", DeleteSelectionEdit, 40, 9, 20, 0, 0);
        row("delete the tail", DeleteSelectionEdit, 40, 30, 39, 0, 0);
        row("delete at 1, large", DeleteSelectionEdit, large, 1, 2, 0, 0);
        row("backspace", BackspaceEdit, 40, 12, -1, 0, 0);
        row("delete", DeleteEdit, 40, 12, -1, 0, 0);
        row("replace by more", ReplaceEdit, 40, 5, 8, 0, 9);
        row("replace by fewer", ReplaceEdit, 40, 5, 20, 0, 3);
        row("replace by as many", ReplaceEdit, 40, 5, 8, 0, 4);
        row("replace by more, large", ReplaceEdit, large, 0, 2, 0, 7);
        row("replace by fewer, large", ReplaceEdit, large, 1, 9, 0, 2);
        row("typed byte", TypedByteEdit, 40, 12, -1, 0, 0);
    }
}

void TestHexUndo::writeFailsAtAnyPoint()
{
    QFETCH(int, edit);
    QFETCH(int, phase);
    QFETCH(int, size);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(int, position);
    QFETCH(int, count);

    const QByteArray bytes = PatternBytes(size);
    const QByteArray buffer = PatternBytes(count, 7);
    auto makeEdit = [&](THexEditor &view) {
        switch (FailingEdit(edit)) {
        case InsertEdit:
            view.InsertBuffer(buffer.constData(), count, position);
            break;
        case AppendEdit:
            view.AppendBuffer(buffer.constData(), count);
            break;
        case DeleteSelectionEdit:
            view.DeleteSelection();
            break;
        case BackspaceEdit:
            view.DeleteAtCaret(true);
            break;
        case DeleteEdit:
            view.DeleteAtCaret(false);
            break;
        case ReplaceEdit:
            view.ReplaceSelection(buffer.constData(), count);
            break;
        case TypedByteEdit:
            HexEditorProbe(view).WriteTypedByte(quint8(bytes.at(selStart)),
                                                quint8(~bytes.at(selStart)), selStart);
            break;
        }
    };
    // A view in the state the failing step starts from.
    auto prepare = [&] {
        auto view = std::make_unique<THexEditor>();
        HexEditorProbe probe(*view);
        probe.AppendRaw(bytes);
        view->AppendBuffer("!", 1); // an earlier record, which must stay the newest-but-one
        view->SetSelStart(selStart);
        if (selEnd >= 0)
            view->SetSelEnd(selEnd);
        if (phase >= 1)
            makeEdit(*view);
        if (phase == 2)
            view->Undo();
        return view;
    };
    auto step = [&](THexEditor &view) {
        if (phase == 1)
            QVERIFY(view.Undo());
        else if (phase == 2)
            QVERIFY(view.Redo());
        else
            makeEdit(view);
    };

    // The successful run: its result and the number of writes it makes.
    auto reference = prepare();
    const Snapshot before(*reference);
    HexEditorProbe referenceProbe(*reference);
    const quint64 writesBefore = referenceProbe.Document().Store().WriteCount();
    step(*reference);
    const int writes = int(referenceProbe.Document().Store().WriteCount() - writesBefore);
    const Snapshot after(*reference);
    QVERIFY(after.bytes != before.bytes);
    QVERIFY(writes >= 1);

    for (int n = 0; n < writes; ++n) {
        const QString where = QStringLiteral("write %1 of %2").arg(n + 1).arg(writes);
        auto view = prepare();
        HexEditorProbe probe(*view);
        probe.Document().Store().FailWriteAfter(n);
        QString message;
        try {
            step(*view);
        } catch (const Exception &e) {
            message = e.Message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Cannot write file")), qPrintable(where));
        const Snapshot failed(*view);
        QVERIFY2(failed.bytes == before.bytes, qPrintable(where));
        QVERIFY2(failed == before, qPrintable(where));
        QCOMPARE(view->DataSize(), int(before.bytes.size()));
        view->viewport()->repaint();
        // The view goes on as if the failed step had never been tried.
        step(*view);
        QVERIFY2(Snapshot(*view) == after, qPrintable(where));
    }
}

// A file already stands under the name this view was given (another view's, or one left
// behind): the view chooses a fresh name and leaves that file alone, also when it is
// destroyed. Only a file the view made itself is ever replaced or deleted.
void TestHexUndo::workFileNameHeldElsewhere()
{
    const QString name = view_->WorkFileName();
    QFile held(name);
    QVERIFY(held.open(QIODevice::ReadWrite | QIODevice::NewOnly));
    // Locked as a live view holds its file, so that the views started below leave it be.
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    held.write("not yours");
    held.flush();

    view_->InsertBuffer("abc", 3, 0);
    QVERIFY(view_->WorkFileName() != name);
    QCOMPARE(WorkFileBytes(HexEditorProbe(*view_).Document()), QByteArray("abc"));
    held.seek(0);
    QCOMPARE(held.readAll(), QByteArray("not yours"));
    // A view that never created its file does not delete the file of its name.
    auto unused = std::make_unique<THexEditor>();
    QFile::remove(unused->WorkFileName());
    QVERIFY(QFile::copy(name, unused->WorkFileName()));
    const QString unusedName = unused->WorkFileName();
    unused.reset();
    QVERIFY(QFile::exists(unusedName));
    QFile::remove(unusedName);
    held.close();

    // A file left behind under the name is not taken over either.
    auto other = std::make_unique<THexEditor>();
    const QString otherName = other->WorkFileName();
    QFile stale(otherName);
    QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    stale.write("stale");
    stale.close();
    other->AppendBuffer("de", 2);
    QVERIFY(other->WorkFileName() != otherName);
    QCOMPARE(WorkFileBytes(HexEditorProbe(*other).Document()), QByteArray("de"));
    const QString freshName = other->WorkFileName();
    other.reset();
    QVERIFY(!QFile::exists(freshName));
    QVERIFY(stale.open(QIODevice::ReadOnly));
    QCOMPARE(stale.readAll(), QByteArray("stale"));
    stale.close();
    QFile::remove(otherName);
    QFile::remove(name);
}

QTEST_MAIN(TestHexUndo)
#include "tst_hexundo.moc"
