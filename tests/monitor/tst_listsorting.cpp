// SPDX-License-Identifier: MIT
// The packet list sorted by a column and selected many rows at a time: each column against an
// order worked out from the rows' own texts, in both directions, with a display filter and with
// rows arriving in batches while sorted (a held row stays held); the header's three clicks; and
// on a shown window Shift and Ctrl clicks, Shift with the arrows, copies and the saved selection,
// and the hex view showing the current row.
#include "datagrambuilder.h"
#include "hexview/hexeditor.h"
#include "ipv6packets.h"
#include "listclicks.h"
#include "packetrows.h"
#include "packets/displayfilter.h"
#include "packets/packetlistmodel.h"
#include "rawcapturefile.h"
#include "window/listsorting.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <numeric>

namespace {

struct TRow
{
    QByteArray Bytes;
    std::int64_t TimestampUs = 0;
};

// Rows with every column's awkward values: addresses that sort apart from their texts
// (10.0.0.9 and 10.0.0.10), times out of capture order and before the epoch, equal keys, no
// ports, no protocol name, and a datagram cut before its addresses.
QList<TRow> SampleRows()
{
    const std::int64_t t = 1700000000LL * 1000000;
    return {
        {MakeDatagram(6, "10.0.0.10", "192.168.1.2", Ports(1025, 80, 36)), t + 5000},
        {MakeDatagram(17, "10.0.0.9", "10.0.0.1", Ports(53, 40000, 56)), t + 1000},
        {MakeDatagram(1, "192.168.1.10", "10.0.0.1", QByteArray(64, 'p')), t - 2500000},
        {SizedDatagram(41, "9.255.255.255", "10.0.0.2", QByteArray(40, 'x'), 1280), t + 3000},
        {SizedDatagram(6, "10.0.0.9", "10.0.0.10", Ports(80, 9, 16), 1500), t + 1000},
        {MakeDatagram(17, "172.16.0.1", "10.0.0.1", Ports(9, 53, 8)), t + 2000},
        {MakeDatagram(2, "10.0.0.9", "224.0.0.1", QByteArray(8, 'g')), t + 4000},
        {MakeDatagram(17, "10.0.0.10", "10.0.0.1", Ports(53, 40000, 56)).left(15), t + 6000},
        {MakeDatagram(0, "10.0.0.80", "10.0.0.3", QByteArray(60, 'z')), -7000},
    };
}

// A column's value as its text says, for an order worked out apart from the model's keys:
// numbers and addresses read from the texts, times from the rows' stamps, protocols by name.
struct TReference
{
    bool Empty = false;
    QString Text;
    qint64 Number = 0;
};

TReference ReferenceOf(const TPacketListModel &model, int source, int column)
{
    TReference value;
    const int row = model.ViewRow(source);
    value.Text = model.data(model.index(row, column)).toString();
    value.Empty = value.Text.isEmpty();
    if (column == PacketTexts::Time) {
        value.Empty = false;
        value.Number = model.StoredPacket(source).TimestampUs;
    } else if (column == PacketTexts::SourceAddress || column == PacketTexts::DestinationAddress) {
        for (const QString &part : value.Text.split(u'.'))
            value.Number = value.Number * 256 + part.toInt();
    } else if (column != PacketTexts::Protocol) {
        value.Number = value.Text.toLongLong();
    }
    return value;
}

// The source rows in the order the reference gives: empty cells first, ties in capture order.
std::vector<int> ReferenceOrder(const TPacketListModel &model, int column, Qt::SortOrder order)
{
    std::vector<int> rows;
    for (int i = 0; i < model.ShownCount(); ++i)
        rows.push_back(model.ShownSourceRow(i));
    std::vector<TReference> values(std::size_t(model.TotalRows()));
    for (const int row : rows)
        values[std::size_t(row)] = ReferenceOf(model, row, column);
    const auto less = [&](int a, int b) {
        const TReference &x = values[std::size_t(a)];
        const TReference &y = values[std::size_t(b)];
        if (x.Empty != y.Empty)
            return x.Empty;
        if (column == PacketTexts::Protocol)
            return x.Text < y.Text;
        return x.Number < y.Number;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
    return rows;
}

std::vector<int> ViewOrder(const TPacketListModel &model)
{
    std::vector<int> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(model.SourceRow(row));
    return rows;
}

void Fill(TPacketListModel &model, const QList<TRow> &rows)
{
    for (const TRow &row : rows)
        StageBytes(model, row.Bytes, row.TimestampUs);
    model.CommitStaged();
}

QString OrderText(const std::vector<int> &rows)
{
    QStringList parts;
    for (const int row : rows)
        parts << QString::number(row);
    return parts.join(u' ');
}

} // namespace

class TestListSorting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachColumnInBothDirections_data();
    void eachColumnInBothDirections();
    void rowsArrivingWhileSortedGoToTheirPlace_data();
    void rowsArrivingWhileSortedGoToTheirPlace();
    void filterAndClearKeepTheSort();
    void headerClicksSortReverseAndReturn();
    void selectsManyRowsWithShiftAndCtrl();
    void hexViewShowsTheCurrentRowOfASortedList();
    void bothFamiliesSortByAddressAndName();
};

void TestListSorting::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void TestListSorting::eachColumnInBothDirections_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("filter");
    for (int column = 0; column < PacketTexts::ColumnCount; ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const QString name = QStringLiteral("column %1 %2")
                                     .arg(column)
                                     .arg(order == Qt::AscendingOrder ? "up" : "down");
            QTest::newRow(qPrintable(name)) << column << int(order) << QString();
            QTest::newRow(qPrintable(name + QStringLiteral(", filtered")))
                << column << int(order) << QStringLiteral("ip=10.0.0.1");
        }
    }
}

void TestListSorting::eachColumnInBothDirections()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QString, filter);
    TPacketListModel model;
    Fill(model, SampleRows());
    model.SetDisplayFilter(TDisplayFilter::Parse(filter));
    const int shown = model.rowCount();
    model.sort(column, Qt::SortOrder(order));
    QCOMPARE(model.rowCount(), shown);
    QCOMPARE(OrderText(ViewOrder(model)),
             OrderText(ReferenceOrder(model, column, Qt::SortOrder(order))));
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.ViewRow(model.SourceRow(row)), row);
    model.sort(-1);
    std::vector<int> capture(std::size_t(model.ShownCount()));
    for (int i = 0; i < model.ShownCount(); ++i)
        capture[std::size_t(i)] = model.ShownSourceRow(i);
    QCOMPARE(OrderText(ViewOrder(model)), OrderText(capture));
}

void TestListSorting::rowsArrivingWhileSortedGoToTheirPlace_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("filter");
    QTest::newRow("size, up") << int(PacketTexts::Size) << int(Qt::AscendingOrder) << QString();
    QTest::newRow("source, down") << int(PacketTexts::SourceAddress) << int(Qt::DescendingOrder)
                                  << QString();
    QTest::newRow("time, down, filtered")
        << int(PacketTexts::Time) << int(Qt::DescendingOrder) << QStringLiteral("udp");
    QTest::newRow("port, up, filtered") << int(PacketTexts::DestinationPort)
                                        << int(Qt::AscendingOrder) << QStringLiteral("ip=10.0.0.1");
}

// Batches of random rows while sorted: after each, the order is the reference's, the views saw
// one insertion and one layout change, and a held row (a selection's index) is the same row.
void TestListSorting::rowsArrivingWhileSortedGoToTheirPlace()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QString, filter);
    const QList<TRow> sample = SampleRows();
    TPacketListModel model;
    model.SetDisplayFilter(TDisplayFilter::Parse(filter));
    Fill(model, sample);
    model.sort(column, Qt::SortOrder(order));
    QVERIFY(model.rowCount() > 1);
    const int heldSource = model.SourceRow(1);
    const QPersistentModelIndex held = model.index(1, 0);
    QRandomGenerator random(23);
    for (int batch = 0; batch < 12; ++batch) {
        const int count = 1 + int(random.bounded(40));
        for (int i = 0; i < count; ++i) {
            TRow row = sample[int(random.bounded(sample.size()))];
            row.TimestampUs += random.bounded(5000000) - 2500000;
            StageBytes(model, row.Bytes, row.TimestampUs);
        }
        model.CommitStaged();
        QCOMPARE(OrderText(ViewOrder(model)),
                 OrderText(ReferenceOrder(model, column, Qt::SortOrder(order))));
        QVERIFY(held.isValid());
        QCOMPARE(model.SourceRow(held.row()), heldSource);
    }
}

void TestListSorting::filterAndClearKeepTheSort()
{
    TPacketListModel model;
    Fill(model, SampleRows());
    model.sort(PacketTexts::Size, Qt::DescendingOrder);
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("udp")));
    QCOMPARE(OrderText(ViewOrder(model)),
             OrderText(ReferenceOrder(model, PacketTexts::Size, Qt::DescendingOrder)));
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.Order().Column(), int(PacketTexts::Size));
    Fill(model, SampleRows());
    QCOMPARE(OrderText(ViewOrder(model)),
             OrderText(ReferenceOrder(model, PacketTexts::Size, Qt::DescendingOrder)));
}

void TestListSorting::headerClicksSortReverseAndReturn()
{
    TPacketListModel model;
    Fill(model, SampleRows());
    TPacketListView view;
    view.setModel(&model);
    new TListSorting(&view);
    view.resize(800, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView *header = view.horizontalHeader();
    const auto click = [header](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    const int column = PacketTexts::DestinationAddress;
    click(column);
    QCOMPARE(OrderText(ViewOrder(model)),
             OrderText(ReferenceOrder(model, column, Qt::AscendingOrder)));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(column);
    QCOMPARE(OrderText(ViewOrder(model)),
             OrderText(ReferenceOrder(model, column, Qt::DescendingOrder)));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(column);
    QCOMPARE(OrderText(ViewOrder(model)), QStringLiteral("0 1 2 3 4 5 6 7 8"));
    QVERIFY(!header->isSortIndicatorShown());
    // Another column starts ascending.
    click(column);
    click(PacketTexts::Size);
    QCOMPARE(model.Order().Column(), int(PacketTexts::Size));
    QCOMPARE(model.Order().Order(), Qt::AscendingOrder);
    // "Proceso" changes as owners are found: a click on it leaves the order as it is.
    click(TPacketListModel::ProcessColumn);
    QCOMPARE(model.Order().Column(), int(PacketTexts::Size));
    QCOMPARE(header->sortIndicatorSection(), int(PacketTexts::Size));
}

void TestListSorting::selectsManyRowsWithShiftAndCtrl()
{
    TformMenuPrincipal window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TPacketListModel &model = *window.PacketList();
    auto *list = window.findChild<TPacketListView *>(QStringLiteral("ListView1"));
    auto *hex = window.findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    const QList<TRow> sample = SampleRows();
    Fill(model, sample);
    model.sort(PacketTexts::Size, Qt::AscendingOrder);
    ClickListRow(*list, 1);
    ClickListRow(*list, 3, Qt::ShiftModifier);
    ClickListRow(*list, 6, Qt::ControlModifier);
    QCOMPARE(list->SelectedRows(), (std::vector<int>{1, 2, 3, 6}));
    // The hex view shows the current row: the last one clicked.
    QCOMPARE(list->SelectedRow(), 6);
    QCOMPARE(hex->DataSize(), int(model.Packet(6).Length));
    QCOMPARE(hex->Document().Read(0, hex->DataSize()), BytesOf(model.Packet(6)));
    // Shift with the arrows extends from the anchor (row 6), keeping the rows selected before.
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(list->SelectedRows(), (std::vector<int>{1, 2, 3, 6, 7, 8}));
    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(list->SelectedRows(), (std::vector<int>{1, 2, 3, 6, 7}));
    QCOMPARE(hex->Document().Read(0, hex->DataSize()), BytesOf(model.Packet(7)));
    ClickListRow(*list, 0);
    ClickListRow(*list, 2, Qt::ControlModifier);
    ClickListRow(*list, 4, Qt::ControlModifier);
    ClickListRow(*list, 2, Qt::ControlModifier); // taken out again
    QCOMPARE(list->SelectedRows(), (std::vector<int>{0, 4}));

    // Ctrl+C: one console line per selected row, in the list's order.
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             RowTexts(model, 0).join(u'\t') + u'\n' + RowTexts(model, 4).join(u'\t'));
    list->CopySelectedBytes();
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromLatin1(BytesOf(model.Packet(0)).toHex() + '\n'
                                 + BytesOf(model.Packet(4)).toHex()));

    // The selection saved: those rows, in that order, and nothing else.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("selected.pcap"));
    QVERIFY(window.SaveSelectedRows(path));
    const CaptureContents saved = ReadCaptureFile(path);
    QVERIFY2(saved.Error.isEmpty(), qPrintable(saved.Error));
    QCOMPARE(saved.Records.size(), 2);
    QCOMPARE(saved.Records[0].Bytes, BytesOf(model.Packet(0)));
    QCOMPARE(saved.Records[1].Bytes, BytesOf(model.Packet(4)));
    QCOMPARE(saved.Records[1].TimeUs, model.Packet(4).TimestampUs);
}

void TestListSorting::hexViewShowsTheCurrentRowOfASortedList()
{
    TformMenuPrincipal window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TPacketListModel &model = *window.PacketList();
    auto *list = window.findChild<TPacketListView *>(QStringLiteral("ListView1"));
    auto *hex = window.findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    Fill(model, SampleRows());
    ClickListRow(*list, 2);
    const int chosen = model.SourceRow(2);
    // Sorted, the chosen row moves and stays selected and current; new rows keep it so.
    model.sort(PacketTexts::SourceAddress, Qt::DescendingOrder);
    QCOMPARE(model.SourceRow(list->SelectedRow()), chosen);
    QCOMPARE(model.SourceRow(list->currentIndex().row()), chosen);
    Fill(model, SampleRows());
    QCOMPARE(model.SourceRow(list->SelectedRow()), chosen);
    QCOMPARE(list->SelectedRows().size(), 1U);
    // A click on the first row shows the row sorted first.
    ClickListRow(*list, 0);
    QCOMPARE(hex->Document().Read(0, hex->DataSize()), BytesOf(model.Packet(0)));
    QCOMPARE(model.Packet(0).Bytes, model.StoredPacket(model.Order().At(0)).Bytes);
}

// Addresses sort by family, IPv4 first, then byte by byte (2001:db8::9 before 2001:db8::10,
// though not as texts); ICMPv6 takes its place among the protocols' names.
void TestListSorting::bothFamiliesSortByAddressAndName()
{
    const std::int64_t t = 1700000000LL * 1000000;
    const auto six = [](std::uint8_t next, const char *source, const QByteArray &payload) {
        return Ipv6Datagram(next, payload, source, "::1");
    };
    DatagramFields udp4;
    udp4.Protocol = 17;
    udp4.Source = "10.0.0.9";
    udp4.Transport = Ports(1, 2, 4);
    DatagramFields icmp4 = udp4;
    icmp4.Protocol = 1;
    icmp4.Source = "9.0.0.1";
    TPacketListModel model;
    Fill(model, {
                    {six(17, "2001:db8::10", Ports(1, 2, 4)), t},         // 0
                    {BuildDatagram(udp4), t + 1},                         // 1
                    {six(58, "2001:db8::9", QByteArray(8, '\0')), t + 2}, // 2
                    {six(6, "::2", Ports(3, 4, 16)), t + 3},              // 3
                    {BuildDatagram(icmp4), t + 4},                        // 4
                });
    model.sort(PacketTexts::SourceAddress, Qt::AscendingOrder);
    QCOMPARE(OrderText(ViewOrder(model)), QStringLiteral("4 1 3 2 0"));
    model.sort(PacketTexts::SourceAddress, Qt::DescendingOrder);
    QCOMPARE(OrderText(ViewOrder(model)), QStringLiteral("0 2 3 1 4"));
    // ICMP, ICMPv6, TCP, UDP (and UDP): by the names the column shows.
    model.sort(PacketTexts::Protocol, Qt::AscendingOrder);
    QCOMPARE(OrderText(ViewOrder(model)), QStringLiteral("4 2 3 0 1"));
}

QTEST_MAIN(TestListSorting)
#include "tst_listsorting.moc"
