// SPDX-License-Identifier: MIT
// The main window as a user meets it: layout, captions, start-up state, the link, the list.
#include "capture/localaddresses.h"
#include "datagrambuilder.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "platform/shell.h"
#include "version.h"
#include "window/mainwindow.h"
#include "windowcontrol.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTest>

namespace {

// Where a control stands in the window's client area: below the menu bar, which stands above
// the classic layout as a menu stands outside a window's client area.
int MenuBarHeight(const QWidget *window)
{
    // Asked from the live window on each call, since the bar's height depends on font and style
    // and so differs between machines.
    return WindowControl<QMenuBar>(window, "MainMenu1")->height();
}

// Raising the mapped point by the menu bar's height puts y 0 at the bar's lower edge. With a bar
// of 22 pixels, a panel at y 22 in the window reads as y 0, and the bar itself reads as y -22.
QRect GeometryInWindow(const QWidget *widget)
{
    const QWidget *window = widget->window();
    return QRect(widget->mapTo(window, QPoint(0, -MenuBarHeight(window))), widget->size());
}

// Calls the test on each pixel, so it suits small grabs. An image without pixels counts 0. A grab
// on a scaled screen holds more pixels than the widget's logical size, which is why callers
// compare with a low threshold or with zero, not an exact count.
int CountPixels(const QImage &image, const std::function<bool(QColor)> &test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The limits are strict on purpose: pure blue (0, 0, 255) passes, while a pale smoothed edge such
// as (128, 128, 255) fails on red. What is counted is the solid core of the glyphs.
bool IsBlue(QColor color)
{
    return color.blue() > 200 && color.red() < 90 && color.green() < 90;
}

} // namespace

// Drives a real, shown window through its controls' object names and checks what a user would see.
// Qt Test runs initTestCase() once, then init() and cleanup() around each test, and each data row,
// so every test starts with a new window and empty records. Two channels lead out of the window
// and are caught here: message texts go through the hook into messages, and opened addresses go
// through openUrl() into openedUrls. Expected positions count from below the menu bar.
class TestMainWindow : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by its name in a string, so it has to stay a slot with this
    // exact name and a QUrl argument. Being public keeps it out of the private slots that Qt Test
    // runs as tests.
    void openUrl(const QUrl &url) { openedUrls << url; }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowFrame();
    void controlGeometry_data();
    void controlGeometry();
    void captions();
    void listColumns();
    void fonts();
    void linkIsBlueAndOpensTheAddress();
    void startUpState();
    void startWithEmptyChooserAsksForAnAddress();
    void splitterTradesHeight();
    void resizingKeepsPanelAndLinkHeights();
    void rowsShowAndClearListRemovesThem();

private:
    template<typename T> T *Control(const char *name)
    {
        // Looks in the current test's window, so the pointer it returns must not be kept past
        // cleanup(), which destroys that window.
        return WindowControl<T>(window.get(), name);
    }

    // Built anew in init() and released in cleanup(); null between tests.
    std::unique_ptr<TformMenuPrincipal> window;
    // Texts the message hook received during the current test, in order.
    QStringList messages;
    QList<QUrl> openedUrls;
};

void TestMainWindow::initTestCase()
{
    // Done before init() builds the first window. fonts() relies on it: a widget keeps asking for
    // the classic family while Qt draws with the substitute.
    RegisterFontSubstitutes();
}

void TestMainWindow::init()
{
    messages.clear();
    openedUrls.clear();
    // Set before the window exists, so that a message raised while it is being built is recorded
    // too. The hook captures this object, so cleanup() has to take it away again.
    SetMessageHook([this](const QString &text) { messages << text; });
    window = std::make_unique<TformMenuPrincipal>();
    window->show();
    // Layout, grabs and mouse events need a window that is really on screen; without the wait,
    // geometry could be read before it has settled.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestMainWindow::cleanup()
{
    // The window goes first, while the hook is still in place, so a message raised during its
    // destruction still lands in messages.
    window.reset();
    SetMessageHook({});
}

void TestMainWindow::windowFrame()
{
    QCOMPARE(window->objectName(), QStringLiteral("formMenuPrincipal"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Vantrel Quilvane"));
    // The classic layout's 661 × 391, with the menu bar above it and the bar of files and
    // filters and the status line below it.
    const int below
        = Control<QWidget>("Panel2")->height() + Control<QWidget>("StatusBar1")->height();
    // The bar's height is measured, not fixed, so the expected rectangles hold with whatever font
    // the bar is drawn in.
    const int menu = MenuBarHeight(window.get());
    // With a bar of height 0 the shifted and the plain window coordinates would coincide, and the
    // checks below would no longer prove the offset.
    QVERIFY(menu > 0);
    QCOMPARE(GeometryInWindow(Control<QMenuBar>("MainMenu1")), QRect(0, -menu, 661, menu));
    // Panel2 is 30 high and StatusBar1 34, so the total is the menu's height + 391 + 64. The
    // status line's top at 421 is 391 + 30.
    QCOMPARE(window->size(), QSize(661, menu + 391 + below));
    QCOMPARE(GeometryInWindow(Control<QWidget>("Panel2")), QRect(0, 391, 661, 30));
    QCOMPARE(GeometryInWindow(Control<QWidget>("StatusBar1")), QRect(0, 421, 661, 34));
    // Centred as a whole, frame included, to within the rounding of odd sizes.
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    // QRect's centre is rounded to whole pixels, for the frame as for the screen, so an exact
    // match can't be asked for.
    const QPoint offset = window->frameGeometry().center() - screenCentre;
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
             qPrintable(QStringLiteral("the window's centre is %1,%2 off the screen's")
                            .arg(offset.x())
                            .arg(offset.y())));
}

// Positions are relative to the window, not to the parent, so the buttons' include Panel1's place.
// From top to bottom the areas join without gaps: 32 + 225 = 257, 5 for the splitter bar gives
// 262, 262 + 116 = 378, and 378 + 13 = 391.
void TestMainWindow::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 661, 32);
    QTest::newRow("Button1") << "Button1" << QRect(2, 3, 90, 25);
    QTest::newRow("Button2") << "Button2" << QRect(94, 3, 75, 25);
    QTest::newRow("Button3") << "Button3" << QRect(173, 3, 75, 25);
    QTest::newRow("Label1") << "Label1" << QRect(253, 6, 42, 16);
    QTest::newRow("ComboBox1") << "ComboBox1" << QRect(299, 5, 121, 21);
    QTest::newRow("ListView1") << "ListView1" << QRect(0, 32, 661, 225);
    QTest::newRow("HexEditor1") << "HexEditor1" << QRect(0, 262, 661, 116);
    QTest::newRow("LWEB") << "LWEB" << QRect(0, 378, 661, 13);
}

void TestMainWindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // Searched as a plain QWidget, because the rows name controls of different types.
    const auto *control = window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(GeometryInWindow(control), geometry);
}

void TestMainWindow::captions()
{
    QCOMPARE(Control<QPushButton>("Button1")->text(), QStringLiteral("Iniciar escaneo"));
    QCOMPARE(Control<QPushButton>("Button2")->text(), QStringLiteral("Detener"));
    QCOMPARE(Control<QPushButton>("Button3")->text(), QStringLiteral("Limpiar lista"));
    QCOMPARE(Control<QLabel>("Label1")->text(), QStringLiteral("Interfaz"));
    QCOMPARE(Control<QLabel>("LWEB")->text(), QStringLiteral(VQ_WEB_ADDRESS));
    // startWithEmptyChooserAsksForAnAddress() types into the chooser's line edit, which a combo
    // box has only while it is editable.
    QVERIFY(Control<QComboBox>("ComboBox1")->isEditable());
    // The splitter bar between the list and the hex view.
    const auto *splitter = Control<QSplitter>("Splitter1");
    // A QSplitter's handle 0 is hidden; handle 1 is the bar between its first and second widgets.
    // Its top, 257, is the list's 32 + 225.
    QCOMPARE(GeometryInWindow(splitter->handle(1)), QRect(0, 257, 661, 5));
    QCOMPARE(splitter->handle(1)->cursor().shape(), Qt::SplitVCursor);
}

void TestMainWindow::listColumns()
{
    auto *list = Control<QTableView>("ListView1");
    const QStringList captions{"Hora",           "IP Origen", "IP Destino",
                               "Protocolo",      "Tamaño",    "Puerto origen",
                               "Puerto destino", "Info",      "Proceso"};
    const QList<int> widths{90, 100, 100, 90, 60, 90, 100, 250, 150};
    // The seven classic columns in their places, "Info" and "Proceso" after them.
    QCOMPARE(list->model()->columnCount(), 9);
    const int last = 8;
    int others = 0;
    // The last column is left out here because its width depends on the viewport, while these
    // eight have fixed ones.
    for (int column = 0; column < last; ++column) {
        QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
        QCOMPARE(list->horizontalHeader()->sectionSize(column), widths[column]);
        others += widths[column];
    }
    // The last column takes the rest of the list's width, never less than its own.
    QCOMPARE(list->model()->headerData(last, Qt::Horizontal).toString(), captions[last]);
    // The first eight widths add up to 880, more than the 661 of the starting window, so here the
    // last column keeps its own 150. The other branch needs a viewport wider than 1030.
    QCOMPARE(list->horizontalHeader()->sectionSize(last),
             std::max(widths[last], list->viewport()->width() - others));
    // A report: no row numbers beside the rows and no grid between the cells.
    QVERIFY(!list->verticalHeader()->isVisible());
    QVERIFY(!list->showGrid());
    // A click on a header must not reorder the rows.
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestMainWindow::fonts()
{
    // A failed QCOMPARE returns from the lambda, not from the test, so the widgets after it are
    // still checked and one run reports every wrong font.
    const auto check = [](const QWidget *widget, const QString &family, int pixels) {
        QCOMPARE(widget->font().family(), family);
        // QFont gives -1 here when its size was set in points, so this also proves that the size
        // is set in pixels and does not follow the screen's resolution.
        QCOMPARE(widget->font().pixelSize(), pixels);
        // Resolved to the metric-compatible face where the classic one is missing.
        QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
    };
    check(window.get(), QStringLiteral("MS Sans Serif"), 11);
    check(Control<QPushButton>("Button1"), QStringLiteral("MS Sans Serif"), 11);
    check(Control<QLabel>("Label1"), QStringLiteral("MS Sans Serif"), 13);
    check(Control<QTableView>("ListView1"), QStringLiteral("Arial"), 11);
    check(Control<QLabel>("LWEB"), QStringLiteral("MS Sans Serif"), 11);
}

void TestMainWindow::linkIsBlueAndOpensTheAddress()
{
    auto *link = Control<QLabel>("LWEB");
    // Grabbed from the drawn label, so it checks the colour on screen whatever way it was set. The
    // low limit leaves room for differences in smoothing.
    QVERIFY(CountPixels(link->grab().toImage(), IsBlue) > 20);
    // The counter-check: an ordinary caption gives no blue pixel, so the count above comes from
    // the link's own colour.
    QCOMPARE(CountPixels(Control<QLabel>("Label1")->grab().toImage(), IsBlue), 0);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    const QUrl address(QStringLiteral(VQ_WEB_ADDRESS));
    // From here addresses of this scheme go to openUrl() and no browser starts. The handler is
    // global to the process, so no check that could return early stands between setting and
    // removing it.
    QDesktopServices::setUrlHandler(address.scheme(), this, "openUrl");
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    QDesktopServices::unsetUrlHandler(address.scheme());
    // Comparing the whole list also proves that one click opens the address once.
    QCOMPARE(openedUrls, QList<QUrl>{address});
}

void TestMainWindow::startUpState()
{
    auto *chooser = Control<QComboBox>("ComboBox1");
    QStringList expected;
    // Read from the machine at run time, so the test holds wherever it runs.
    for (const LocalAddress &address : LocalIPv4Addresses())
        expected << DottedText(address.Address);
    // This also proves that expected isn't empty, which expected.first() below needs.
    QVERIFY2(expected.contains(QStringLiteral("127.0.0.1")), "the loopback address is not listed");
    // IPv6's after them: the first address stays an IPv4 one.
    for (const LocalIPv6Address &address : LocalIPv6Addresses())
        expected << IPv6Text(address);
    QStringList listed;
    for (int i = 0; i < chooser->count(); ++i)
        listed << chooser->itemText(i);
    // List equality covers the order and repeated entries as well as the set of addresses.
    QCOMPARE(listed, expected);
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(chooser->currentText(), expected.first());
    // Start and clear can be pressed from the beginning, clear even with an empty list; stop can't
    // while nothing is being captured.
    QVERIFY(Control<QPushButton>("Button1")->isEnabled());
    QVERIFY(!Control<QPushButton>("Button2")->isEnabled());
    QVERIFY(Control<QPushButton>("Button3")->isEnabled());
}

void TestMainWindow::startWithEmptyChooserAsksForAnAddress()
{
    auto *chooser = Control<QComboBox>("ComboBox1");
    // Emptied with keys as a user would do it, so the edit goes through the line edit's own
    // signals.
    chooser->lineEdit()->selectAll();
    QTest::keyClick(chooser->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(chooser->currentText(), QString());
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    // One message and no more, taken by the hook.
    QCOMPARE(messages, QStringList{QStringLiteral("Debe introducir una dirección IP.")});
    // The buttons are as they were at start-up, so the user can enter an address and try again.
    QVERIFY(Control<QPushButton>("Button1")->isEnabled());
    QVERIFY(!Control<QPushButton>("Button2")->isEnabled());
    QVERIFY(!window->Capturing());
}

void TestMainWindow::splitterTradesHeight()
{
    QWidget *handle = Control<QSplitter>("Splitter1")->handle(1);
    const QPoint start = handle->rect().center();
    // Fixed once before the drag: the handle moves, so its local coordinates can't serve as the
    // reference.
    const QPoint globalStart = handle->mapToGlobal(start);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The handle follows the pointer, so each position is taken from the screen's point.
    for (int step = 1; step <= 4; ++step) {
        const QPoint global = globalStart + QPoint(0, 10 * step);
        // Qt::NoButton because no button changes during a move, Qt::LeftButton as the one held; a
        // splitter handle ignores moves without it.
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        handle->mapFromGlobal(globalStart + QPoint(0, 40)));
    // Four steps of 10 pixels: the list grows from 225 to 265 and the hex view shrinks from 116 to
    // 76, so their sum stays 341.
    QCOMPARE(Control<QTableView>("ListView1")->height(), 265);
    QCOMPARE(Control<QWidget>("HexEditor1")->height(), 76);
    QCOMPARE(Control<QWidget>("Panel1")->height(), 32);
}

void TestMainWindow::resizingKeepsPanelAndLinkHeights()
{
    const int menu = MenuBarHeight(window.get());
    window->resize(800, menu + 564);
    // The window system may apply a new size later, so the test waits for it before it measures.
    QTRY_COMPARE(window->size(), QSize(800, menu + 564));
    QCOMPARE(GeometryInWindow(Control<QWidget>("Panel1")), QRect(0, 0, 800, 32));
    // The list takes the height the window gains; the hex view keeps its own.
    QCOMPARE(GeometryInWindow(Control<QTableView>("ListView1")), QRect(0, 32, 800, 334));
    QCOMPARE(GeometryInWindow(Control<QWidget>("HexEditor1")), QRect(0, 371, 800, 116));
    QCOMPARE(GeometryInWindow(Control<QLabel>("LWEB")), QRect(0, 487, 800, 13));
    QCOMPARE(GeometryInWindow(Control<QWidget>("Panel2")), QRect(0, 500, 800, 30));
    QCOMPARE(GeometryInWindow(Control<QWidget>("StatusBar1")), QRect(0, 530, 800, 34));
}

void TestMainWindow::rowsShowAndClearListRemovesThem()
{
    DatagramFields fields;
    fields.Transport = Ports(1025, 80, 36);
    const QByteArray bytes = BuildDatagram(fields);
    TPacketListModel *rows = window->PacketList();
    for (int i = 0; i < 3; ++i)
        StageBytes(*rows, bytes, i * 1000);
    // The staged rows are committed before the view is asked where they stand.
    rows->CommitStaged();

    auto *list = Control<QTableView>("ListView1");
    // The view sits directly on the packet list with no proxy between, so indexes of rows can be
    // handed to visualRect().
    QCOMPARE(list->model(), rows);
    // In viewport coordinates, the same that the check and the grab below use.
    const QRect lastRow = list->visualRect(rows->index(2, 0));
    QVERIFY(list->viewport()->rect().contains(lastRow));
    // The rows' text is drawn: dark pixels inside the first cell of the last row.
    const QImage cell = list->viewport()->grab(lastRow).toImage();
    QVERIFY(CountPixels(cell, [](QColor c) { return c.lightness() < 100; }) > 10);
    QCOMPARE(rows->data(rows->index(2, 3)).toString(), QStringLiteral("TCP"));

    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(rows->rowCount(), 0);
    // Clearing has to give the memory back, not just hide the rows.
    QCOMPARE(rows->AllocatedBytes(), std::size_t(0));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton); // empty: nothing happens
    QCOMPARE(rows->rowCount(), 0);
    // Neither clearing a filled list nor an empty one shows a message.
    QVERIFY(messages.isEmpty());
}

// Creates a QApplication, which widgets need, so a platform that can show windows has to be
// available.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
