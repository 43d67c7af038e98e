// SPDX-License-Identifier: MIT
// The statistics of the list: its tables without a widget (lines, sorting, refreshing, the
// display filter of each line checked against the rows it shows), the graph's per-column rates
// and its painted series, the "Estadísticas" window on a shown main window (button, tabs,
// double clicks that set and take back the filter, copies, "Solo las filas mostradas"), and
// names from a lookup the test controls: off to begin with, each address asked once however
// often painted, a slow one timed out while the window goes on.
#include "datagrambuilder.h"
#include "packetrows.h"
#include "packets/conversationtable.h"
#include "packets/displayfilter.h"
#include "packets/endpointtable.h"
#include "packets/hostnames.h"
#include "packets/packetlistmodel.h"
#include "packets/portnames.h"
#include "packets/protocoltable.h"
#include "packets/traffickeeper.h"
#include "window/listbar.h"
#include "window/mainwindow.h"
#include "window/namesdelegate.h"
#include "window/packetlistview.h"
#include "window/statisticswindow.h"
#include "window/trafficgraph.h"
#include "window/trafficstatistics.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

constexpr std::int64_t T0 = 1700000000LL * 1000000;

// Conversations both ways, one of an address with itself between two ports, ports met in both
// orders, two protocols between the same pair, and one row with no header to count.
QList<QPair<QByteArray, std::int64_t>> SampleRows()
{
    const QByteArray cut = MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(1, 2, 4)).left(12);
    return {
        {MakeDatagram(6, "10.0.0.1", "10.0.0.2", Ports(1025, 80, 36)), T0},
        {MakeDatagram(6, "10.0.0.2", "10.0.0.1", Ports(80, 1025, 16)), T0 + 200000},
        {MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(53, 53, 20)), T0 + 400000},
        {MakeDatagram(17, "10.0.0.2", "10.0.0.1", Ports(53, 53, 60)), T0 + 1500000},
        {MakeDatagram(17, "127.0.0.1", "127.0.0.1", Ports(47001, 47002, 4)), T0 + 1600000},
        {MakeDatagram(17, "127.0.0.1", "127.0.0.1", Ports(47002, 47001, 4)), T0 + 1700000},
        {MakeDatagram(1, "192.168.1.9", "10.0.0.1", QByteArray(36, 'p')), T0 + 2500000},
        {MakeDatagram(6, "10.0.0.1", "10.0.0.3", Ports(1026, 80, 16)), T0 + 3000000},
        {MakeDatagram(6, "10.0.0.1", "10.0.0.2", Ports(1025, 80, 16)), T0 + 3100000},
        {cut, T0 + 3200000},
    };
}

void Fill(TPacketListModel &list)
{
    for (const auto &[bytes, time] : SampleRows())
        StageBytes(list, bytes, time);
    list.CommitStaged();
}

QStringList Column(const QAbstractItemModel &model, int column, int role = Qt::DisplayRole)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.data(model.index(row, column), role).toString();
    return cells;
}

// A lookup whose answers the test gives: a name per address, a delay for some, and addresses
// held until the test lets them go (or a few seconds pass). It counts what it is asked.
class TTestLookup final : public TNameLookup
{
public:
    std::map<QString, QString> Names;
    std::map<QString, int> DelaysMs;
    QStringList Held;

    QString HostName(const TNetAddress &address) override
    {
        const QString text = address.Text();
        {
            QMutexLocker lock(&mutex_);
            ++asked_[text];
        }
        if (const auto delay = DelaysMs.find(text); delay != DelaysMs.end())
            QThread::msleep(ulong(delay->second));
        if (Held.contains(text)) {
            QMutexLocker lock(&mutex_);
            QElapsedTimer held;
            held.start();
            while (!released_ && held.elapsed() < 5000)
                released_condition_.wait(&mutex_, 100);
        }
        const auto found = Names.find(text);
        return found == Names.end() ? QString() : found->second;
    }
    void Release()
    {
        QMutexLocker lock(&mutex_);
        released_ = true;
        released_condition_.wakeAll();
    }
    int Asked(const QString &address)
    {
        QMutexLocker lock(&mutex_);
        return asked_[address];
    }
    int AskedInAll()
    {
        QMutexLocker lock(&mutex_);
        int all = 0;
        for (const auto &[address, count] : asked_)
            all += count;
        return all;
    }

private:
    QMutex mutex_;
    QWaitCondition released_condition_;
    bool released_ = false;
    std::map<QString, int> asked_;
};

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tablesOfTheList();
    void tablesRefreshAndReset();
    void eachLinesFilterShowsItsDatagrams_data();
    void eachLinesFilterShowsItsDatagrams();
    void graphRates_data();
    void graphRates();
    void graphPaintsItsSeries();
    void statisticsWindowOnTheMainWindow();
    void namesFromALookupTheTestControls();
};

void TestStatistics::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void TestStatistics::tablesOfTheList()
{
    TPacketListModel list;
    Fill(list);
    TTrafficKeeper keeper(list);
    TConversationTable conversations(keeper, nullptr, TConversationTable::Addresses);
    TConversationTable ports(keeper, nullptr, TConversationTable::Ports);
    TEndpointTable endpoints(keeper, nullptr);
    TProtocolTable protocols(keeper, nullptr);
    for (TTrafficTableModel *table : std::initializer_list<TTrafficTableModel *>{
             &conversations, &ports, &endpoints, &protocols})
        table->Refresh();
    QCOMPARE(Column(conversations, 0),
             (QStringList{"10.0.0.1", "127.0.0.1", "192.168.1.9", "10.0.0.1"}));
    QCOMPARE(Column(conversations, 1),
             (QStringList{"10.0.0.2", "127.0.0.1", "10.0.0.1", "10.0.0.3"}));
    QCOMPARE(Column(conversations, 2), (QStringList{"5", "2", "1", "1"}));
    // Bytes A to B: 60 + 44 + 36 of 10.0.0.1 to 10.0.0.2.
    QCOMPARE(Column(conversations, 5), (QStringList{"144", "56", "56", "40"}));
    QCOMPARE(Column(conversations, 8).first(), QStringLiteral("22:13:20:000"));
    QCOMPARE(Column(conversations, 9).first(), QStringLiteral("3,100"));
    QCOMPARE(Column(ports, 0), (QStringList{"TCP", "UDP", "UDP", "TCP"}));
    QCOMPARE(Column(ports, 2), (QStringList{"1025", "53", "47001", "1026"}));
    QCOMPARE(Column(ports, 5), (QStringList{"3", "2", "2", "1"}));
    QCOMPARE(Column(endpoints, 0),
             (QStringList{"10.0.0.1", "10.0.0.2", "127.0.0.1", "192.168.1.9", "10.0.0.3"}));
    QCOMPARE(Column(endpoints, 1), (QStringList{"7", "5", "4", "1", "1"}));
    QCOMPARE(Column(protocols, 0), (QStringList{"TCP", "UDP", "ICMP"}));
    QCOMPARE(Column(protocols, 4), (QStringList{"44,4 %", "44,4 %", "11,1 %"}));

    // Sorted as numbers (5 before 10 and 100), as addresses (10.0.0.3 after 10.0.0.1), with
    // ties in the order first seen.
    endpoints.sort(4, Qt::AscendingOrder); // bytes sent
    QCOMPARE(Column(endpoints, 4), (QStringList{"0", "56", "56", "124", "184"}));
    QCOMPARE(Column(endpoints, 0),
             (QStringList{"10.0.0.3", "127.0.0.1", "192.168.1.9", "10.0.0.2", "10.0.0.1"}));
    endpoints.sort(0, Qt::DescendingOrder);
    QCOMPARE(Column(endpoints, 0),
             (QStringList{"192.168.1.9", "127.0.0.1", "10.0.0.3", "10.0.0.2", "10.0.0.1"}));
    conversations.sort(2, Qt::DescendingOrder);
    QCOMPARE(Column(conversations, 0),
             (QStringList{"10.0.0.1", "127.0.0.1", "192.168.1.9", "10.0.0.1"}));
    QCOMPARE(Column(conversations, 1).last(), QStringLiteral("10.0.0.3"));

    // Copies: captions and lines as shown, or plain values as CSV.
    const QString text = protocols.Text({0, 2});
    QCOMPARE(text.split(u'\n').first(), QStringLiteral("Protocolo\tNúmero\tDatagramas\tBytes\t"
                                                       "% datagramas\t% bytes\tInicio\t"
                                                       "Duración (s)\tBytes/s"));
    QCOMPARE(text.split(u'\n').size(), 4);
    const QStringList csv = protocols.Csv({1}).split(QStringLiteral("\r\n"));
    QCOMPARE(csv[1].split(u',').mid(0, 6),
             (QStringList{"UDP", "17", "4", "184", "44.44", "43.81"}));
}

void TestStatistics::tablesRefreshAndReset()
{
    TPacketListModel list;
    TTrafficKeeper keeper(list);
    TConversationTable table(keeper, nullptr, TConversationTable::Addresses);
    table.sort(2, Qt::DescendingOrder);
    const auto rows = SampleRows();
    StageBytes(list, rows[7].first, rows[7].second); // 10.0.0.1 and 10.0.0.3
    list.CommitStaged();
    QCOMPARE(table.rowCount(), 0); // nothing read before a refresh
    table.Refresh();
    QCOMPARE(table.rowCount(), 1);
    const QPersistentModelIndex held = table.index(0, 0);
    for (int i = 0; i < 3; ++i)
        StageBytes(list, rows[0].first, rows[0].second + i);
    list.CommitStaged();
    table.Refresh();
    // The new conversation is busier and goes first; the held line follows its record.
    QCOMPARE(Column(table, 1), (QStringList{"10.0.0.2", "10.0.0.3"}));
    QCOMPARE(held.row(), 1);
    StageBytes(list, rows[7].first, rows[7].second);
    list.CommitStaged();
    table.Refresh();
    QCOMPARE(Column(table, 2), (QStringList{"3", "2"}));
    list.Clear();
    QCOMPARE(table.rowCount(), 0);
    QVERIFY(!held.isValid());
    Fill(list);
    table.Refresh();
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(Column(table, 2).first(), QStringLiteral("5"));
}

void TestStatistics::eachLinesFilterShowsItsDatagrams_data()
{
    QTest::addColumn<int>("table");
    QTest::newRow("conversations") << 0;
    QTest::newRow("port conversations") << 1;
    QTest::newRow("endpoints") << 2;
    QTest::newRow("protocols") << 3;
}

// A line's filter, applied to the list, shows exactly the line's datagrams, as many as the
// line counts (and, for a protocol, the rows of that number with no header to count).
void TestStatistics::eachLinesFilterShowsItsDatagrams()
{
    QFETCH(int, table);
    TPacketListModel list;
    Fill(list);
    TTrafficKeeper keeper(list);
    TConversationTable conversations(keeper, nullptr, TConversationTable::Addresses);
    TConversationTable ports(keeper, nullptr, TConversationTable::Ports);
    TEndpointTable endpoints(keeper, nullptr);
    TProtocolTable protocols(keeper, nullptr);
    TTrafficTableModel *tables[] = {&conversations, &ports, &endpoints, &protocols};
    const int datagramColumns[]
        = {conversations.DatagramsColumn(), ports.DatagramsColumn(),
           TEndpointTable::DatagramsColumn, TProtocolTable::DatagramsColumn};
    TTrafficTableModel &model = *tables[table];
    model.Refresh();
    QVERIFY(model.rowCount() > 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString expression
            = model.index(row, 0).data(TTrafficTableModel::FilterRole).toString();
        const TDisplayFilter filter = TDisplayFilter::Parse(expression);
        QVERIFY2(filter.UnreadableTerms().isEmpty(), qPrintable(expression));
        list.SetDisplayFilter(filter);
        quint64 datagrams = model.index(row, datagramColumns[table])
                                .data(TTrafficTableModel::SortRole)
                                .toULongLong();
        // An endpoint counts a datagram to itself twice; the list shows it once.
        if (table == 2 && model.index(row, 0).data().toString() == QLatin1String("127.0.0.1"))
            datagrams /= 2;
        // A row with no header to count may still show its protocol's number.
        quint64 counted = 0;
        for (int shown = 0; shown < list.rowCount(); ++shown)
            counted += TrafficSampleOf(list.Packet(shown)).has_value();
        QVERIFY2(
            counted == datagrams,
            qPrintable(
                QStringLiteral("%1: %2 rows for %3").arg(expression).arg(counted).arg(datagrams)));
        if (table != 3)
            QCOMPARE(quint64(list.rowCount()), counted);
    }
}

void TestStatistics::graphRates_data()
{
    QTest::addColumn<QList<int>>("seconds"); // a datagram of 100 bytes in each second listed
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<double>>("datagrams"); // per second, in each column
    QTest::newRow("a second a column")
        << QList<int>{0, 0, 2} << 0 << 4 << 4 << QList<double>{2, 0, 1, 0};
    QTest::newRow("two seconds a column: their average")
        << QList<int>{0, 0, 1, 3} << 0 << 4 << 2 << QList<double>{1.5, 0.5};
    QTest::newRow("a second over four columns: the same rate in each")
        << QList<int>{1, 1, 1} << 0 << 2 << 8 << QList<double>{0, 0, 0, 0, 3, 3, 3, 3};
    QTest::newRow("three seconds in two columns: shared by what each covers")
        << QList<int>{0, 1, 1, 2, 2, 2} << 0 << 3 << 2
        << QList<double>{(1 + 2 * 0.5) / 1.5, (2 * 0.5 + 3) / 1.5};
    QTest::newRow("seconds outside the span are left out")
        << QList<int>{-5, 0, 10} << 0 << 2 << 2 << QList<double>{1, 0};
}

void TestStatistics::graphRates()
{
    QFETCH(QList<int>, seconds);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(int, columns);
    QFETCH(QList<double>, datagrams);
    TTrafficHistory history;
    for (const int second : seconds)
        history.Add(T0 + std::int64_t(second) * 1000000 + 1000, 100);
    const std::int64_t base = T0 / 1000000;
    const auto rates = history.Rates(base + first, base + end, columns);
    QCOMPARE(int(rates.size()), columns);
    for (int column = 0; column < columns; ++column) {
        QVERIFY2(std::abs(rates[std::size_t(column)].Datagrams - datagrams[column]) < 1e-9,
                 qPrintable(QStringLiteral("column %1: %2")
                                .arg(column)
                                .arg(rates[std::size_t(column)].Datagrams)));
        QVERIFY(std::abs(rates[std::size_t(column)].Bytes - 100 * datagrams[column]) < 1e-6);
    }
}

// A burst in the middle second of three: the datagrams' line reaches the top there and lies on
// the floor at both ends; with nothing to draw, no series at all.
void TestStatistics::graphPaintsItsSeries()
{
    TTrafficHistory history;
    history.Add(T0, 10);
    for (int i = 0; i < 20; ++i)
        history.Add(T0 + 1000000 + i, 10);
    history.Add(T0 + 2000000, 10);
    TTrafficGraph graph;
    graph.resize(500, 200);
    graph.SetHistory(&history);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    const QImage image = graph.grab().toImage();
    const QRect plot = graph.PlotArea();
    const auto blueRows = [&](int x) {
        QList<int> rows;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.blue() > 200 && colour.red() < 90 && colour.green() < 90)
                rows << y;
        }
        return rows;
    };
    const QList<int> middle = blueRows(plot.left() + plot.width() / 2);
    const QList<int> start = blueRows(plot.left() + plot.width() / 6);
    QVERIFY(!middle.isEmpty() && !start.isEmpty());
    // 20/s against a scale of 20: the top; 1/s: near the floor.
    QVERIFY2(middle.first() <= plot.top() + 2, qPrintable(QString::number(middle.first())));
    QVERIFY(start.last() >= plot.bottom() - plot.height() / 10 - 2);
    TTrafficHistory empty;
    graph.SetHistory(&empty);
    const QImage nothing = graph.grab().toImage();
    int blue = 0;
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        for (int x = plot.left() + 1; x < plot.right(); ++x)
            blue += nothing.pixelColor(x, y) == TTrafficGraph::DatagramColor();
    QCOMPARE(blue, 0);
}

void TestStatistics::statisticsWindowOnTheMainWindow()
{
    TformMenuPrincipal window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Fill(*window.PacketList());
    auto *filter = window.findChild<QLineEdit *>(QStringLiteral("DisplayFilterEdit"));
    QTest::keyClicks(filter, QStringLiteral("not icmp"));
    QCOMPARE(window.PacketList()->rowCount(), 9);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("StatisticsButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    TStatisticsWindow *statistics = window.Statistics()->Window();
    QVERIFY(statistics && statistics->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(statistics));
    auto *tabs = statistics->findChild<QTabWidget *>(QStringLiteral("StatisticsTabs"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Conversaciones"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Extremos"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Protocolos"));
    auto *view = statistics->findChild<QTableView *>(QStringLiteral("ConversationsView"));
    // Every row counts, whatever "Mostrar" hides, until asked otherwise; busiest first.
    QCOMPARE(Column(*view->model(), 2), (QStringList{"5", "2", "1", "1"}));

    // A double click on the busiest line shows its datagrams; on it again, what "Mostrar" held.
    const auto doubleClick = [view](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        // A double click as the window system sends it: a click, then the second press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    doubleClick(0);
    QCOMPARE(filter->text(), QStringLiteral("ip=10.0.0.1 and ip=10.0.0.2"));
    QCOMPARE(window.PacketList()->rowCount(), 5);
    doubleClick(1);
    QCOMPARE(filter->text(), QStringLiteral("src=127.0.0.1 and dst=127.0.0.1"));
    doubleClick(1);
    QCOMPARE(filter->text(), QStringLiteral("not icmp"));
    QCOMPARE(window.PacketList()->rowCount(), 9);

    // Only the rows shown: the ICMP row leaves the conversations.
    statistics->findChild<QCheckBox *>(QStringLiteral("ShownOnlyCheck"))->click();
    QCOMPARE(Column(*view->model(), 2), (QStringList{"5", "2", "1"}));
    // Between ports, sorted by a click on "Puerto A".
    statistics->findChild<QCheckBox *>(QStringLiteral("PortsCheck"))->click();
    QHeaderView *header = view->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(Column(*view->model(), 2), (QStringList{"53", "1025", "1026", "47001"}));

    // Copies: the selected lines, or all of them.
    view->selectRow(1);
    statistics->CopyAsText();
    QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith(QStringLiteral("TCP\t10.0.0.1\t1025\t10.0.0.2\t80\t3\t")));
    view->clearSelection();
    statistics->CopyAsCsv();
    lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0].section(u',', 0, 4),
             QStringLiteral("Protocolo,Dirección A,Puerto A,Dirección B,Puerto B"));

    // "Limpiar lista" empties the tables.
    window.Button3Click();
    statistics->Refresh();
    QCOMPARE(view->model()->rowCount(), 0);
}

void TestStatistics::namesFromALookupTheTestControls()
{
    auto lookup = std::make_unique<TTestLookup>();
    TTestLookup &answers = *lookup;
    answers.Names
        = {{"10.0.0.1", "uno.prueba"}, {"10.0.0.2", "dos.prueba"}, {"10.0.0.3", "tres.prueba"}};
    answers.DelaysMs = {{"10.0.0.2", 150}};
    answers.Held = {"10.0.0.3"};
    TPacketListModel list;
    Fill(list);
    TPacketListView view;
    view.setModel(&list);
    view.resize(900, 400);
    QWidget parent;
    TListBar bar(&parent);
    TTrafficStatistics statistics(list, view, bar, &parent, std::move(lookup));
    statistics.Names().SetTimeLimit(600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *delegate = qobject_cast<TNamesDelegate *>(view.itemDelegateForColumn(1));
    QVERIFY(delegate);

    // Off to begin with: numbers, and nobody asked.
    QVERIFY(!statistics.NamesAction()->isChecked());
    QCOMPARE(delegate->DisplayText(list.index(0, 1)), QStringLiteral("10.0.0.1"));
    view.repaint();
    QCOMPARE(answers.AskedInAll(), 0);

    // On: the event loop keeps turning while the lookups run (one of them held past the limit).
    statistics.NamesAction()->setChecked(true);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
        view.viewport()->repaint(); // every cell painted again and again
    });
    last = clock.elapsed();
    tick.start(10);
    QTRY_COMPARE_WITH_TIMEOUT(delegate->DisplayText(list.index(1, 1)), QStringLiteral("dos.prueba"),
                              3000);
    QCOMPARE(delegate->DisplayText(list.index(0, 1)), QStringLiteral("uno.prueba"));
    // Ports by the system's services table (netbase's /etc/services names 80/tcp and 53/udp).
    if (PortServiceName(17, 53).isEmpty())
        QWARN("the system's services table does not name 53/udp: the ports' names are not checked");
    else {
        QCOMPARE(delegate->DisplayText(list.index(0, 6)), QStringLiteral("http"));
        QCOMPARE(delegate->DisplayText(list.index(2, 6)), QStringLiteral("domain"));
    }
    QCOMPARE(delegate->DisplayText(list.index(0, 5)), QStringLiteral("1025")); // none in the table
    // The held address: past the time limit it shows its number.
    const int row3 = 7; // 10.0.0.1 to 10.0.0.3
    QCOMPARE(delegate->DisplayText(list.index(row3, 2)), QStringLiteral("10.0.0.3"));
    QTest::qWait(statistics.Names().TimeLimit() + 200);
    QCOMPARE(delegate->DisplayText(list.index(row3, 2)), QStringLiteral("10.0.0.3"));
    QVERIFY(statistics.Names().WaitForLookups(0)); // the held one counts as answered: no name
    tick.stop();
    // A lookup on this thread would have held it for as long as the held one (seconds).
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    // Each address once, however often painted.
    for (const char *address : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "127.0.0.1"})
        QCOMPARE(answers.Asked(address), 1);
    // The rows keep their numbers: copies and the display filter see them.
    QCOMPARE(list.data(list.index(0, 1)).toString(), QStringLiteral("10.0.0.1"));

    // The statistics' tables show names, and both in the tooltip.
    statistics.Open();
    statistics.Window()->Refresh();
    auto *table = statistics.Window()->findChild<QTableView *>(QStringLiteral("EndpointsView"));
    const QModelIndex first = table->model()->index(0, 0);
    QCOMPARE(first.data().toString(), QStringLiteral("uno.prueba"));
    QCOMPARE(first.data(Qt::ToolTipRole).toString(), QStringLiteral("uno.prueba (10.0.0.1)"));
    answers.Release();
    // A late answer is still taken.
    QTRY_COMPARE_WITH_TIMEOUT(delegate->DisplayText(list.index(row3, 2)),
                              QStringLiteral("tres.prueba"), 3000);
    statistics.NamesAction()->setChecked(false);
    QCOMPARE(delegate->DisplayText(list.index(0, 1)), QStringLiteral("10.0.0.1"));
    QCOMPARE(first.data().toString(), QStringLiteral("10.0.0.1"));
}

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
