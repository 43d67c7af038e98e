// SPDX-License-Identifier: MIT
// The byte store as the view uses it: the raw inserts, removals and appends checked byte for
// byte against a plain array at the read window's edges, the working file's life (creation,
// the empty start, deletion), change marks, and writes reaching the file at once.
#include "hexeditorprobe.h"
#include "hexviewtesting.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The rows that painting would read around the window's edges and the edit, checked through
// the read window against the model.
void CheckRowsThroughWindow(HexEditorProbe &probe, const QByteArray &model, int editAt)
{
    // An empty model gives size 0, so each start is skipped and nothing is read.
    const int size = int(model.size());
    const int bpl = 16;
    // The starts are the first row, the last row below 0x10000, the row at 0x10000, the row
    // holding the edit and the last row. Dividing and multiplying by bpl rounds down to a row
    // start: an edit at 1234567 checks the row from 1234560.
    for (int start : {0, 0xFFF0, 0x10000, editAt / bpl * bpl, (size - 1) / bpl * bpl}) {
        // Short contents skip the rows they don't reach; with 99 bytes only rows 0, the edit's row
        // and row 96 are read.
        if (start < 0 || start >= size)
            continue;
        // CachedByte reads from the window, so the row has to be brought in first. Each start may
        // move the window that the one before it left.
        probe.Document().EnsureCached(start, bpl);
        // The last row may be partial, so the loop stops at the end of the data.
        for (int p = start; p < std::min(start + bpl, size); ++p) {
            // QFAIL returns from this helper only, not from the test that called it. A caller that
            // goes on after this check would keep running on a failed state.
            if (probe.Document().CachedByte(p) != quint8(model.at(p)))
                QFAIL(qPrintable(QStringLiteral("byte %1 read through the window differs").arg(p)));
        }
    }
}

} // namespace

// Each test builds its own editor and reaches below its public calls through a probe, so no view
// state passes from one test to the next. The slots ending in _data feed the rows of the slot with
// the same name.
class TestHexStore : public QObject
{
    Q_OBJECT

private slots:
    void noFileUntilTheFirstBytes();
    void rawOperations_data();
    void rawOperations();
    void readWindowForRows_data();
    void readWindowForRows();
    void changeMarksFollowTheSize();
    void emptyStartDropsContentsAndKeepsTheFile();
    void workFileIsDeletedWithTheView_data();
    void workFileIsDeletedWithTheView();
    void plantedLinkAtTheViewsNameIsNotFollowed();
    void editsReachTheFileAtOnce();

private:
    // Lives as long as the test object, and so longer than any editor, since those are locals of
    // the test functions.
    OwnTempDir tempDir_;
};

// A view has a working-file name from the start, but the file appears only with the first bytes;
// neither constructing nor showing the view creates it.
void TestHexStore::noFileUntilTheFirstBytes()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(!QFileInfo::exists(editor.WorkFileName()));
    QVERIFY(ShowEditor(editor));
    QCOMPARE(editor.DocumentName(), QStringLiteral("Untitled"));
    QVERIFY(!QFileInfo::exists(editor.WorkFileName()));
    QVERIFY(!probe.Document().HasWorkFile());
    QCOMPARE(editor.DataSize(), 0);

    probe.AppendRaw("ab");
    QVERIFY(probe.Document().HasWorkFile());
    struct stat st
    {
    };
    // lstat doesn't follow links, so a symbolic link under this name would fail the regular-file
    // check below instead of passing as its target.
    QCOMPARE(::lstat(QFile::encodeName(editor.WorkFileName()).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    // The mask keeps the setuid, setgid and sticky bits along with the permissions, so the mode
    // must be exactly read and write for the owner.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray("ab"));
}

// One raw operation on a view holding `size` bytes. A removal takes [position, position +
// count) and asks for the cursor on the first removed byte's cell in the chosen area.
void TestHexStore::rawOperations_data()
{
    // The sizes sit just below, at and just above 0x10000, with some of several MiB. Appends
    // ignore the position column, and only removals use charArea.
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("charArea");

    QTest::newRow("insert into nothing") << 0 << "insert" << 0 << 5 << false;
    QTest::newRow("insert 1 at 0 of 0xFFFF") << 0xFFFF << "insert" << 0 << 1 << false;
    QTest::newRow("insert 1 at the end of 0xFFFF") << 0xFFFF << "insert" << 0xFFFF << 1 << false;
    QTest::newRow("insert 1 at 0xFFFF of 0x10000") << 0x10000 << "insert" << 0xFFFF << 1 << false;
    QTest::newRow("insert 2 at 0x10000 of 0x10001") << 0x10001 << "insert" << 0x10000 << 2 << false;
    QTest::newRow("insert 0x10000 at 1 of 0x10000") << 0x10000 << "insert" << 1 << 0x10000 << false;
    QTest::newRow("insert 1 at 0, longer than a chunk")
        << 2 * MiB + 5 << "insert" << 0 << 1 << false;
    QTest::newRow("insert 3 in the middle of 3 MiB")
        << 3 * MiB << "insert" << 1234567 << 3 << false;
    QTest::newRow("append 1 to 0xFFFF") << 0xFFFF << "append" << 0 << 1 << false;
    QTest::newRow("append 0x10001 to 0xFFFF") << 0xFFFF << "append" << 0 << 0x10001 << false;
    QTest::newRow("append to nothing") << 0 << "append" << 0 << 3 << false;
    QTest::newRow("remove the first of 0x10001") << 0x10001 << "remove" << 0 << 1 << false;
    QTest::newRow("remove 0xFFFF of 0x10001") << 0x10001 << "remove" << 0xFFFF << 1 << true;
    QTest::newRow("remove 0x10000 of 0x10002") << 0x10002 << "remove" << 0x10000 << 1 << false;
    // Removes [0xFFFF, 0x10001), the last two bytes, so the cursor has to fall back to the new
    // last byte, 0xFFFE.
    QTest::newRow("remove the tail from 0xFFFF") << 0x10001 << "remove" << 0xFFFF << 2 << false;
    QTest::newRow("remove the tail from 0xFFFF, chars")
        << 0x10001 << "remove" << 0xFFFF << 2 << true;
    QTest::newRow("remove the last byte") << 100 << "remove" << 99 << 1 << false;
    QTest::newRow("remove 2 MiB near the start")
        << 2 * MiB + 5 << "remove" << 1 << 2 * MiB << false;
    QTest::newRow("remove 1 at 0, longer than a chunk") << 3 * MiB << "remove" << 0 << 1 << true;
    QTest::newRow("remove everything") << 0x10000 << "remove" << 0 << 0x10000 << false;
    QTest::newRow("remove everything, chars") << 40 << "remove" << 0 << 40 << true;
}

void TestHexStore::rawOperations()
{
    QFETCH(int, size);
    QFETCH(QString, op);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(bool, charArea);

    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    // The model gets the same operation as the view and is the reference for all checks. With size
    // 0 nothing is appended first, so the operation under test has to create the file itself.
    QByteArray model = PatternBytes(size, 1);
    if (size > 0)
        probe.AppendRaw(model);
    QCOMPARE(editor.DataSize(), size);

    const QByteArray added = PatternBytes(count, 2);
    QPoint expectedCell;
    if (op == QLatin1String("insert")) {
        probe.InsertRaw(added, position);
        model.insert(position, added);
    } else if (op == QLatin1String("append")) {
        probe.AppendRaw(added);
        model.append(added);
    } else {
        // The cell is worked out before the removal, while the byte at this position still exists.
        const QPoint cell = probe.PositionToCell(position, charArea);
        probe.RemoveRange(position, position + count, cell.x(), cell.y());
        model.remove(position, count);
        // The cursor stays at the removal's start, or moves to the last byte left if the start is
        // now past the end. Removing byte 99 of 100 leaves 99 bytes, so min(99, 98) gives 98. An
        // emptied view puts it at column 2, row 0, whichever area was asked for.
        expectedCell
            = model.isEmpty()
                  ? QPoint(2, 0)
                  : probe.PositionToCell(std::min(position, int(model.size()) - 1), charArea);
        QCOMPARE(QPoint(editor.Col(), editor.Row()), expectedCell);
        QCOMPARE(editor.SelLength(), 0);
    }

    QCOMPARE(editor.DataSize(), int(model.size()));
    // The size is looked up by name on disk, apart from the view's own count, so bytes left behind
    // after a shrink would show.
    QCOMPARE(QFileInfo(editor.WorkFileName()).size(), model.size());
    QVERIFY2(WorkFileBytes(probe.Document()) == model, "the working file differs from the model");
    // Rows round up and an empty view still has one: 0x10000 bytes give 4096 rows, 0x10001 give
    // 4097, none give 1.
    QCOMPARE(editor.RowCount(), std::max(1, int((model.size() + 15) / 16)));
    CheckRowsThroughWindow(probe, model, position);
}

// The read window's refill cases as the view asks them, with its BytesPerLine deciding whether the
// row fits the window.
void TestHexStore::readWindowForRows_data()
{
    QTest::addColumn<int>("bpl");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("cacheStarts");

    // A row outside the window refills it from 32768 bytes before the row, but not below 0: 1000
    // gives 0, and 100000 gives 100000 - 32768 = 67232.
    QTest::newRow("1000 then 100000") << 16 << QList<int>{1000, 100000} << QList<int>{0, 67232};
    // The row at 65520 ends exactly at 65536 and still fits the window from 0; the row at 65536
    // doesn't and moves the start to 32768.
    QTest::newRow("16 a row up to 0x10000")
        << 16 << QList<int>{0, 65520, 65536} << QList<int>{0, 0, 32768};
    QTest::newRow("256 a row up to 0x10000")
        << 256 << QList<int>{0, 0xFF00, 0x10000} << QList<int>{0, 0, 32768};
    // Here rows don't line up with 0x10000. The row at 65532 ends at 65535 and fits, while the one
    // at 65535 would end at 65538, so the window moves to 65535 - 32768 = 32767.
    QTest::newRow("3 a row across 0xFFFF")
        << 3 << QList<int>{0, 65532, 65535} << QList<int>{0, 0, 32767};
}

void TestHexStore::readWindowForRows()
{
    QFETCH(int, bpl);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, cacheStarts);

    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    // Long enough that the furthest window, from 67232, isn't cut short by the end of the data.
    const QByteArray model = PatternBytes(200000, 3);
    probe.AppendRaw(model);
    editor.SetBytesPerLine(bpl);
    // Showing the view may already have filled the window, so it is dropped to make the first row
    // start from none.
    probe.Document().InvalidateCache();
    for (int i = 0; i < rows.size(); ++i) {
        // The order of the rows matters, because whether one causes a refill depends on the window
        // the previous one left.
        probe.Document().EnsureCached(rows[i], bpl);
        QCOMPARE(probe.Document().Store().CacheStart(), cacheStarts[i]);
        for (int p = rows[i]; p < rows[i] + bpl; ++p)
            QCOMPARE(probe.Document().CachedByte(p), quint8(model.at(p)));
    }
}

// Marks never outlive the bytes they mark, and insert mode shows none.
void TestHexStore::changeMarksFollowTheSize()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    probe.AppendRaw(PatternBytes(100));
    probe.Document().Mark(5);
    probe.Document().Mark(90);
    QVERIFY(editor.IsByteChanged(5) && editor.IsByteChanged(90));
    // Positions past the end or negative are answered with false, so callers may ask about them.
    QVERIFY(!editor.IsByteChanged(91) && !editor.IsByteChanged(1000) && !editor.IsByteChanged(-1));

    // Leaves bytes 0 to 49, so the mark at 90 has to go with its byte while the one at 5 stays.
    probe.RemoveRange(50, 100, 2, 0);
    QVERIFY(probe.Document().MarkCount() <= 50);
    // Grows the view to 150 bytes, so position 90 exists again and a stale mark would show up
    // there.
    probe.AppendRaw(PatternBytes(100));
    QVERIFY(editor.IsByteChanged(5));
    QVERIFY(!editor.IsByteChanged(90)); // the byte now there was never typed over

    // Insert mode shows no marks; they are there again outside it.
    editor.SetAllowInsertMode(true);
    // The Insert key is sent as a real key press, so the window is made active and focused first.
    editor.activateWindow();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_Insert);
    QVERIFY(editor.InInsertMode());
    // A mark set during insert mode is kept though not shown, which the check after leaving the
    // mode relies on.
    probe.Document().Mark(7);
    QVERIFY(!editor.IsByteChanged(7));
    editor.SetAllowInsertMode(false);
    QVERIFY(editor.IsByteChanged(7));

    // Bytes added to an empty view start unmarked.
    probe.RemoveRange(0, editor.DataSize(), 2, 0);
    // Marks a position that has no byte; the byte appended next must not inherit it.
    probe.Document().Mark(0);
    probe.AppendRaw("z");
    QVERIFY(!editor.IsByteChanged(0));
}

// After the empty start the view holds nothing, its journal is reset, and the emptied file
// stays on disk under its name until the next bytes re-create it there.
void TestHexStore::emptyStartDropsContentsAndKeepsTheFile()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    const QByteArray bytes = PatternBytes(5000);
    // This append leaves an undo entry and the modified flag, both of which the empty start has to
    // clear.
    editor.AppendBuffer(bytes.constData(), int(bytes.size()));
    probe.Document().Mark(10);
    editor.SetSelStart(100);
    editor.SetSelEnd(300);
    QVERIFY(editor.Modified() && editor.CanUndo());
    QVERIFY(editor.UndoDescription() != QStringLiteral("No Undo"));
    const QString name = editor.WorkFileName();

    // Created after the setup edits, so it counts only what the empty start reports.
    StateChangeLog log(editor);
    editor.CreateEmptyFile(QStringLiteral("Untitled"));
    QCOMPARE(log.calls, 1); // the journal's reset, at once
    QCOMPARE(editor.DataSize(), 0);
    QCOMPARE(editor.DocumentName(), QStringLiteral("Untitled"));
    QCOMPARE(editor.UndoDescription(), QStringLiteral("No Undo"));
    QCOMPARE(editor.UndoCount(), 0);
    QVERIFY(!editor.CanUndo() && !editor.Modified());
    QVERIFY(!probe.Document().Journal().Exists());
    QCOMPARE(probe.Document().MarkCount(), std::size_t(0));
    QCOMPARE(editor.SelLength(), 0);
    QCOMPARE(QPoint(editor.Col(), editor.Row()), QPoint(2, 0));
    QCOMPARE(editor.RowCount(), 1);
    // The view no longer has a working file although an empty one is still on disk: HasWorkFile
    // and the file's existence are separate questions.
    QVERIFY(!probe.Document().HasWorkFile());
    QVERIFY(QFileInfo::exists(name));
    QCOMPARE(QFileInfo(name).size(), 0);

    probe.AppendRaw("again");
    // The view's own leftover file doesn't force a new name, unlike a link found there.
    QCOMPARE(editor.WorkFileName(), name);
    QCOMPARE(WorkFileBytes(probe.Document()), QByteArray("again"));
}

void TestHexStore::workFileIsDeletedWithTheView_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("emptiedAgain");
    QTest::newRow("never written") << 0 << false;
    QTest::newRow("holding bytes") << 70000 << false;
    QTest::newRow("emptied by the empty start") << 10 << true;
}

void TestHexStore::workFileIsDeletedWithTheView()
{
    QFETCH(int, bytes);
    QFETCH(bool, emptiedAgain);
    QString name;
    {
        THexEditor editor;
        HexEditorProbe probe(editor);
        QVERIFY(ShowEditor(editor));
        if (bytes > 0)
            probe.AppendRaw(PatternBytes(bytes));
        if (emptiedAgain)
            editor.CreateEmptyFile(QStringLiteral("Untitled"));
        // Taken while the editor is alive, since the check after the scope needs the name once the
        // view is gone.
        name = editor.WorkFileName();
        // Also holds for the emptied row: its 10 bytes created the file, and the empty start keeps
        // it.
        QCOMPARE(QFileInfo::exists(name), bytes > 0);
    }
    QVERIFY(!QFileInfo::exists(name));
    // QFileInfo::exists follows links and is false for a dangling one, so a leftover link needs
    // its own check.
    QVERIFY(!QFileInfo(name).isSymLink());
}

// A link planted at the view's working-file name before its first bytes is not followed: the
// view writes to a fresh name, the link's target keeps its bytes, and only the view's own
// file goes with the view.
void TestHexStore::plantedLinkAtTheViewsNameIsNotFollowed()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("victim"));
    QFile victim(target);
    QVERIFY(victim.open(QIODevice::WriteOnly) && victim.write("precious") == 8);
    victim.close();
    QString planted;
    QString used;
    {
        THexEditor editor;
        HexEditorProbe probe(editor);
        QVERIFY(ShowEditor(editor));
        // The name is known before the file exists, which leaves room to put the link there before
        // the first write.
        planted = editor.WorkFileName();
        QVERIFY(QFile::link(target, planted));
        editor.AppendBuffer("abc", 3);
        // Has to be read again after the append, because creating the file is what changes the
        // name.
        used = editor.WorkFileName();
        QVERIFY(used != planted);
        QCOMPARE(WorkFileBytes(probe.Document()), QByteArray("abc"));
        QCOMPARE(QFileInfo(used).absolutePath(), QFileInfo(planted).absolutePath());
    }
    // Read only after the editor is destroyed, so this covers the deletion of the working file as
    // well as the writes.
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(used));
    QVERIFY(QFileInfo(planted).isSymLink());
    // Removes the link itself, not its target; the view left it in place, so the test has to clear
    // it.
    QVERIFY(QFile::remove(planted));
}

// Whenever a host's edit has returned, the file on disk holds exactly the viewed bytes.
void TestHexStore::editsReachTheFileAtOnce()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    QByteArray model = PatternBytes(0x10000);
    editor.AppendBuffer(model.constData(), int(model.size()));
    QVERIFY(WorkFileBytes(probe.Document()) == model);

    // Goes in before the last of 0x10000 bytes, so the two new bytes lie on both sides of offset
    // 0x10000.
    editor.InsertBuffer("XY", 2, 0xFFFF);
    model.insert(0xFFFF, "XY");
    QVERIFY(WorkFileBytes(probe.Document()) == model);

    // Both selection ends are included, hence the + 1 in the model: 10 to 0x10000 is 65527 bytes,
    // leaving 11 of 65538.
    editor.SetSelStart(10);
    editor.SetSelEnd(0x10000);
    editor.DeleteSelection();
    model.remove(10, 0x10000 - 10 + 1);
    QVERIFY(WorkFileBytes(probe.Document()) == model);

    // Replaces two bytes with three, so the contents change length from 11 to 12 and the tail has
    // to shift.
    editor.SetSelStart(0);
    editor.SetSelEnd(1);
    editor.ReplaceSelection("abc", 3);
    model.replace(0, 2, "abc");
    QVERIFY(WorkFileBytes(probe.Document()) == model);

    const QByteArray beforeTyping = model;
    // Brings byte 4 into the window before it is typed over, so the later CachedByte check shows
    // that the write updated the window too, not just the file.
    probe.Document().EnsureCached(0, editor.BytesPerLine());
    editor.SetSelStart(4);
    // Takes the old value, the new value and the position; the old value has to match what is
    // stored now, so it comes from the model before the model changes.
    probe.WriteTypedByte(quint8(model.at(4)), 0xEE, 4);
    model[4] = char(0xEE);
    QVERIFY(WorkFileBytes(probe.Document()) == model);
    QCOMPARE(probe.Document().CachedByte(4), quint8(0xEE)); // the window follows a typed byte

    // Takes back just the typed byte, not the replacement before it, and the restored byte must be
    // in the file as soon as Undo returns.
    QVERIFY(editor.Undo());
    QVERIFY(WorkFileBytes(probe.Document()) == beforeTyping);
}

// Supplies main, which creates the application object before the test object, as widgets need. The
// moc output is included below because the Q_OBJECT class is defined in this source file rather
// than a header.
QTEST_MAIN(TestHexStore)
#include "tst_hexstore.moc"
