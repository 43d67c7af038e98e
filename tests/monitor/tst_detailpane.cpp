// SPDX-License-Identifier: MIT
// The detail pane on a shown window, as a user meets it: it appears with the first datagram
// shown; a click on a field selects its bytes in the hex view; a click on a byte of the hex
// view chooses its field; a bad checksum is marked, with its tooltip; copies; the splitters
// keep the user's heights; the pane can be turned off; the Info column is painted.
#include "fielddecodingcases.h"
#include "hexcolumns.h"
#include "hexviewtesting.h"
#include "listclicks.h"
#include "packetrows.h"
#include "packets/decoding/detailtext.h"
#include "packets/decoding/fieldkey.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "window/detailpane.h"
#include "window/fieldtreemodel.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include "hexview/hexeditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Plays a user's clicks and keys on a real main window and checks that the list, the detail pane
// and the hex view agree. init() builds a new window before each test row and loads three
// datagrams: row 0 a TCP SYN, row 1 one with a wrong header checksum, row 2 a DNS answer.
// ClickRow() shows one of them, and FieldIndex() then finds a field and brings it into view so
// that it can be clicked or grabbed. CountPixels() counts the pixels of such a grab that pass a
// colour test. cleanup() fails the test if the program put up any message.
int CountPixels(const QImage &image, const std::function<bool(QColor)> &test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

} // namespace

class TestDetailPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void appearsWithTheFirstDatagram();
    void fieldSelectsItsBytes_data();
    void fieldSelectsItsBytes();
    void hexCursorChoosesItsField_data();
    void hexCursorChoosesItsField();
    void badChecksumIsMarked();
    void copiesAFieldAndTheTree();
    void splittersKeepTheUsersHeights();
    void canBeTurnedOff();
    void infoColumnIsPainted();
    void filterTermsOnTheShownList_data();
    void filterTermsOnTheShownList();

private:
    void AddRows(const QList<QByteArray> &datagrams);
    void ClickRow(int row);
    // The pane's field with this tshark name (or caption), its branches opened.
    QModelIndex FieldIndex(const QString &name, int column = TFieldTreeModel::NameColumn);

    OwnTempDir tempDir_;
    QTemporaryDir captureDir_;
    // Owns the window and everything in it. It is made anew in init() and destroyed in cleanup(),
    // so no selection or height passes from one test to the next.
    std::unique_ptr<TformMenuPrincipal> window_;
    // These three pointers belong to window_ and may be used only between init() and cleanup().
    TPacketListView *list_ = nullptr;
    THexEditor *hex_ = nullptr;
    TDetailPane *pane_ = nullptr;
    // Texts of messages the program wanted to show. The hook collects them, and a test passes only
    // if there were none.
    QStringList messages_;
};

void TestDetailPane::initTestCase()
{
    QVERIFY(tempDir_.IsValid());
    QVERIFY(captureDir_.isValid());
    qputenv("TZ", "UTC");
}

void TestDetailPane::init()
{
    messages_.clear();
    // The hook is set before the window is built, so a message from the constructor is caught as
    // well.
    SetMessageHook([this](const QString &text) { messages_ << text; });
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    // Heights, visual rectangles and grabs mean something only once the window is on screen and
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The widgets are found by object name. Renaming one in the program makes its pointer null,
    // and the check below stops the test before it is used.
    list_ = window_->findChild<TPacketListView *>(QStringLiteral("ListView1"));
    hex_ = window_->findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    pane_ = window_->findChild<TDetailPane *>(QStringLiteral("DetailTree"));
    QVERIFY(list_ && hex_ && pane_);
    // The tests refer to these datagrams by row number, so their order matters; a further one
    // belongs at the end, and the tests that count rows would have to follow.
    AddRows({FieldCaseBytes("tcp syn with options"), FieldCaseBytes("header checksum wrong"),
             FieldCaseBytes("dns answer")});
}

void TestDetailPane::cleanup()
{
    // The window goes first, while the hook can still record what it says on closing. The hook
    // holds this and is taken away next. The check comes last because a failed QVERIFY returns at
    // once and would leave out whatever followed it.
    window_.reset();
    SetMessageHook({});
    QVERIFY(messages_.isEmpty());
}

void TestDetailPane::AddRows(const QList<QByteArray> &datagrams)
{
    ReadDatagramsInto(*window_->PacketList(), captureDir_.filePath(QStringLiteral("rows.pcap")),
                      datagrams);
    Settle();
}

void TestDetailPane::ClickRow(int row)
{
    ClickListRow(*list_, row);
    Settle();
}

// Walks the decoded fields in order and takes the first whose key name or caption matches;
// captions are how the tests reach whole protocols. A name that is not there gives an invalid
// index. The index belongs to the datagram now shown, so it must be looked up again after another
// row is clicked.
QModelIndex TestDetailPane::FieldIndex(const QString &name, int column)
{
    const TFieldTree &tree = pane_->Fields()->Tree();
    for (int field = 0; field < tree.Count(); ++field) {
        const TPacketField &value = tree.At(field);
        if (QLatin1String(FieldKeyName(value.Key)) == name
            || QString::fromUtf8(value.Name) == name) {
            const QModelIndex index = pane_->Fields()->IndexOf(field, column);
            // A field inside a closed branch has no rectangle to click or grab, so all its
            // ancestors are opened, and only then is it scrolled to.
            for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
                pane_->expand(parent);
            pane_->scrollTo(index);
            Settle();
            return index;
        }
    }
    return {};
}

void TestDetailPane::appearsWithTheFirstDatagram()
{
    // Before any datagram, the hex view has its classic area to itself.
    QVERIFY(!pane_->isVisible());
    // The heights are taken before the first click because the pane then takes its room from them.
    const int classicHex = hex_->height();
    const int listAndHex = list_->height() + classicHex;
    ClickRow(0);
    QVERIFY(pane_->isVisible());
    QVERIFY(pane_->height() > 60);
    QVERIFY(hex_->height() < classicHex);
    // Nothing of the old height may get lost, apart from 5 pixels. If the list had 200 and the hex
    // view 300, a pane of 150 would leave 145 for the hex view: 200 + 150 + 145 + 5 = 500.
    QCOMPARE(list_->height() + pane_->height() + hex_->height() + 5, listAndHex);
    // Each protocol a top-level line, open, with its summary.
    QCOMPARE(pane_->model()->rowCount(), 2);
    const QModelIndex ip = pane_->model()->index(0, 0);
    QCOMPARE(ip.data().toString(), QStringLiteral("Protocolo de Internet versión 4"));
    QCOMPARE(pane_->model()->index(0, 1).data().toString(), QStringLiteral("10.0.0.1 → 10.0.0.2"));
    QVERIFY(pane_->isExpanded(ip));
    QCOMPARE(pane_->model()->index(1, 0).data().toString(),
             QStringLiteral("Protocolo de control de transmisión (TCP)"));
    // A click on another row shows its fields; on no row, none.
    ClickRow(2);
    QCOMPARE(pane_->model()->rowCount(), 3);
    QCOMPARE(pane_->model()->index(2, 1).data().toString(), QStringLiteral("respuesta"));
    // Three rows do not fill the list, so a point near its bottom edge is on none of them. The
    // next line makes sure of that, since a click on a row would show a datagram instead of
    // clearing the views.
    const QPoint below(50, list_->viewport()->height() - 5);
    QVERIFY(!list_->indexAt(below).isValid());
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    Settle();
    QCOMPARE(pane_->model()->rowCount(), 0);
    QCOMPARE(hex_->DataSize(), 0);
}

// first and last are byte offsets from the start of the datagram, both included. In row 0 the IP
// header takes bytes 0 to 19, so TCP begins at 20 and its destination port, two bytes in, is 22 to
// 23.
void TestDetailPane::fieldSelectsItsBytes_data()
{
    QTest::addColumn<QString>("datagram"); // empty: the list's first row
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("ttl") << QString() << "ip.ttl" << 8 << 8;
    QTest::newRow("source address") << QString() << "ip.src" << 12 << 15;
    QTest::newRow("a whole protocol") << QString() << "Protocolo de Internet versión 4" << 0 << 19;
    QTest::newRow("tcp destination port") << QString() << "tcp.dstport" << 22 << 23;
    // The flags are byte 13 of the TCP header, 20 + 13 = 33. The hex view selects whole bytes, so
    // one bit selects the byte that holds it.
    QTest::newRow("a bit in the flags") << QString() << "tcp.flags.syn" << 33 << 33;
    // TCP's options begin at byte 40. The MSS option has its kind at 40 and its length at 41, so
    // the value is 42 to 43.
    QTest::newRow("mss value, in a closed branch")
        << QString() << "tcp.options.mss_val" << 42 << 43;
    // The length of the TCP data is not written anywhere in the datagram, so this field points to
    // the first byte of the TCP header.
    QTest::newRow("a value worked out: its place") << QString() << "tcp.len" << 20 << 20;
    // An IPv6 row past the chain of every extension header: hop-by-hop 40-47, routing 48-71,
    // fragment 72-79, destination options 80-87, AH 88-111, TCP from 112.
    const QString chain = QStringLiteral("chain of every extension header");
    // The top line for IPv6 covers its extension headers as well as the 40 fixed bytes, and so
    // ends at 111, just before TCP.
    QTest::newRow("IPv6: the fixed header")
        << chain << "Protocolo de Internet versión 6" << 0 << 111;
    QTest::newRow("IPv6: hop limit") << chain << "ipv6.hlim" << 7 << 7;
    // The flow label is 20 bits: the low half of byte 1 and all of bytes 2 and 3. Byte 1 is
    // selected whole, though its high half belongs to the traffic class.
    QTest::newRow("IPv6: flow label's bits") << chain << "ipv6.flow" << 1 << 3;
    QTest::newRow("IPv6: source address") << chain << "ipv6.src" << 8 << 23;
    QTest::newRow("IPv6: hop-by-hop header") << chain << "Opciones salto a salto" << 40 << 47;
    // Bytes 40 and 41 begin the hop-by-hop header, 42 and 43 are the option's type and length, and
    // its value follows at 44.
    QTest::newRow("IPv6: router alert") << chain << "ipv6.opt.router_alert" << 44 << 45;
    // The routing header starts at 48 and its address 8 bytes later, at 56; 16 bytes take it to
    // 71.
    QTest::newRow("IPv6: routing address") << chain << "ipv6.routing.src.addr" << 56 << 71;
    QTest::newRow("IPv6: fragment identification") << chain << "ipv6.fraghdr.ident" << 76 << 79;
    QTest::newRow("IPv6: AH's SPI") << chain << "ah.spi" << 92 << 95;
    QTest::newRow("IPv6: tcp after the chain") << chain << "tcp.dstport" << 114 << 115;
}

// A click on a field in the pane selects its bytes in the hex view.
void TestDetailPane::fieldSelectsItsBytes()
{
    QFETCH(QString, datagram);
    QFETCH(QString, field);
    QFETCH(int, first);
    QFETCH(int, last);
    if (datagram.isEmpty()) {
        ClickRow(0);
    } else {
        TPacketListModel *rows = window_->PacketList();
        // The IPv6 datagram is added only for the rows that name it, so other tests keep their
        // list of three. It is staged and then committed, and the click goes to the last row,
        // where it has landed.
        StageBytes(*rows, FieldCaseBytes(qPrintable(datagram)), 1700000100000000);
        rows->CommitStaged();
        Settle();
        ClickRow(rows->rowCount() - 1);
    }
    const QModelIndex index = FieldIndex(field, TFieldTreeModel::ValueColumn);
    QVERIFY(index.isValid());
    const QRect rect = pane_->visualRect(index);
    // A click outside the viewport would hit nothing, and the failure would then look like one of
    // the selection.
    QVERIFY(pane_->viewport()->rect().contains(rect.center()));
    QTest::mouseClick(pane_->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    Settle();
    // Selecting bytes moves the hex cursor, and a cursor move chooses a field in its turn. That
    // must not replace the user's choice: many fields share their bytes with others, as
    // tcp.flags.syn shares byte 33, so the byte alone cannot tell which one was clicked.
    QCOMPARE(hex_->SelStart(), first);
    QCOMPARE(hex_->SelEnd(), last);
    // The hex view's cursor moved to the field's end, and the pane keeps the field chosen.
    QCOMPARE(pane_->Fields()->IndexOf(pane_->ChosenField()), index.siblingAtColumn(0));
}

void TestDetailPane::hexCursorChoosesItsField_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("field");
    QTest::newRow("ttl") << 8 << "ip.ttl";
    // Byte 6 holds several flags, and the cursor cannot tell them apart, so the first of them is
    // chosen.
    QTest::newRow("flags' byte: its first bit") << 6 << "ip.flags.rb";
    QTest::newRow("destination's last byte") << 19 << "ip.dst";
    QTest::newRow("tcp source port") << 20 << "tcp.srcport";
    // A window scale option is three bytes, kind, length and shift, so the shift at 59 belongs to
    // an option that starts at 57.
    QTest::newRow("window scale shift") << 59 << "tcp.options.wscale.shift";
}

void TestDetailPane::hexCursorChoosesItsField()
{
    QFETCH(int, byte);
    QFETCH(QString, field);
    ClickRow(0);
    QTest::mouseClick(hex_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      hex_->CellRect(HexColumn(byte % 16), byte / 16).center());
    Settle();
    QCOMPARE(hex_->SelStart(), byte);
    const int chosen = pane_->ChosenField();
    // A negative number means that no field is chosen, and it must not reach Tree().At().
    QVERIFY(chosen >= 0);
    QCOMPARE(QString::fromLatin1(FieldKeyName(pane_->Fields()->Tree().At(chosen).Key)), field);
    // Chosen and in view.
    const QRect rect = pane_->visualRect(pane_->currentIndex());
    QVERIFY(pane_->viewport()->rect().intersects(rect));
}

void TestDetailPane::badChecksumIsMarked()
{
    ClickRow(1);
    const QModelIndex checksum = FieldIndex("ip.checksum");
    QVERIFY(checksum.isValid());
    const QString tip = checksum.data(Qt::ToolTipRole).toString();
    // Only the start of the text is fixed; the right checksum that follows 0x is left open.
    QVERIFY2(tip.startsWith(
                 QStringLiteral("Suma de control de la cabecera: incorrecto, debería ser 0x")),
             qPrintable(tip));
    QVERIFY(checksum.siblingAtColumn(1).data().toString().contains(QStringLiteral("incorrecto")));
    // Painted pale red behind it; the protocol holding it says so too.
    const auto paleRed = [](QColor c) {
        return c.red() > 240 && c.green() < 225 && c.blue() < 225;
    };
    const QImage marked = pane_->viewport()->grab(pane_->visualRect(checksum)).toImage();
    // The count asks for a good patch of colour and not a full cell, as the text covers part of
    // it. The TTL line is the control and must have no such pixel at all.
    QVERIFY(CountPixels(marked, paleRed) > 50);
    const QModelIndex ttl = FieldIndex("ip.ttl");
    QCOMPARE(CountPixels(pane_->viewport()->grab(pane_->visualRect(ttl)).toImage(), paleRed), 0);
    QVERIFY(!checksum.parent().data(Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(!ttl.data(Qt::ToolTipRole).isValid());
    // The row with a good checksum has no mark.
    ClickRow(0);
    QVERIFY(!FieldIndex("ip.checksum").data(Qt::ToolTipRole).isValid());
}

void TestDetailPane::copiesAFieldAndTheTree()
{
    ClickRow(0);
    const QModelIndex ttl = FieldIndex("ip.ttl");
    QTest::mouseClick(pane_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pane_->visualRect(ttl).center());
    // The shortcut goes to the widget with the focus, and the click above has made the TTL the
    // current field. What is copied is the caption, a colon and the value.
    pane_->setFocus();
    QTest::keyClick(pane_, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Tiempo de vida: 64"));
    pane_->CopyTree();
    const QString tree = QApplication::clipboard()->text();
    const QStringList lines = tree.split(u'\n', Qt::SkipEmptyParts);
    // One line for each field, whether its branch is open or closed: the MSS checked below is in a
    // branch that nobody opened here.
    QCOMPARE(lines.size(), pane_->Fields()->Tree().Count());
    QCOMPARE(lines.first(), QStringLiteral("Protocolo de Internet versión 4: 10.0.0.1 → 10.0.0.2"));
    // Each level is indented by two spaces: the TTL is one below its protocol, and the MSS three
    // levels down has six.
    QVERIFY(lines.contains(QStringLiteral("  Tiempo de vida: 64")));
    QVERIFY(lines.contains(QStringLiteral("      MSS: 1460 bytes")));
}

void TestDetailPane::splittersKeepTheUsersHeights()
{
    ClickRow(0);
    auto *splitter = window_->findChild<QSplitter *>(QStringLiteral("DetailSplitter"));
    QVERIFY(splitter);
    // handle(1) is the bar between the splitter's first and second widget; QSplitter keeps
    // handle(0) hidden.
    QWidget *handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    const QPoint globalStart = handle->mapToGlobal(start);
    const int paneBefore = pane_->height();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 3; ++step) {
        // The handle moves along with the mouse, so positions are worked out from the fixed global
        // start and mapped back to the handle at each step. Three steps of 8 pixels make a drag of
        // 24 upwards.
        const QPoint global = globalStart + QPoint(0, -8 * step);
        // A move changes no button, hence NoButton, but it has to name the left one as held down,
        // or the splitter would not take it for a drag.
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        handle->mapFromGlobal(globalStart + QPoint(0, -24)));
    // The bar lies below the pane, so dragging it up by 24 pixels takes them from the pane.
    QCOMPARE(pane_->height(), paneBefore - 24);
    const int hexHeight = hex_->height();
    const int listHeight = list_->height();
    // The other two datagrams have different fields to show, and neither may make the views lay
    // themselves out again.
    ClickRow(2);
    ClickRow(1);
    QCOMPARE(pane_->height(), paneBefore - 24);
    QCOMPARE(hex_->height(), hexHeight);
    QCOMPARE(list_->height(), listHeight);
}

void TestDetailPane::canBeTurnedOff()
{
    auto *action = window_->findChild<QAction *>(QStringLiteral("ActionDetailTree"));
    QVERIFY(action && action->isChecked());
    ClickRow(0);
    const int paneHeight = pane_->height();
    action->trigger();
    QVERIFY(!pane_->isVisible());
    ClickRow(1); // a datagram shown does not bring it back
    QVERIFY(!pane_->isVisible());
    action->trigger();
    Settle();
    QVERIFY(pane_->isVisible());
    // The pane comes back with the height it had before, and with fields in it: no further click
    // is needed to fill it.
    QCOMPARE(pane_->height(), paneHeight);
    QCOMPARE(pane_->model()->index(0, 1).data().toString(), QStringLiteral("10.0.0.1 → 10.0.0.2"));
}

void TestDetailPane::infoColumnIsPainted()
{
    TPacketListModel *rows = window_->PacketList();
    const QStringList infos{rows->index(0, TPacketListModel::InfoColumn).data().toString(),
                            rows->index(1, TPacketListModel::InfoColumn).data().toString(),
                            rows->index(2, TPacketListModel::InfoColumn).data().toString()};
    QCOMPARE(infos,
             (QStringList{"SYN · ven 65495 · MSS 1460", "2 bytes · suma de control incorrecta",
                          "respuesta DNS A ejemplo.org → 93.184.216.34"}));
    QCOMPARE(rows->headerData(TPacketListModel::InfoColumn, Qt::Horizontal).toString(),
             QStringLiteral("Info"));
    // Wide enough to show the column: its text is drawn in each row's cell.
    window_->resize(1000, window_->height());
    Settle();
    for (int row = 0; row < 3; ++row) {
        const QRect cell = list_->visualRect(rows->index(row, TPacketListModel::InfoColumn));
        QVERIFY(list_->viewport()->rect().contains(cell));
        const QImage image = list_->viewport()->grab(cell).toImage();
        // More than 20 dark pixels show that something is written in the cell; the test does not
        // read what.
        QVERIFY(CountPixels(image, [](QColor c) { return c.lightness() < 100; }) > 20);
    }
}

void TestDetailPane::filterTermsOnTheShownList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("infos"); // of the rows shown
    QTest::newRow("flags") << "flags=SYN" << QStringList{"SYN · ven 65495 · MSS 1460"};
    QTest::newRow("bad") << "bad" << QStringList{"2 bytes · suma de control incorrecta"};
    // The term is typed in capitals and the name in the datagram is in small letters, so ~ has to
    // ignore case.
    QTest::newRow("dns~") << "dns~EJEMPLO"
                          << QStringList{"respuesta DNS A ejemplo.org → 93.184.216.34"};
    // Only the left side matches here, through "ven 65495" in the first row. All three datagrams
    // have a TTL of 64, as the next row shows, so ttl<64 adds none.
    QTest::newRow("info~, or") << "info~ven or ttl<64" << QStringList{"SYN · ven 65495 · MSS 1460"};
    QTest::newRow("ttl, all") << "ttl=64"
                              << QStringList{"SYN · ven 65495 · MSS 1460",
                                             "2 bytes · suma de control incorrecta",
                                             "respuesta DNS A ejemplo.org → 93.184.216.34"};
}

// Typed into "Mostrar" as a user types: the list shows the rows the decoded terms match.
void TestDetailPane::filterTermsOnTheShownList()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, infos);
    auto *field = window_->findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit"));
    QVERIFY(field);
    field->setFocus();
    // The filter arrives one key at a time, so it passes through unfinished forms such as "flags="
    // on the way. Only the state after the last key is checked.
    QTest::keyClicks(field, typed);
    Settle();
    TPacketListModel *rows = window_->PacketList();
    QStringList shown;
    // The filter is applied in the list's model, so its rows are exactly the ones shown, in their
    // order.
    for (int row = 0; row < rows->rowCount(); ++row)
        shown << rows->index(row, TPacketListModel::InfoColumn).data().toString();
    QCOMPARE(shown, infos);
    // The field's tooltip is where a filter that is not understood is reported. A complaint about
    // a half-typed form must be gone once the whole term is there.
    QVERIFY(field->toolTip().isEmpty()
            || !field->toolTip().contains(QStringLiteral("no se entiende")));
}

// Widgets and the clipboard need a full QApplication, so unlike the two console tests this one
// must have a platform to show windows on, if only the offscreen one.
QTEST_MAIN(TestDetailPane)
#include "tst_detailpane.moc"
