// SPDX-License-Identifier: MIT
// The platform layer: key mapping, key state, colours, posted messages, message boxes,
// the grid base class and the caret.
#include "platform/colorref.h"
#include "platform/customgrid.h"
#include "platform/exception.h"
#include "platform/keyboard.h"
#include "platform/messagebox.h"
#include "platform/windowmessage.h"
#include "testgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <set>

// Most of the grid tests show a real window and wait until it is exposed, because sizes and
// painting count only from then on. The message hook outlives a single test, so a test that sets
// one also puts the previous one back.
class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void virtualKeys_data();
    void virtualKeys();
    void charCodes_data();
    void charCodes();
    void keyStateFollowsSynthesisedEvents();
    void systemColoursResolveWhenDrawing();
    void postedMessagesArriveInOrder();
    void messageHookInterceptsMessages();
    void gridDrawsOnlyVisibleCellsOfTheRegion();
    void gridMovesAskSelectCellAndScrollIntoView();
    void gridCellRectIsZeroOutOfView();
    void gridScrollsByRowsForHugeRowCounts();
    void gridKeyboardAndTab();
    void gridMouseClickDragAndDoubleClick();
    void gridCreateWndOnceWhenShown();
    void caretIsDrawnByExclusiveOr();
    void failuresInHandlersShowTheirMessage();
};

// A scan code of 0 stands for none given, and the result then comes from the Qt key alone. Letters
// and digits expect their upper-case character code, the other keys a VK_ constant, and a key
// without a mapping 0.
void TestPlatform::virtualKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("expected");
    QTest::newRow("digit") << int(Qt::Key_3) << int(Qt::ControlModifier) << 0u << int('3');
    // X11 reports Shift+3 on a US layout as '#'; the key is still the 3 key (scan code 12).
    QTest::newRow("shifted digit by scan code")
        << int(Qt::Key_NumberSign) << int(Qt::ShiftModifier | Qt::ControlModifier) << 12u
        << int('3');
    // Shift+0 arrives as ')', so the digit can only come from scan code 19.
    QTest::newRow("zero key") << int(Qt::Key_ParenRight) << int(Qt::ShiftModifier) << 19u
                              << int('0');
    QTest::newRow("letter") << int(Qt::Key_T) << int(Qt::ControlModifier) << 0u << int('T');
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << 0u << int(VK_NEXT);
    // Qt reports Shift+Tab as a key of its own; it must come back as the plain Tab key, with Shift
    // left to the modifiers.
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0u << int(VK_TAB);
    QTest::newRow("insert") << int(Qt::Key_Insert) << 0 << 0u << int(VK_INSERT);
    QTest::newRow("alt") << int(Qt::Key_Alt) << 0 << 0u << int(VK_MENU);
    QTest::newRow("altgr is no alt") << int(Qt::Key_AltGr) << 0 << 0u << 0;
}

void TestPlatform::virtualKeys()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(quint32, scanCode);
    QFETCH(int, expected);
    // This constructor takes the native scan code, which the one with only a text lacks; the
    // native virtual key and native modifiers stay 0.
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), scanCode, 0, 0);
    QCOMPARE(VirtualKeyOf(&event), expected);
}

// The expected code is a Windows-1252 byte or a control code, and -1 means that the key types no
// character.
void TestPlatform::charCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << int('a');
    // Backspace comes with an empty text here, so its code 8 has to be found from the key.
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "" << 8;
    QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
    QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << "\t" << 9;
    // The text is a plain "c", so the control code is found from the key and modifier: C is the
    // third letter, which gives 3.
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << "c" << 3;
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << 0 << QString(QChar(0xE9)) << 0xE9;
    // Windows-1252 differs from Unicode here: U+20AC is byte 0x80, while U+00E9 above keeps its
    // value.
    QTest::newRow("euro sign") << int(Qt::Key_unknown) << 0 << QString(QChar(0x20AC)) << 0x80;
    QTest::newRow("no cp1252 byte") << int(Qt::Key_unknown) << 0 << QString(QChar(0x3042)) << -1;
    // Delete carries a text, 0x7F, but still counts as no character, as does a letter held with
    // Alt.
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "\x7f" << -1;
    QTest::newRow("alt+x") << int(Qt::Key_X) << int(Qt::AltModifier) << "x" << -1;
    QTest::newRow("arrow") << int(Qt::Key_Left) << 0 << "" << -1;
}

void TestPlatform::charCodes()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), text);
    QCOMPARE(CharCodeOf(&event), expected);
}

void TestPlatform::keyStateFollowsSynthesisedEvents()
{
    TestGrid grid;
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTest::keyPress(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(IsKeyDown(VK_SHIFT));
    // The release reports no modifiers, and from then on Shift must read as up.
    QTest::keyRelease(&grid, Qt::Key_Right, Qt::NoModifier);
    QVERIFY(!IsKeyDown(VK_SHIFT));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(IsKeyDown(VK_LBUTTON));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!IsKeyDown(VK_LBUTTON));
}

// clWindow names a palette role and is looked up on each call, so the same constant gives the new
// colour once the palette has changed. Colours such as clNavy don't depend on the palette.
void TestPlatform::systemColoursResolveWhenDrawing()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    QCOMPARE(ColorToRGB(clWindow, palette), QColor(1, 2, 3));
    palette.setColor(QPalette::Base, QColor(4, 5, 6));
    QCOMPARE(ColorToRGB(clWindow, palette), QColor(4, 5, 6));
    QCOMPARE(ColorToRGB(clNavy, palette), QColor(0, 0, 0x80));
    // Red is the lowest byte and blue the third: 0x00A8FFFF splits into red 0xFF, green 0xFF and
    // blue 0xA8. The next check packs the same colour back.
    QCOMPARE(ColorToRGB(0x00A8FFFF, palette), QColor(255, 255, 0xA8));
    QCOMPARE(ColorFromQColor(QColor(255, 255, 0xA8)), TColor(0x00A8FFFF));
}

void TestPlatform::postedMessagesArriveInOrder()
{
    TestGrid grid;
    // The higher message number is posted first, so arrival in order of posting can't be mistaken
    // for arrival in order of number.
    PostMessage(&grid, WM_USER + 2, 7, 7);
    PostMessage(&grid, WM_USER, 42, 0x00050001);
    // Posting only queues; nothing reaches the grid until its events are sent. It needs no visible
    // window for that.
    QVERIFY(grid.messages.empty());
    QCoreApplication::sendPostedEvents(&grid);
    QCOMPARE(grid.messages.size(), std::size_t(2));
    QCOMPARE(std::get<0>(grid.messages[0]), WM_USER + 2);
    QCOMPARE(std::get<1>(grid.messages[1]), quintptr(42));
    // 0x00050001 carries two 16-bit numbers, 1 in the low half and 5 in the high half.
    QCOMPARE(LoWord(std::get<2>(grid.messages[1])), 1);
    QCOMPARE(HiWord(std::get<2>(grid.messages[1])), 5);
}

void TestPlatform::messageHookInterceptsMessages()
{
    QStringList shown;
    const MessageHook previous = SetMessageHook([&](const QString &t) { shown << t; });
    ShowMessage(QStringLiteral("Debe introducir una dirección IP."));
    // The hook writes to a local list, so it must be gone before this function returns. Restoring
    // it ahead of QCOMPARE matters because a failed comparison returns at once.
    SetMessageHook(previous);
    QCOMPARE(shown, QStringList{QStringLiteral("Debe introducir una dirección IP.")});
}

void TestPlatform::gridDrawsOnlyVisibleCellsOfTheRegion()
{
    TestGrid grid(10, 100, 2, 0, 20, 10);
    grid.resize(150, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int width = grid.viewport()->width();
    const int height = grid.viewport()->height();
    grid.drawn.clear();
    grid.viewport()->repaint(QRect(0, 0, width, height));
    // Rounded up, since a cell cut by the edge is painted too: 148 px would give (148 + 19) / 20 =
    // 8 columns, the last one 8 px wide.
    const int visibleCols = (width + 19) / 20;
    const int visibleRows = (height + 9) / 10;
    // The set holds a cell once however often it is painted, so this counts different cells.
    // Nothing is scrolled, so column and row numbers are also positions on screen, which the loop
    // below relies on.
    QCOMPARE(int(grid.drawn.size()), visibleCols * visibleRows);
    for (const auto &[c, r] : grid.drawn)
        QVERIFY(c < visibleCols && r < visibleRows);

    // A region of one cell paints that cell alone.
    grid.drawn.clear();
    // repaint() paints before it returns, so no events need processing before the check.
    grid.viewport()->repaint(grid.CellRect(3, 2));
    QCOMPARE(grid.drawn, (std::set<std::pair<int, int>>{{3, 2}}));
}

void TestPlatform::gridMovesAskSelectCellAndScrollIntoView()
{
    TestGrid grid(10, 100, 2, 0, 20, 10);
    grid.resize(150, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.MoveColRow(2, 0, true, true);
    QCOMPARE(grid.Col(), 2);

    // The refused cell lies far below the view, so a scroll made before SelectCell was asked would
    // show in TopRow.
    grid.refused.insert({4, 50});
    grid.selectCalls.clear();
    grid.MoveColRow(4, 50, true, true);
    // Asked once, and not again after the refusal.
    QCOMPARE(grid.selectCalls.size(), std::size_t(1));
    QCOMPARE(grid.Row(), 0); // refused: nothing moved
    QCOMPARE(grid.TopRow(), 0);

    grid.MoveColRow(5, 50, true, true);
    QCOMPARE(grid.Row(), 50);
    // VisibleRowCount() counts whole rows, so row 50 must be completely on screen and not cut at
    // the bottom.
    QVERIFY(grid.TopRow() <= 50 && 50 < grid.TopRow() + grid.VisibleRowCount());
    QVERIFY(!grid.CellRect(5, 50).isEmpty());
    grid.MoveColRow(2, 50, true, false); // no show: a visible cell stays put
    QCOMPARE(grid.Col(), 2);
}

void TestPlatform::gridCellRectIsZeroOutOfView()
{
    TestGrid grid(10, 100, 2, 0, 20, 10);
    grid.resize(150, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.CellRect(2, 0), QRect(40, 0, 20, 10));
    QCOMPARE(grid.CellRect(2, 99), QRect(0, 0, 0, 0));
    grid.SetTopRow(10);
    QCOMPARE(grid.CellRect(2, 9), QRect(0, 0, 0, 0));
    QCOMPARE(grid.CellRect(2, 10), QRect(40, 0, 20, 10));
    // Fixed columns stay while the others scroll.
    grid.SetLeftCol(4);
    QCOMPARE(grid.CellRect(1, 10), QRect(20, 0, 20, 10));
    QCOMPARE(grid.CellRect(3, 10), QRect(0, 0, 0, 0));
    QCOMPARE(grid.CellRect(4, 10), QRect(40, 0, 20, 10));
    // Columns 2 and 3 have scrolled away and add nothing, so the box starts with column 4 at x =
    // 40 and takes in 4 and 5, each 20 px wide, over two rows of 10.
    QCOMPARE(grid.BoxRect(2, 10, 5, 11), QRect(40, 0, 40, 20));
}

// The height in pixels, 200,000,000 × 17, is more than a 32-bit int holds (2,147,483,647), so the
// bar has to count rows.
void TestPlatform::gridScrollsByRowsForHugeRowCounts()
{
    TestGrid grid(10, 200'000'000, 2, 0, 20, 17); // 3.4 billion pixels of rows
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QScrollBar *bar = grid.verticalScrollBar();
    // At this position the last row is the last whole one on screen; there are no fixed rows to
    // add.
    QCOMPARE(bar->maximum(), 200'000'000 - grid.VisibleRowCount());
    // The count starts again here, so showing the window has no part in it.
    grid.scrolled = 0;
    // Setting the bar's value stands for the user's scrolling and must call Scrolled() once,
    // unlike the MoveColRow() below.
    bar->setValue(bar->maximum());
    QCOMPARE(grid.TopRow(), bar->maximum());
    QCOMPARE(grid.scrolled, 1);
    QVERIFY(!grid.CellRect(2, 199'999'999).isEmpty());
    grid.MoveColRow(3, 123'456'789, true, true);
    QCOMPARE(grid.Row(), 123'456'789);
    QCOMPARE(grid.scrolled, 1); // programmatic scrolls are not user scrolls
    QVERIFY(!grid.CellRect(3, 123'456'789).isEmpty());
}

void TestPlatform::gridKeyboardAndTab()
{
    TestGrid grid(6, 5, 2, 0, 20, 10);
    grid.resize(200, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.MoveColRow(2, 0, true, true);
    QTest::keyClick(&grid, Qt::Key_Left);
    QCOMPARE(grid.Col(), 2); // never into the fixed columns
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(grid.Row(), 1);
    // Columns 2 to 5 scroll. From (3, 1) the Tabs go to 4, then 5, then past the last column to
    // the first scrolling one in row 2.
    QTest::keyClick(&grid, Qt::Key_Tab);
    QTest::keyClick(&grid, Qt::Key_Tab);
    QTest::keyClick(&grid, Qt::Key_Tab); // wraps onto the next row
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.Row(), 2);
    QVERIFY(grid.hasFocus()); // Tab stays with the grid
    // The way back crosses the same edge: from the first scrolling column to the last column, 5,
    // of the row above.
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(grid.Col(), 5);
    QCOMPARE(grid.Row(), 1);
    // Only the two keys below are to be recorded, a letter with its text and a Backspace.
    grid.chars.clear();
    QTest::keyClick(&grid, Qt::Key_B);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QCOMPARE(grid.chars, (std::vector<int>{'b', 8}));
}

void TestPlatform::gridMouseClickDragAndDoubleClick()
{
    TestGrid grid(10, 50, 2, 0, 20, 10);
    grid.resize(250, 120);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.MoveColRow(2, 0, true, true);
    QWidget *vp = grid.viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(5, 25)); // fixed column
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.Row(), 0);
    // With nothing scrolled, x = 65 lies in column 3 (60 to 79) and y = 25 in row 2 (20 to 29).
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(65, 25));
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(grid.Row(), 2);
    QTest::mouseMove(vp, QPoint(105, 45));
    // The event names the left button as held and none as changed, which is what makes a move a
    // drag. (105, 45) lies in column 5 and row 4.
    QMouseEvent move(QEvent::MouseMove, QPointF(105, 45), vp->mapToGlobal(QPointF(105, 45)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QCOMPARE(grid.Col(), 5);
    QCOMPARE(grid.Row(), 4);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(105, 45));
    // A double click raises OnDblClick and moves nothing.
    int doubleClicks = 0;
    grid.OnDblClick = [&](QObject *sender) {
        // Adds 1 only when the grid itself is the sender, so the check below covers the sender as
        // well as the number.
        doubleClicks += sender == &grid;
    };
    // The press and drag above have asked SelectCell; cleared, the list shows the double click
    // alone. It falls on column 7 and row 6, away from the current cell, so a move would be
    // noticed.
    grid.selectCalls.clear();
    QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(145, 65));
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(grid.Col(), 5);
    QVERIFY(grid.selectCalls.empty());
}

void TestPlatform::gridCreateWndOnceWhenShown()
{
    QWidget host;
    // The host owns the grid and deletes it, so there is no delete here.
    auto *grid = new TestGrid;
    grid->setParent(&host);
    QCOMPARE(grid->created, 0);
    // Having a parent isn't enough: the handle counts as existing only once the host has been
    // shown.
    QVERIFY(!WindowHandleExists(grid));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(WindowHandleExists(grid));
    QCOMPARE(grid->created, 1);
    // Hiding and showing again keeps the handle, so CreateWnd() must not run a second time.
    host.hide();
    host.show();
    QCoreApplication::processEvents();
    QCOMPARE(grid->created, 1);
}

void TestPlatform::caretIsDrawnByExclusiveOr()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0); // no blinking while we look
    TestGrid grid(6, 5, 2, 0, 20, 10);
    grid.resize(200, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QImage shape(8, 10, QImage::Format_RGB32);
    // Black is all zero bits and changes nothing under exclusive or, so only the two columns of
    // pixels set below become visible.
    shape.fill(Qt::black);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 2; ++x)
            shape.setPixel(x, y, qRgb(0xFF, 0xFF, 0x7F)); // inverted navy
    grid.Caret().Create(shape);
    grid.Caret().SetPos(QPoint(40, 10));
    grid.Caret().Show();
    // grab() has the viewport paint itself into an image, so the caret must be part of that
    // painting.
    QImage image = grid.viewport()->grab().toImage();
    QCOMPARE(QColor(image.pixel(40, 10)), QColor(0, 0, 0x80)); // navy over white
    // x = 45 is 5 px into the 8 px shape, beyond its two coloured columns.
    QCOMPARE(QColor(image.pixel(45, 10)), QColor(Qt::white));  // black part leaves it
    grid.Caret().Hide();
    image = grid.viewport()->grab().toImage();
    QCOMPARE(QColor(image.pixel(40, 10)), QColor(Qt::white));
    grid.Caret().Destroy();
    QVERIFY(!grid.Caret().Exists());
}

// A failure raised by a key or mouse handler ends that event with its message; the grid
// goes on working.
void TestPlatform::failuresInHandlersShowTheirMessage()
{
    QStringList shown;
    const MessageHook previous = SetMessageHook([&](const QString &t) { shown << t; });
    TestGrid grid(6, 5, 2, 0, 20, 10);
    // From here the grid throws on a typed "!" and on a right click; without the flag it takes
    // both quietly.
    grid.failOnRequest = true;
    grid.resize(200, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    // KeyPress() throws before it records the character, which is why "!" is absent from chars at
    // the end.
    QTest::keyClick(&grid, Qt::Key_Exclam, Qt::ShiftModifier);
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 5));
    // Typed after both failures, to show that keys still reach the handler.
    QTest::keyClick(&grid, Qt::Key_B);
    SetMessageHook(previous);
    QCOMPARE(shown, (QStringList{QStringLiteral("Invalid SelStart"),
                                 QStringLiteral("SetMarker : Invalid marker index")}));
    QCOMPARE(grid.chars, std::vector<int>{'b'});
}

// Creates the QApplication that the widgets, the palette and posted events here need.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
