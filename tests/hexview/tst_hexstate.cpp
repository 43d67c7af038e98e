// SPDX-License-Identifier: MIT
// The view's state: what construction gives every observable member, the empty start, the
// colour set, setters that are given the stored value, the undo reset, the posted
// state-change message, and NoSizeChange against AllowInsertMode.
#include "hexeditorprobe.h"
#include "hexviewtesting.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTest>

#include <functional>

// Lets these functions travel through QVariant as test data. The macro has to stand outside any
// namespace and ahead of the first column that uses the type.
Q_DECLARE_METATYPE(std::function<void(THexEditor &)>)

namespace {

using Action = std::function<void(THexEditor &)>;

// Runs the posted events and paints that an action left, and counts the viewport's paints.
int PaintsAfter(THexEditor &editor, const Action &action)
{
    // Paints still pending from earlier steps run before the counter exists, so they are not
    // charged to the action. Qt merges update requests, so callers only ask whether the result is
    // zero or more.
    Settle();
    EventCounter paints(editor.viewport(), QEvent::Paint);
    action(editor);
    Settle();
    return paints.Count();
}

} // namespace

// Most tests make their own editor, bring it into a known state, let pending events run and only
// then start to count paints, messages or event calls. Without that step, leftovers from showing
// the window would spoil the exact counts.
class TestHexState : public QObject
{
    Q_OBJECT

private slots:
    // A flash time of 0 turns caret blinking off, so that no blink repaint slips into the paint
    // counts. Qt Test calls this once, before the first test.
    void initTestCase() { QGuiApplication::styleHints()->setCursorFlashTime(0); }
    void constructionValues_data();
    void constructionValues();
    void emptyStartWhenTheWindowIsFirstCreated();
    void loadedStartsEmptyAndShowingKeepsTheContents();
    void windowCreationKeepsWhatTheViewHolds_data();
    void windowCreationKeepsWhatTheViewHolds();
    void colourSetValues_data();
    void colourSetValues();
    void invertColor_data();
    void invertColor();
    void colourSetters_data();
    void colourSetters();
    void settersGivenTheStoredValueDoNothing_data();
    void settersGivenTheStoredValueDoNothing();
    void resetUndoRaisesTheEventAtOnce();
    void stateChangeIsPostedOncePerCall();
    void stateChangeIsNotPostedBeforeTheWindowExists();
    void onlyTheViewsOwnMessageRaisesTheEvent();
    void noSizeChangeAgainstAllowInsertMode_data();
    void noSizeChangeAgainstAllowInsertMode();

private:
    // A member and not a local, so it outlives every editor the tests create.
    OwnTempDir tempDir_;
};

// Every member that can be observed, on a view that was made and not yet shown.
void TestHexState::constructionValues_data()
{
    // QVariant columns let a single comparison serve members of different types. Enumerations are
    // cast to int on both sides, so they compare as plain numbers.
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");

    THexEditor editor; // the rows keep copies of its values
    HexEditorProbe probe(editor);
    const auto row = [](const char *name, const QVariant &actual, const QVariant &expected) {
        QTest::newRow(name) << actual << expected;
    };
    // Cell sizes are not measured at construction: -1 and 0 stand until the first layout, which
    // the empty-start test checks against the font.
    row("CharWidth", editor.CharWidth(), -1);
    row("RowHeight", editor.RowHeight(), 0);
    row("InsertToggle", probe.InsertToggle(), false);
    row("CaretBitmap empty", probe.CaretBitmap().isNull(), true);
    row("Colors owned by the view", editor.Colors().Editor() == &editor, true);
    row("BytesPerLine", editor.BytesPerLine(), 16);
    row("OffsetColumnChars", probe.OffsetColumnChars(), -1);
    // 16 bytes of two digits each. Together with 2 fixed columns, 16 character cells and one
    // further column they make the 51 of ColCount below.
    row("NibblesPerLine", probe.NibblesPerLine(), 32);
    row("CachedSize", probe.CachedSize(), -1);
    row("WorkFile open", probe.WorkFileOpen(), false);
    // The name is chosen at construction, but no file is created under it.
    row("working file on disk", QFileInfo::exists(editor.WorkFileName()), false);
    // The temporary path is escaped because it may hold characters with a meaning in a pattern.
    // The anchors make the whole name match: the directory, eight upper-case hex digits and the
    // extension.
    const QRegularExpression nameForm(QStringLiteral("^%1/[0-9A-F]{8}\\.KVTD$")
                                          .arg(QRegularExpression::escape(QDir::tempPath())));
    row("WorkFileName form", nameForm.match(editor.WorkFileName()).hasMatch(), true);
    row("SwapNibbles", editor.SwapNibbles(), false);
    row("FocusFrame", editor.FocusFrame(), true);
    row("UndoJournal", probe.JournalExists(), false);
    // 2 bytes per column at two digits each.
    row("NibblesPerGroup", probe.NibblesPerGroup(), 4);
    row("BytesPerColumn", editor.BytesPerColumn(), 2);
    row("InCharArea", probe.InCharArea(), false);
    row("CacheStart", probe.CacheStart(), -1);
    // This name stands until the empty start replaces it with "Untitled", so other tests use it to
    // tell whether that start has run.
    row("DocumentName", editor.DocumentName(), QStringLiteral("---"));
    row("ChangedBytes size", int(probe.ChangedBytesSize()), 0);
    // addRow formats its name like printf, so each of the ten markers is reported on its own. -1
    // means not set, since 0 is a real byte position.
    for (int i = 0; i < 10; ++i)
        QTest::addRow("Markers[%d]", i) << QVariant(editor.Marker(i)) << QVariant(-1);
    // Byte 0 can be selected, so an absent selection is stored as -1 in all three members.
    row("SelFirst", probe.SelFirst(), -1);
    row("SelAnchor", probe.SelAnchor(), -1);
    row("SelLast", probe.SelLast(), -1);
    row("Selecting", probe.Selecting(), false);
    row("CanUndo", editor.CanUndo(), false);
    row("UndoDescription", editor.UndoDescription(), QStringLiteral("No Undo"));
    row("UndoCount", editor.UndoCount(), 0);
    row("OnStateChanged assigned", bool(editor.OnStateChanged), false);
    row("Translation", int(editor.Translation()), int(ttAnsi));
    row("Modified", editor.Modified(), false);
    row("CreateBackup", editor.CreateBackup(), true);
    row("BackupExtension", editor.BackupExtension(), QStringLiteral(".bak"));
    row("OffsetDisplay", int(editor.OffsetDisplay()), int(odHex));
    row("OffsetSeparator", editor.OffsetSeparator(), ':');
    row("CaretStyle", int(editor.CaretStyle()), int(csFull));
    row("ShowMarkerColumn", editor.ShowMarkerColumn(), true);
    row("AltReleased", probe.AltReleased(), false);
    row("MaskWhiteSpaces", editor.MaskWhiteSpaces(), true);
    row("MaskChar", editor.MaskChar(), '.');
    row("NoSizeChange", editor.NoSizeChange(), false);
    row("UseLineLengths", editor.UseLineLengths(), false);
    row("LineLengths size", int(probe.LineStarts().size()), 0);
    row("AllowInsertMode", editor.AllowInsertMode(), false);
    row("AutoCaretMode", editor.AutoCaretMode(), true);
    row("InInsertMode", editor.InInsertMode(), false);
    row("DataSize", editor.DataSize(), 0);
    row("SelLength", editor.SelLength(), 0);
    // What construction sets on the grid.
    row("ColCount", editor.ColCount(), 51);
    // One row exists even without data, which gives the cursor a cell to stand on.
    row("RowCount", editor.RowCount(), 1);
    row("FixedRows", editor.FixedRows(), 0);
    row("DefaultColWidth", editor.DefaultColWidth(), 0);
    row("DefaultRowHeight", editor.DefaultRowHeight(), 0);
    // The system colour is compared by its stored code, not by the colour it resolves to on the
    // running desktop.
    row("Color", quint32(editor.Color()), quint32(clWindow));
    row("Font family", editor.font().family(), QStringLiteral("Courier"));
    row("Font size", editor.font().pointSize(), 12);
    row("Cursor", int(editor.cursor().shape()), int(Qt::IBeamCursor));
    row("single border", editor.frameShape() == QFrame::Box && editor.lineWidth() == 1, true);
    row("takes focus by Tab and click", int(editor.focusPolicy()), int(Qt::StrongFocus));
    row("enabled", editor.isEnabled(), true);
}

void TestHexState::constructionValues()
{
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    QCOMPARE(actual, expected);
}

// A view made by code starts its empty buffer, and its first layout, when its window is
// first created.
void TestHexState::emptyStartWhenTheWindowIsFirstCreated()
{
    THexEditor editor;
    HexEditorProbe probe(editor);
    StateChangeLog log(editor);
    // Showing creates the window, and this is what triggers the empty start and the layout checked
    // below.
    QVERIFY(ShowEditor(editor));
    QCOMPARE(editor.DocumentName(), QStringLiteral("Untitled"));
    // Columns 0 and 1 are fixed, so column 2 in row 0 is the first digit of the first byte.
    QCOMPARE(QPoint(editor.Col(), editor.Row()), QPoint(2, 0));
    QCOMPARE(editor.FixedCols(), 2);
    // The expected sizes come from the font the editor really got, so the test also holds where
    // the requested family is replaced by another.
    const QFontMetrics metrics(editor.font());
    QCOMPARE(editor.CharWidth(), metrics.horizontalAdvance(QLatin1Char('w')));
    QCOMPARE(editor.RowHeight(), metrics.height() + 2);
    QCOMPARE(probe.OffsetColumnChars(), 4);
    // The list holds the start of each row and one closing entry. The single row runs from 0 to 16
    // even though it has no bytes yet.
    QCOMPARE(probe.LineStarts(), (std::vector<int>{0, 16}));
    QCOMPARE(editor.UndoDescription(), QStringLiteral("No Undo"));
    QVERIFY(!editor.Modified());
    // Neither the empty start nor the layout writes a working file.
    QVERIFY(!QFileInfo::exists(editor.WorkFileName()));
}

// A host that applies its settings calls Loaded before showing the view; the window's
// creation (and any later re-creation) then keeps the contents.
void TestHexState::loadedStartsEmptyAndShowingKeepsTheContents()
{
    THexEditor editor;
    // Loaded does the empty start and the measuring without a window, as the two checks below
    // show.
    editor.Loaded();
    QCOMPARE(editor.DocumentName(), QStringLiteral("Untitled"));
    QCOMPARE(editor.CharWidth(), QFontMetrics(editor.font()).horizontalAdvance(QLatin1Char('w')));
    editor.AppendBuffer("0123456789", 10);
    QVERIFY(ShowEditor(editor));
    QCOMPARE(editor.DataSize(), 10);
    // Still modified: had the window's creation started a new empty buffer, both the bytes and
    // this flag would be gone.
    QVERIFY(editor.Modified());
    // Showing a second time must not bring back the empty start either.
    editor.hide();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.DataSize(), 10);
}

// What a view made by code is given before its window first exists: the window's creation
// starts the empty buffer only over nothing, never over bytes or a journal already there.
void TestHexState::windowCreationKeepsWhatTheViewHolds_data()
{
    // The action runs on the bare view, before any window exists. The other columns describe what
    // must still be there once it is shown.
    QTest::addColumn<Action>("before");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("undoCount");
    QTest::addColumn<bool>("modified");

    QTest::newRow("nothing") << Action([](THexEditor &) {}) << QByteArray() << 0 << false;
    QTest::newRow("bytes inserted") << Action([](THexEditor &e) { e.InsertBuffer("hello", 5, 0); })
                                    << QByteArray("hello") << 1 << true;
    QTest::newRow("bytes appended") << Action([](THexEditor &e) { e.AppendBuffer("hello", 5); })
                                    << QByteArray("hello") << 1 << true;
    // The hard case: SelEnd 4 is included, so all five bytes go and the size is 0 again. Only the
    // two journal entries set this view apart from an untouched one, so a check of the size alone
    // would lose them.
    QTest::newRow("bytes inserted and deleted") << Action([](THexEditor &e) {
        e.InsertBuffer("hello", 5, 0);
        e.SetSelStart(0);
        e.SetSelEnd(4);
        e.DeleteSelection();
    }) << QByteArray() << 2 << true;
    // Inserting zero bytes still records one edit and marks the view as modified.
    QTest::newRow("nothing inserted")
        << Action([](THexEditor &e) { e.InsertBuffer("", 0, 0); }) << QByteArray() << 1 << true;
}

void TestHexState::windowCreationKeepsWhatTheViewHolds()
{
    QFETCH(Action, before);
    QFETCH(QByteArray, bytes);
    QFETCH(int, undoCount);
    QFETCH(bool, modified);

    THexEditor editor;
    HexEditorProbe probe(editor);
    before(editor);
    // Editing alone does not trigger the empty start, so the view keeps its first name until the
    // window is created.
    QCOMPARE(editor.DocumentName(), QStringLiteral("---"));
    QVERIFY(ShowEditor(editor));

    // The name changes in every row, even where the contents are kept.
    QCOMPARE(editor.DocumentName(), QStringLiteral("Untitled"));
    QCOMPARE(editor.DataSize(), int(bytes.size()));
    QCOMPARE(probe.FileBytes(), bytes);
    QCOMPARE(editor.UndoCount(), undoCount);
    QCOMPARE(editor.CanUndo(), undoCount > 0);
    QCOMPARE(editor.Modified(), modified);
    // The division rounds up to whole rows: 5 bytes give 20 / 16 = 1. No bytes give 15 / 16 = 0,
    // which is raised to the minimum of one row.
    QCOMPARE(editor.RowCount(), std::max(1, (int(bytes.size()) + 15) / 16));
    QCOMPARE(editor.CharWidth(), QFontMetrics(editor.font()).horizontalAdvance(QLatin1Char('w')));
    if (undoCount > 0) { // the journal came through whole: its edits can be taken back
        // Runs until Undo reports that there is nothing left to take back. In the row with the
        // deletion, that brings the five bytes back first and then removes them.
        while (editor.Undo()) {
        }
        QCOMPARE(editor.DataSize(), 0);
        // Taking back every edit also takes back the modified state.
        QVERIFY(!editor.Modified());
    }
}

void TestHexState::colourSetValues_data()
{
    QTest::addColumn<quint32>("actual");
    QTest::addColumn<quint32>("expected");
    THexEditor editor;
    // The reference is good only while this local editor lives. The rows store plain numbers,
    // which outlast it.
    const TColors &c = editor.Colors();
    // The value is a system colour code. The other colours carry blue in the high byte and red in
    // the low one, so 0x000080 is a dark red.
    QTest::newRow("Background") << c.Background() << quint32(0x80000005);
    QTest::newRow("PositionBackground") << c.PositionBackground() << quint32(0x000080);
    QTest::newRow("PositionText") << c.PositionText() << quint32(0xFFFFFF);
    QTest::newRow("ChangedBackground") << c.ChangedBackground() << quint32(0xA8FFFF);
    QTest::newRow("ChangedText") << c.ChangedText() << quint32(0x000080);
    QTest::newRow("CursorFrame") << c.CursorFrame() << quint32(0x800000);
    QTest::newRow("Offset") << c.Offset() << quint32(0x000000);
    QTest::newRow("OddColumn") << c.OddColumn() << quint32(0xFF0000);
    // The inverse is derived from the column's colour: 0xFFFFFF - 0xFF0000 = 0x00FFFF.
    QTest::newRow("OddColumnInverse") << c.OddColumnInverse() << quint32(0x00FFFF);
    QTest::newRow("EvenColumn") << c.EvenColumn() << quint32(0x800000);
    QTest::newRow("EvenColumnInverse") << c.EvenColumnInverse() << quint32(0x7FFFFF);
}

void TestHexState::colourSetValues()
{
    QFETCH(quint32, actual);
    QFETCH(quint32, expected);
    QCOMPARE(actual, expected);
}

// The inverse flips the low 24 bits, for example 0x800000 to 0x7FFFFF.
void TestHexState::invertColor_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<quint32>("inverse");
    QTest::newRow("navy") << quint32(0x800000) << quint32(0x7FFFFF);
    QTest::newRow("blue") << quint32(0xFF0000) << quint32(0x00FFFF);
    QTest::newRow("red") << quint32(0x0000FF) << quint32(0xFFFF00);
    QTest::newRow("black") << quint32(0x000000) << quint32(0xFFFFFF);
    // Three different channels show that each is flipped in its place: 12 to ED, 34 to CB and 56
    // to A9. A swap of channels would go unnoticed with black.
    QTest::newRow("three channels") << quint32(0x123456) << quint32(0xEDCBA9);
    // The top byte is dropped and a system colour is not resolved first.
    QTest::newRow("clWindow") << quint32(0x80000005) << quint32(0xFFFFFA);
    // Gives the same result as 0x123456, since the FF on top takes no part.
    QTest::newRow("top byte") << quint32(0xFF123456) << quint32(0xEDCBA9);
}

void TestHexState::invertColor()
{
    QFETCH(quint32, color);
    QFETCH(quint32, inverse);
    QCOMPARE(InvertColor(color), inverse);
}

// Each colour setter: the stored value changes nothing; another value invalidates the view
// (Background repaints it at once and becomes its Color), and the inverses follow.
void TestHexState::colourSetters_data()
{
    QTest::addColumn<std::function<void(THexEditor &)>>("setStored");
    QTest::addColumn<std::function<void(THexEditor &)>>("setOther");
    QTest::addColumn<bool>("paintsAtOnce");
    // Builds both actions from a getter and setter pair. They capture by value because they run
    // long after this function has returned. 0x0000FF serves as the other value since it differs
    // from every default listed above.
    const auto add = [](const char *name, TColor (TColors::*get)() const,
                        void (TColors::*set)(TColor), bool atOnce) {
        QTest::newRow(name) << Action([=](THexEditor &e) {
            (e.Colors().*set)((e.Colors().*get)());
        }) << Action([=](THexEditor &e) { (e.Colors().*set)(0x0000FF); })
                            << atOnce;
    };
    // Background is the only colour whose setter paints before control returns to the caller.
    add("Background", &TColors::Background, &TColors::SetBackground, true);
    add("PositionBackground", &TColors::PositionBackground, &TColors::SetPositionBackground, false);
    add("PositionText", &TColors::PositionText, &TColors::SetPositionText, false);
    add("ChangedBackground", &TColors::ChangedBackground, &TColors::SetChangedBackground, false);
    add("ChangedText", &TColors::ChangedText, &TColors::SetChangedText, false);
    add("CursorFrame", &TColors::CursorFrame, &TColors::SetCursorFrame, false);
    add("Offset", &TColors::Offset, &TColors::SetOffset, false);
    add("OddColumn", &TColors::OddColumn, &TColors::SetOddColumn, false);
    add("EvenColumn", &TColors::EvenColumn, &TColors::SetEvenColumn, false);
}

void TestHexState::colourSetters()
{
    QFETCH(Action, setStored);
    QFETCH(Action, setOther);
    QFETCH(bool, paintsAtOnce);

    THexEditor editor;
    QVERIFY(ShowEditor(editor));
    QCOMPARE(PaintsAfter(editor, setStored), 0);

    Settle();
    // PaintsAfter is no use here: the count has to be read between the setter and the event loop,
    // to tell an immediate paint from a requested one.
    EventCounter paints(editor.viewport(), QEvent::Paint);
    setOther(editor);
    QCOMPARE(paints.Count() > 0, paintsAtOnce);
    Settle();
    // By now the setters that only requested a repaint have been painted as well.
    QVERIFY(paints.Count() > 0);

    const TColors &c = editor.Colors();
    // Checked for every row, so a setter that disturbs the background or leaves an inverse behind
    // shows up whichever colour it writes.
    QCOMPARE(editor.Color(), c.Background());
    QCOMPARE(c.OddColumnInverse(), InvertColor(c.OddColumn()));
    QCOMPARE(c.EvenColumnInverse(), InvertColor(c.EvenColumn()));
}

// A setter given the value it holds neither repaints nor lays out the grid anew (column 0's
// width, put out of step on purpose, would be recomputed); another value does what it must.
void TestHexState::settersGivenTheStoredValueDoNothing_data()
{
    QTest::addColumn<std::function<void(THexEditor &)>>("setStored");
    QTest::addColumn<std::function<void(THexEditor &)>>("setOther");
    QTest::addColumn<bool>("relayouts");

    // The Action parameters turn the plain lambdas below into the column's type. In each pair the
    // first writes the value that construction gives and the second a different one.
    const auto row = [](const char *name, Action same, Action other, bool relayouts) {
        QTest::newRow(name) << same << other << relayouts;
    };
    row(
        "ShowMarkerColumn", [](THexEditor &e) { e.SetShowMarkerColumn(true); },
        [](THexEditor &e) { e.SetShowMarkerColumn(false); }, true);
    row(
        "BytesPerColumn", [](THexEditor &e) { e.SetBytesPerColumn(2); },
        [](THexEditor &e) { e.SetBytesPerColumn(4); }, true);
    row(
        "BytesPerLine", [](THexEditor &e) { e.SetBytesPerLine(16); },
        [](THexEditor &e) { e.SetBytesPerLine(8); }, true);
    row(
        "UseLineLengths", [](THexEditor &e) { e.SetUseLineLengths(false); },
        [](THexEditor &e) { e.SetUseLineLengths(true); }, true);
    row(
        "OffsetDisplay", [](THexEditor &e) { e.SetOffsetDisplay(odHex); },
        [](THexEditor &e) { e.SetOffsetDisplay(odDec); }, true);
    // From here on a new value changes how cells look but not the widths, so a repaint is enough
    // and column 0 keeps its width.
    row(
        "OffsetSeparator", [](THexEditor &e) { e.SetOffsetSeparator(':'); },
        [](THexEditor &e) { e.SetOffsetSeparator('|'); }, false);
    row(
        "Translation", [](THexEditor &e) { e.SetTranslation(ttAnsi); },
        [](THexEditor &e) { e.SetTranslation(ttEBCDIC); }, false);
    row(
        "SwapNibbles", [](THexEditor &e) { e.SetSwapNibbles(false); },
        [](THexEditor &e) { e.SetSwapNibbles(true); }, false);
    row(
        "FocusFrame", [](THexEditor &e) { e.SetFocusFrame(true); },
        [](THexEditor &e) { e.SetFocusFrame(false); }, false);
    row(
        "MaskWhiteSpaces", [](THexEditor &e) { e.SetMaskWhiteSpaces(true); },
        [](THexEditor &e) { e.SetMaskWhiteSpaces(false); }, false);
    row(
        "MaskChar", [](THexEditor &e) { e.SetMaskChar('.'); },
        [](THexEditor &e) { e.SetMaskChar('*'); }, false);
    // A set without an editor carries the same default colours. It must count as equal although
    // its owner differs, so the setter may go by the colours alone.
    row(
        "Colors", [](THexEditor &e) { e.SetColors(TColors(nullptr)); },
        [](THexEditor &e) {
            // Setting a colour has to work on a set that belongs to no view.
            TColors other(nullptr);
            other.SetOffset(0x0000FF);
            e.SetColors(other);
        },
        false);
}

void TestHexState::settersGivenTheStoredValueDoNothing()
{
    QFETCH(Action, setStored);
    QFETCH(Action, setOther);
    QFETCH(bool, relayouts);

    THexEditor editor;
    QVERIFY(ShowEditor(editor));
    // 300 bytes fill 19 rows, so row 3, used below, exists.
    editor.AppendBuffer(PatternBytes(300).constData(), 300);
    constexpr int OutOfStep = 777;
    // A width the layout would not come up with. It survives only as long as nothing computes the
    // columns again, which turns a hidden relayout into a visible difference.
    editor.SetColWidths(0, OutOfStep);
    // Away from the starting cell (2, 0), so that a setter which puts the cursor back there is
    // noticed.
    editor.MoveColRow(40, 3, true, true);

    QCOMPARE(PaintsAfter(editor, setStored), 0);
    QCOMPARE(editor.ColWidths(0), OutOfStep);
    QCOMPARE(QPoint(editor.Col(), editor.Row()), QPoint(40, 3));

    QVERIFY(PaintsAfter(editor, setOther) > 0);
    // The width must change for exactly those settings whose row asks for a relayout.
    QCOMPARE(editor.ColWidths(0) != OutOfStep, relayouts);
}

// ResetUndo calls the handler directly instead of posting a message, so the count is already 1
// when the call returns.
void TestHexState::resetUndoRaisesTheEventAtOnce()
{
    THexEditor editor; // no window yet: the reset does not depend on one
    StateChangeLog log(editor);
    editor.ResetUndo();
    QCOMPARE(log.calls, 1);
    QVERIFY(log.allFromEditor);

    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer("abc", 3);
    // Runs the notices left by showing and appending. They would otherwise arrive later and be
    // counted with the reset.
    QCoreApplication::processEvents();
    log.calls = 0;
    editor.ResetUndo();
    QCOMPARE(log.calls, 1); // before any event has run
    QVERIFY(log.allFromEditor);
    QVERIFY(!editor.CanUndo());
    QCOMPARE(editor.UndoDescription(), QStringLiteral("No Undo"));
    QCOMPARE(editor.UndoCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(log.calls, 1); // and nothing posted besides
}

// Each call that notifies posts one message; the event runs later, once per message, with
// the view as sender. Posts are not merged.
void TestHexState::stateChangeIsPostedOncePerCall()
{
    THexEditor editor;
    QVERIFY(ShowEditor(editor));
    editor.AppendBuffer(PatternBytes(100).constData(), 100);
    QCoreApplication::processEvents();
    // The log starts after the queue has been emptied, so it sees only the calls made below.
    StateChangeLog log(editor);

    editor.ClearSelection(false); // nothing selected: still a change notice
    editor.ClearSelection(true);
    // Nothing has reached the handler yet, because posted messages wait for the event loop.
    QCOMPARE(log.calls, 0);
    QCoreApplication::processEvents();
    QCOMPARE(log.calls, 2);

    editor.ExtendSelection(2, 0, 10, 1);
    editor.SetAllowInsertMode(true);
    // False is the stored value, yet the call posts a notice like the others. The three calls here
    // raise the count from 2 to 5.
    editor.SetNoSizeChange(false);
    QCOMPARE(log.calls, 2);
    QCoreApplication::processEvents();
    QCOMPARE(log.calls, 5);
    QVERIFY(log.allFromEditor);
}

void TestHexState::stateChangeIsNotPostedBeforeTheWindowExists()
{
    THexEditor editor;
    StateChangeLog log(editor);
    // Counts the messages arriving at the view itself, so a message that is delivered but raises
    // no event would still be seen.
    EventCounter messages(&editor, TWindowMessage::EventType());
    editor.ClearSelection(true);
    editor.SetAllowInsertMode(true);
    editor.SetNoSizeChange(true);
    QCoreApplication::processEvents();
    // Without a window nothing is posted at all; it is not merely the event that is held back.
    QCOMPARE(messages.Count(), 0);
    QCOMPARE(log.calls, 0);

    QVERIFY(ShowEditor(editor));
    QCoreApplication::processEvents();
    // Showing may have posted notices of its own, so both counters start afresh before the same
    // call is tried with a window.
    messages.Reset();
    log.calls = 0;
    editor.ClearSelection(true);
    QCoreApplication::processEvents();
    QCOMPARE(messages.Count(), 1);
    QCOMPARE(log.calls, 1);
}

// Both the message number and the third argument must match. 6 with 7 and the next message number
// with 7 are ignored, while 7 with 0 is accepted, so the last argument does not matter.
void TestHexState::onlyTheViewsOwnMessageRaisesTheEvent()
{
    THexEditor editor;
    QVERIFY(ShowEditor(editor));
    QCoreApplication::processEvents();
    StateChangeLog log(editor);
    PostMessage(&editor, WM_STATECHANGED, 6, 7);
    PostMessage(&editor, WM_STATECHANGED + 1, 7, 7);
    QCoreApplication::processEvents();
    QCOMPARE(log.calls, 0);
    PostMessage(&editor, WM_STATECHANGED, 7, 0);
    QCoreApplication::processEvents();
    QCOMPARE(log.calls, 1);
}

// Writes of the two settings, in order (A: AllowInsertMode, N: NoSizeChange, then 1 or 0),
// with the Insert key's toggle on or off: the resulting permission and mode. Every write
// posts one notice.
void TestHexState::noSizeChangeAgainstAllowInsertMode_data()
{
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("insertMode");

    // Splits a text such as "A1 N1" into one entry per write.
    const auto w = [](const char *writes) {
        return QString::fromLatin1(writes).split(u' ');
    };
    // In every row insert mode is on exactly when the permission is given and the key is toggled.
    QTest::newRow("allowed, toggled") << true << w("A1") << true << true;
    QTest::newRow("allowed, not toggled") << false << w("A1") << true << false;
    // Fixing the size withdraws a permission already given.
    QTest::newRow("allowed, then fixed size") << true << w("A1 N1") << false << false;
    // While the size is fixed, a request for the permission is refused.
    QTest::newRow("fixed size, then allowed") << true << w("N1 A1") << false << false;
    // Freeing the size does not bring the withdrawn permission back; it has to be asked for again,
    // as in the next row.
    QTest::newRow("fixed and freed again") << true << w("A1 N1 N0") << false << false;
    QTest::newRow("freed, then allowed") << true << w("N1 N0 A1") << true << true;
    // Writing the stored false leaves a permission in place.
    QTest::newRow("allowed, freed") << true << w("A1 N0") << true << true;
    QTest::newRow("allowed and withdrawn") << true << w("A1 A0") << false << false;
    QTest::newRow("toggled only") << true << w("N0") << false << false;
}

void TestHexState::noSizeChangeAgainstAllowInsertMode()
{
    QFETCH(bool, toggled);
    QFETCH(QStringList, writes);
    QFETCH(bool, allow);
    QFETCH(bool, insertMode);

    THexEditor editor;
    HexEditorProbe probe(editor);
    QVERIFY(ShowEditor(editor));
    editor.activateWindow();
    editor.setFocus();
    // A test in a window without focus could not rely on the key press, so it stops here rather
    // than fail later with a misleading mode.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QVERIFY(editor.hasFocus());
    if (toggled)
        QTest::keyClick(&editor, Qt::Key_Insert);
    // The key flips the toggle even though no permission has been given yet. The two are kept
    // apart and only meet in InInsertMode.
    QCOMPARE(probe.InsertToggle(), toggled);
    QCoreApplication::processEvents();

    StateChangeLog log(editor);
    const TCaretStyle caretBefore = editor.CaretStyle();
    for (const QString &write : writes) {
        // Each entry is a letter for the setting and a digit for its value: "N0" calls
        // SetNoSizeChange(false).
        const bool value = write.at(1) == u'1';
        if (write.at(0) == u'A')
            editor.SetAllowInsertMode(value);
        else
            editor.SetNoSizeChange(value);
    }
    QCOMPARE(editor.AllowInsertMode(), allow);
    QCOMPARE(editor.InInsertMode(), insertMode);
    QCOMPARE(int(editor.CaretStyle()), int(caretBefore)); // neither writer touches the caret
    QCoreApplication::processEvents();
    // Writes that change nothing count too, such as the refused permission after "N1".
    QCOMPARE(log.calls, int(writes.size()));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestHexState)
#include "tst_hexstate.moc"
