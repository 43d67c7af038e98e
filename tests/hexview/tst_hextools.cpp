// SPDX-License-Identifier: MIT
// Copy, paste, select all, go to, find and the values at the cursor, as a user meets them on
// a shown view: keys, the context menu, the prompt bar, the clipboard's text and the bytes,
// cursor, selection and undo steps they leave.
#include "hexviewtesting.h"
#include "hexviewuser.h"

#include "hexview/hexprompt.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

using Cell = QPoint;

namespace {

const QByteArray Ip("\x45\x00\x00\x28\x1C\x46\x40\x00\x40\x06\xA1\xB2\xC0\xA8\x01\x07"
                    "Hello, world!\x00\x01\x02",
                    32);

// Opens the view's context menu where the user right-clicks and picks an entry, in a submenu
// when `submenu` names one.
bool PickFromMenu(HexViewUser &view, const QString &entry, const QString &submenu = QString())
{
    QWidget *vp = view.editor->viewport();
    const QPoint at = view.Centre(view.Cursor());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &event);
    auto *menu = view.editor->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    if (!menu || !menu->isVisible())
        return false;
    QMenu *from = menu;
    if (!submenu.isEmpty()) {
        from = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == submenu)
                from = action->menu();
        if (!from)
            return false;
    }
    bool picked = false;
    for (QAction *action : from->actions()) {
        if (action->text() == entry && action->isEnabled()) {
            action->trigger();
            picked = true;
        }
    }
    menu->close();
    QCoreApplication::processEvents();
    return picked;
}

} // namespace

class TestHexTools : public QObject
{
    Q_OBJECT

private slots:
    void copy_data();
    void copy();
    void paste_data();
    void paste();
    void selectAll();
    void goTo_data();
    void goTo();
    void find_data();
    void find();
    void escStopsALongSearch();
    void barTakesRowsFromTheViewWhileOpen();
    void valuesAtTheCursor_data();
    void valuesAtTheCursor();

private:
    OwnTempDir tempDir_;
};

// The 32 bytes of `Ip` (an IPv4 header, then "Hello, world!" and three control bytes), the
// cursor on `start`, bytes selected to `selectTo` (-1: none); then a key or a menu entry.
void TestHexTools::copy_data()
{
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QString>("how"); // "Ctrl+C", "Ctrl+Insert", or a menu entry
    QTest::addColumn<QString>("text");

    const Cell byte0(HexColumn(0), 0);
    const Cell char0(CharColumn(0), 1); // byte 16, 'H'
    QTest::newRow("digits: the cursor's byte") << Cell(HexColumn(3, 1), 0) << -1 << "Ctrl+C"
                                               << "28";
    QTest::newRow("digits: a selection in groups") << byte0 << 3 << "Ctrl+C"
                                                   << "4500 0028";
    QTest::newRow("digits: Ctrl+Insert") << byte0 << 3 << "Ctrl+Insert"
                                         << "4500 0028";
    QTest::newRow("digits: across rows") << Cell(HexColumn(12), 0) << 17 << "Ctrl+C"
                                         << "C0A8 0107\n4865";
    QTest::newRow("characters: text") << char0 << 20 << "Ctrl+C"
                                      << "Hello";
    QTest::newRow("characters: control bytes masked") << Cell(CharColumn(12), 1) << 31 << "Ctrl+C"
                                                      << "!...";
    QTest::newRow("menu: hex stream") << byte0 << 3 << "Secuencia hexadecimal"
                                      << "45000028";
    QTest::newRow("menu: C array") << byte0 << 3 << "Matriz C"
                                   << "{0x45, 0x00, 0x00, 0x28}";
    QTest::newRow("menu: Base64") << byte0 << 3 << "Base64"
                                  << "RQAAKA==";
    QTest::newRow("menu: text from the digits") << Cell(HexColumn(0), 1) << 20 << "Texto"
                                                << "Hello";
    QTest::newRow("menu: hex dump")
        << Cell(HexColumn(12), 0) << 17 << "Volcado hexadecimal"
        << QStringLiteral("0x00:") + QString(31, u' ') + QStringLiteral("C0A8 0107")
               + QString(14, u' ') + QString(QChar(0xC0)) + QString(QChar(0xA8))
               + QStringLiteral("..\n0x10: 4865") + QString(37, u' ') + QStringLiteral("He");
    QTest::newRow("menu: copy, the cursor's byte") << Cell(CharColumn(4), 1) << -1 << "Copiar"
                                                   << "o";
}

void TestHexTools::copy()
{
    QFETCH(Cell, start);
    QFETCH(int, selectTo);
    QFETCH(QString, how);
    QFETCH(QString, text);

    HexViewUser view;
    QVERIFY(view.Show(Ip));
    view.Place(start);
    if (selectTo >= 0)
        view.editor->SetSelEnd(selectTo);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    if (how == QStringLiteral("Ctrl+C"))
        view.Key(Qt::Key_C, Qt::ControlModifier);
    else if (how == QStringLiteral("Ctrl+Insert"))
        view.Key(Qt::Key_Insert, Qt::ControlModifier);
    else if (how == QStringLiteral("Copiar"))
        QVERIFY(PickFromMenu(view, how));
    else
        QVERIFY(PickFromMenu(view, how, QStringLiteral("Copiar como")));

    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // Copying changes nothing of the view: no bytes, no mode (Ctrl+Insert is no Insert key).
    QCOMPARE(view.Bytes(), Ip);
    QVERIFY(!view.editor->InInsertMode());
    QCOMPARE(view.Cursor(), start);
}

// Bytes 11 22 33 44 55 (or none), the cursor on `start`, bytes selected to `selectTo`; the
// clipboard holds `clipboard`; Ctrl+V (or Shift+Insert). The pasted bytes come out selected,
// the cursor on the first; one Ctrl+Z takes the paste back whole.
void TestHexTools::paste_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("noSizeChange");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("shiftInsert");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("first"); // the first pasted byte; -1: nothing changed
    QTest::addColumn<int>("count"); // the bytes pasted

    const QByteArray five("\x11\x22\x33\x44\x55", 5);
    const Cell hex1(HexColumn(1), 0);
    const Cell hex3(HexColumn(3), 0);
    const Cell char1(CharColumn(1), 0);
    auto row = [&](const char *name, bool insert, bool fixed, Cell start, int selectTo,
                   const char *clip, const QByteArray &expected, int first, int count) {
        QTest::newRow(name) << five << insert << fixed << start << selectTo << QString(clip)
                            << false << expected << first << count;
    };
    row("digits, overwrite: as many bytes as it has", false, false, hex1, -1, "AA BB",
        QByteArray("\x11\xAA\xBB\x44\x55", 5), 1, 2);
    row("digits, overwrite from a second digit", false, false, Cell(HexColumn(1, 1), 0), -1, "AABB",
        QByteArray("\x11\xAA\xBB\x44\x55", 5), 1, 2);
    row("digits, overwrite past the end grows the data", false, false, hex3, -1, "AA BB CC",
        QByteArray("\x11\x22\x33\xAA\xBB\xCC", 6), 3, 3);
    row("digits, overwrite under NoSizeChange stops at the end", false, true, hex3, -1, "AA BB CC",
        QByteArray("\x11\x22\x33\xAA\xBB", 5), 3, 2);
    row("digits, insert mode: in at the cursor", true, false, hex1, -1, "AA BB",
        QByteArray("\x11\xAA\xBB\x22\x33\x44\x55", 7), 1, 2);
    row("digits, over a selection", false, false, hex1, 2, "AA BB CC",
        QByteArray("\x11\xAA\xBB\xCC\x44\x55", 6), 1, 3);
    row("digits, over a selection in insert mode", true, false, hex1, 3, "AA",
        QByteArray("\x11\xAA\x44\x55", 4), 1, 1);
    row("digits, over a selection under NoSizeChange: cut to it", false, true, hex1, 2, "AA BB CC",
        QByteArray("\x11\xAA\xBB\x44\x55", 5), 1, 2);
    row("digits, 0x prefixes, commas and lines", false, false, hex1, -1, "0xAA,\n0xBB",
        QByteArray("\x11\xAA\xBB\x44\x55", 5), 1, 2);
    row("characters, overwrite", false, false, char1, -1, "xy", QByteArray("\x11xy\x44\x55", 5), 1,
        2);
    row("characters, insert mode", true, false, char1, -1, "xy",
        QByteArray("\x11xy\x22\x33\x44\x55", 7), 1, 2);
    row("digits: not hex, nothing changes", false, false, hex1, -1, "AA BG", five, -1, 0);
    row("digits: a lone digit, nothing changes", false, false, hex1, -1, "AAB", five, -1, 0);
    row("characters: a line break, nothing changes", false, false, char1, -1, "x\ny", five, -1, 0);
    row("insert mode under NoSizeChange is overwrite", true, true, hex1, -1, "AA",
        QByteArray("\x11\xAA\x33\x44\x55", 5), 1, 1);
    QTest::newRow("Shift+Insert pastes") << five << false << false << hex1 << -1 << "AA BB" << true
                                         << QByteArray("\x11\xAA\xBB\x44\x55", 5) << 1 << 2;
    QTest::newRow("no data: the bytes go in")
        << QByteArray() << false << false << Cell(HexColumn(0), 0) << -1 << "AA BB" << false
        << QByteArray("\xAA\xBB", 2) << 0 << 2;
    QTest::newRow("no data under NoSizeChange: refused")
        << QByteArray() << false << true << Cell(HexColumn(0), 0) << -1 << "AA BB" << false
        << QByteArray() << -1 << 0;
}

void TestHexTools::paste()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, insert);
    QFETCH(bool, noSizeChange);
    QFETCH(Cell, start);
    QFETCH(int, selectTo);
    QFETCH(QString, clipboard);
    QFETCH(bool, shiftInsert);
    QFETCH(QByteArray, expected);
    QFETCH(int, first);
    QFETCH(int, count);

    HexViewUser view;
    QVERIFY(view.Show(bytes));
    if (insert)
        view.EnterInsertMode();
    view.editor->SetNoSizeChange(noSizeChange);
    view.Place(start);
    if (selectTo >= 0)
        view.editor->SetSelEnd(selectTo);
    const int records = view.editor->UndoCount();
    const bool modified = view.editor->Modified();
    const QPoint cursor = view.Cursor();
    QGuiApplication::clipboard()->setText(clipboard);

    if (shiftInsert)
        view.Key(Qt::Key_Insert, Qt::ShiftModifier);
    else
        view.Key(Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(view.Bytes(), expected);
    QCOMPARE(view.editor->InInsertMode(), insert && !noSizeChange);
    if (first < 0) {
        QCOMPARE(view.editor->UndoCount(), records);
        QCOMPARE(view.Cursor(), cursor);
        return;
    }
    QCOMPARE(view.editor->UndoCount(), records + 1);
    QCOMPARE(view.probe.SelFirst(), first);
    QCOMPARE(view.probe.SelLast(), first + count - 1);
    QCOMPARE(view.editor->SelStart(), first);
    QCOMPARE(view.Cursor(), view.probe.PositionToCell(first, start.x() >= Char0));
    view.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.Bytes(), bytes);
    QCOMPARE(view.editor->UndoCount(), records);
    QCOMPARE(view.editor->Modified(), modified);
}

// Ctrl+A and the menu's entry select every byte, the cursor on the first, in its area; a
// copy then takes all of them.
void TestHexTools::selectAll()
{
    for (bool byMenu : {false, true}) {
        HexViewUser view;
        QVERIFY(view.Show(Ip));
        view.Place(Cell(CharColumn(5), 1));
        if (byMenu)
            QVERIFY(PickFromMenu(view, QStringLiteral("Seleccionar todo")));
        else
            view.Key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.editor->SelLength(), 32);
        QCOMPARE(view.probe.SelFirst(), 0);
        QCOMPARE(view.probe.SelLast(), 31);
        QCOMPARE(view.Cursor(), Cell(CharColumn(0), 0));
        view.Key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text().size(), 32);
    }
    HexViewUser empty;
    QVERIFY(empty.Show(QByteArray()));
    empty.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(empty.editor->SelLength(), 0);
}

// 2000 bytes, 8 rows in view, the cursor on `start`; Ctrl+G, the offset typed, Enter.
void TestHexTools::goTo_data()
{
    QTest::addColumn<Cell>("start");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("target"); // -1: refused, the prompt stays with the reason
    QTest::addColumn<QString>("message");

    const Cell byte10(HexColumn(10), 0);
    QTest::newRow("hex with 0x") << byte10 << "0x1C" << 28 << "";
    QTest::newRow("hex with h") << byte10 << "1Ch" << 28 << "";
    QTest::newRow("decimal") << byte10 << "28" << 28 << "";
    QTest::newRow("forward") << byte10 << "+16" << 26 << "";
    QTest::newRow("back") << byte10 << "-4" << 6 << "";
    QTest::newRow("in the character area") << Cell(CharColumn(10), 0) << "0x1C" << 28 << "";
    QTest::newRow("far down: the row comes into view") << byte10 << "0x700" << 0x700 << "";
    QTest::newRow("the last byte") << byte10 << "1999" << 1999 << "";
    QTest::newRow("past the end") << byte10 << "2000" << -1
                                  << QStringLiteral(
                                         "Más allá del final: el último desplazamiento es 0x7CF "
                                         "(1999)");
    QTest::newRow("not an offset")
        << byte10 << "12x" << -1
        << QStringLiteral("No es un desplazamiento: escriba 0x1C, 1Ch, 28, +16 o -4");
}

void TestHexTools::goTo()
{
    QFETCH(Cell, start);
    QFETCH(QString, offset);
    QFETCH(int, target);
    QFETCH(QString, message);

    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(2000), 8));
    view.Place(start);
    view.Key(Qt::Key_G, Qt::ControlModifier);
    THexPrompt *prompt = view.editor->Prompt();
    QVERIFY(prompt && prompt->isVisible());
    QTRY_VERIFY(prompt->Line()->hasFocus());
    QTest::keyClicks(prompt->Line(), offset);
    QTest::keyClick(prompt->Line(), Qt::Key_Return);

    if (target < 0) {
        QVERIFY(prompt->isVisible());
        QCOMPARE(prompt->Message(), message);
        QCOMPARE(view.Cursor(), start);
        QTest::keyClick(prompt->Line(), Qt::Key_Escape);
        QVERIFY(!prompt->isVisible());
        QTRY_VERIFY(view.editor->hasFocus());
        return;
    }
    QVERIFY(!prompt->isVisible());
    QTRY_VERIFY(view.editor->hasFocus());
    const bool chars = start.x() >= Char0;
    QCOMPARE(view.Cursor(), view.probe.PositionToCell(target, chars));
    const QRect cell = view.editor->CellRect(view.Cursor().x(), view.Cursor().y());
    QVERIFY(!cell.isEmpty());
    QVERIFY(view.editor->viewport()->rect().contains(cell));
}

// "GIF8" at bytes 100 and 1500 of 2000 (and at 0xFFFE of 0x20000, across the read window's
// edge); the cursor on `start`, Ctrl+F, the pattern typed (as text or not, any case or not),
// Enter, then `again` presses of F3 (or Shift+F3 when negative).
void TestHexTools::find_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("at");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<int>("again");
    QTest::addColumn<int>("match"); // -1: none
    QTest::addColumn<QString>("message");

    const QList<int> two{100, 1500};
    const Cell hex0(HexColumn(0), 0);
    const Cell chars0(CharColumn(0), 0);
    const QString fromStart = QStringLiteral("Se siguió desde el principio");
    const QString fromEnd = QStringLiteral("Se siguió desde el final");
    QTest::newRow("hex bytes") << 2000 << two << hex0 << "47 49 46 38" << false << false << 0 << 100
                               << "";
    QTest::newRow("F3: the next match")
        << 2000 << two << hex0 << "47494638" << false << false << 1 << 1500 << "";
    QTest::newRow("F3 past the last: wraps, saying so")
        << 2000 << two << hex0 << "47494638" << false << false << 2 << 100 << fromStart;
    QTest::newRow("Shift+F3: back, wrapping")
        << 2000 << two << hex0 << "47494638" << false << false << -1 << 1500 << fromEnd;
    QTest::newRow("Shift+F3 twice")
        << 2000 << two << hex0 << "47494638" << false << false << -2 << 100 << "";
    QTest::newRow("wildcards") << 2000 << two << hex0 << "47 ?? 46 ??" << false << false << 0 << 100
                               << "";
    QTest::newRow("text from the characters")
        << 2000 << two << chars0 << "GIF8" << true << false << 0 << 100 << "";
    QTest::newRow("text, case counts") << 2000 << two << chars0 << "gif8" << true << false << 0
                                       << -1 << QStringLiteral("No se encontró");
    QTest::newRow("text, any case")
        << 2000 << two << chars0 << "gif8" << true << true << 0 << 100 << "";
    QTest::newRow("from past the first")
        << 2000 << two << Cell(HexColumn(0), 7) << "47494638" << false << false << 0 << 1500 << "";
    QTest::newRow("across the read window's edge")
        << 0x20000 << QList<int>{0xFFFE} << hex0 << "47494638" << false << false << 0 << 0xFFFE
        << "";
    QTest::newRow("none") << 2000 << QList<int>{} << hex0 << "47494638" << false << false << 0 << -1
                          << QStringLiteral("No se encontró");
    QTest::newRow("no pattern") << 2000 << two << hex0 << "47 4" << false << false << 0 << -1
                                << QStringLiteral("Escriba bytes en hexadecimal, como 45 00 ?? 28");
}

void TestHexTools::find()
{
    QFETCH(int, size);
    QFETCH(QList<int>, at);
    QFETCH(Cell, start);
    QFETCH(QString, pattern);
    QFETCH(bool, asText);
    QFETCH(bool, ignoreCase);
    QFETCH(int, again);
    QFETCH(int, match);
    QFETCH(QString, message);

    HexViewUser view;
    QVERIFY(view.Show(Planted(size, at), 8));
    view.Place(start);
    QSignalSpy finished(view.editor, &THexEditor::searchFinished);
    view.Key(Qt::Key_F, Qt::ControlModifier);
    THexPrompt *prompt = view.editor->Prompt();
    QVERIFY(prompt && prompt->isVisible());
    QCOMPARE(prompt->AsText(), start.x() >= Char0); // the area chooses text or bytes
    prompt->SetAsText(asText);
    prompt->SetIgnoreCase(ignoreCase);
    QTRY_VERIFY(prompt->Line()->hasFocus());
    QTest::keyClicks(prompt->Line(), pattern);
    QTest::keyClick(prompt->Line(), Qt::Key_Return);
    const int searches = pattern == QStringLiteral("47 4") ? 0 : 1 + std::abs(again);
    for (int i = 0; i < std::abs(again); ++i) {
        QTRY_COMPARE(finished.count(), i + 1);
        QTest::keyClick(prompt->Line(), Qt::Key_F3, again < 0 ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QTRY_COMPARE(finished.count(), searches);
    QCOMPARE(prompt->Message(), message);
    if (match < 0) {
        QCOMPARE(view.Cursor(), start);
        QCOMPARE(view.editor->SelLength(), 0);
        return;
    }
    QCOMPARE(finished.last().at(0).toInt(), match);
    QCOMPARE(view.probe.SelFirst(), match);
    QCOMPARE(view.probe.SelLast(), match + 3);
    QCOMPARE(view.Cursor(), view.probe.PositionToCell(match, start.x() >= Char0));
    // In view, and not under the bar, which stays open.
    const QRect cell = view.editor->CellRect(view.Cursor().x(), view.Cursor().y());
    QVERIFY(view.editor->viewport()->rect().contains(cell));
    QVERIFY(view.editor->viewport()->mapTo(view.editor, cell.bottomLeft()).y()
            < prompt->geometry().top());
    // F3 in the view itself goes on from there too.
    if (at.size() == 2 && match == 100) {
        view.editor->setFocus();
        view.Key(Qt::Key_F3);
        QTRY_COMPARE(finished.count(), searches + 1);
        QCOMPARE(view.probe.SelFirst(), 1500);
    }
}

// A search through 32 MiB with no match runs in steps between events; Esc stops it, with
// the cursor and selection left as they were.
void TestHexTools::escStopsALongSearch()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(64)));
    view.probe.AppendRaw(QByteArray(32 * MiB, '\x01'));
    view.Place(Cell(HexColumn(2), 0));
    QSignalSpy finished(view.editor, &THexEditor::searchFinished);
    view.Key(Qt::Key_F, Qt::ControlModifier);
    THexPrompt *prompt = view.editor->Prompt();
    QTRY_VERIFY(prompt->Line()->hasFocus());
    QTest::keyClicks(prompt->Line(), QStringLiteral("DE AD BE EF"));
    QTest::keyClick(prompt->Line(), Qt::Key_Return);
    QVERIFY(view.editor->Searching()); // the first step took 8 MiB, the rest waits for events
    QTest::keyClick(prompt->Line(), Qt::Key_Escape);
    QVERIFY(!view.editor->Searching());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), -1);
    QCOMPARE(prompt->Message(), QStringLiteral("Búsqueda detenida"));
    QVERIFY(prompt->isVisible()); // the first Esc stops, the next closes
    QCOMPARE(view.Cursor(), Cell(HexColumn(2), 0));
    QCOMPARE(view.editor->SelLength(), 0);
    Settle();
    QCOMPARE(finished.count(), 1);
    QTest::keyClick(prompt->Line(), Qt::Key_Escape);
    QVERIFY(!prompt->isVisible());
}

// While the bar is open the rows end above it: none lies under it, the cursor on the last row
// in view is scrolled up into sight, and paging moves by the rows left. Closed, the view has
// its rows back.
void TestHexTools::barTakesRowsFromTheViewWhileOpen()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(2000), 8));
    QWidget *rows = view.editor->viewport();
    const int fullHeight = rows->height();
    const int fullRows = view.editor->VisibleRowCount();
    view.Place(Cell(HexColumn(3), fullRows - 1)); // the last row in view
    QCOMPARE(view.editor->TopRow(), 0);

    view.Key(Qt::Key_F, Qt::ControlModifier);
    THexPrompt *prompt = view.editor->Prompt();
    QVERIFY(prompt->isVisible());
    QCOMPARE(rows->geometry().bottom() + 1, prompt->geometry().top());
    QCOMPARE(prompt->geometry().width(), rows->width());
    QVERIFY(rows->height() < fullHeight);
    const int openRows = view.editor->VisibleRowCount();
    QVERIFY(openRows < fullRows);
    // The cursor kept its byte and scrolled into the rows left, and the painted rows end above
    // the bar: the view's last pixel row shows the view's own background, not the bar.
    QCOMPARE(view.Cursor(), Cell(HexColumn(3), fullRows - 1));
    const QRect cell = view.editor->CellRect(view.Cursor().x(), view.Cursor().y());
    QVERIFY(rows->rect().contains(cell));
    QCOMPARE(view.editor->TopRow(), fullRows - openRows);
    const QImage bar = prompt->grab().toImage();
    const QImage shown = view.editor->grab().toImage();
    const QPoint barTop = prompt->geometry().topLeft() + QPoint(prompt->width() / 2, 1);
    QCOMPARE(shown.pixelColor(barTop), bar.pixelColor(prompt->width() / 2, 1));

    // Page Down in the view moves by the rows left, less the one kept.
    view.editor->setFocus();
    const int before = view.Cursor().y();
    view.Key(Qt::Key_PageDown);
    QCOMPARE(view.Cursor().y(), before + openRows - 1);
    QVERIFY(rows->rect().contains(view.editor->CellRect(view.Cursor().x(), view.Cursor().y())));

    // Esc in the bar closes it and gives the rows back.
    QTest::keyClick(prompt->Line(), Qt::Key_Escape);
    QVERIFY(!prompt->isVisible());
    QCOMPARE(rows->height(), fullHeight);
    QCOMPARE(view.editor->VisibleRowCount(), fullRows);
}

// 60 bytes; the cursor moved to `position` by keys: the line of values and the signal that
// tells a host to read it.
void TestHexTools::valuesAtTheCursor_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    QTest::newRow("four bytes and more")
        << 12
        << QStringLiteral("Desplazamiento 0x0C: 192.168.1.7 · u16 BE 49320 · u32 BE 3232235783");
    QTest::newRow("three bytes left")
        << 57 << QStringLiteral("Desplazamiento 0x39: u8 57 · u16 BE 14650");
    QTest::newRow("two bytes left")
        << 58 << QStringLiteral("Desplazamiento 0x3A: u8 58 · u16 BE 14907");
    QTest::newRow("the last byte") << 59 << QStringLiteral("Desplazamiento 0x3B: u8 59");
}

void TestHexTools::valuesAtTheCursor()
{
    QFETCH(int, position);
    QFETCH(QString, text);

    QByteArray bytes = CountingBytes(60);
    bytes.replace(12, 4, QByteArray("\xC0\xA8\x01\x07", 4));
    HexViewUser view;
    QVERIFY(view.Show(bytes));
    Settle();
    QSignalSpy moved(view.editor, &THexEditor::cursorMoved);
    view.Key(Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(view.editor->Prompt()->Line(), QString::number(position));
    QTest::keyClick(view.editor->Prompt()->Line(), Qt::Key_Return);
    Settle();
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), position);
    QCOMPARE(view.editor->CursorValuesText(), text);
    const TCursorValues values = view.editor->CursorValues();
    QCOMPARE(values.Position, position);
    QCOMPARE(values.Available, std::min(4, 60 - position));
}

QTEST_MAIN(TestHexTools)
#include "tst_hextools.moc"
