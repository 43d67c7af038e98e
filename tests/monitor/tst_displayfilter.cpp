// SPDX-License-Identifier: MIT
// The display filter: terms against the rows of a capture file the test writes, the model's
// shown rows (views, later batches, clearing, memory), and every row of the shared captures
// against a filter read from the rows' own texts.
#include "datagrambuilder.h"
#include "packetrows.h"
#include "packets/displayfilter.h"
#include "packets/packetlistmodel.h"
#include "packets/packettexts.h"
#include "rawcapturefile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>

using Spans = QList<QPair<int, int>>;
using Rows = QList<int>;

namespace {

// The rows of the test's capture file, each one a different mix of the filter's fields. The
// n-th datagram is captured at 2023-11-14 22:13:20 UTC + n seconds + n × 10 ms.
QList<QByteArray> TestDatagrams()
{
    const auto make = [](std::uint8_t protocol, const char *source, const char *destination,
                         const QByteArray &transport, int totalLength = -1) {
        DatagramFields fields;
        fields.Protocol = protocol;
        fields.Source = source;
        fields.Destination = destination;
        fields.Transport = transport;
        fields.TotalLength = totalLength;
        return BuildDatagram(fields);
    };
    return {
        make(6, "10.0.0.1", "10.0.0.2", Ports(1025, 80, 36)),        // 0 TCP, 60
        make(17, "10.0.0.2", "224.0.0.251", Ports(5353, 5353, 76)),  // 1 UDP, 100
        make(1, "192.168.1.10", "10.0.0.1", QByteArray(64, 'p')),    // 2 ICMP, 84
        make(17, "10.0.0.1", "10.0.0.3", Ports(53, 40000, 56)),      // 3 UDP, 80
        make(41, "10.0.0.9", "10.0.0.1", QByteArray(40, 'x'), 1280), // 4 41, 1280
        make(6, "10.0.0.3", "10.0.0.1", Ports(80, 1025, 36), 1500),  // 5 TCP, 1500
        make(2, "192.168.1.2", "224.0.0.1", QByteArray(8, 'g')),     // 6 IGMP, 28
        make(0, "10.0.0.80", "10.0.0.1", QByteArray(60, 'z')),       // 7 IP, 80
    };
}

constexpr std::int64_t FirstSecond = 1700000000;

// The rows a view of the model shows, as indexes into all the rows.
Rows ShownRows(const TPacketListModel &model)
{
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.SourceRow(row);
    return rows;
}

} // namespace

class TestDisplayFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void terms_data();
    void terms();
    void viewRowsAreTheShownRows();
    void laterBatchesAreFiltered();
    void removingAndClearing();
    void typingWithinATermResetsNothing();
    void sharedCapturesAgainstTheirTexts_data();
    void sharedCapturesAgainstTheirTexts();

private:
    QTemporaryDir dir_;
    QString file_;
};

void TestDisplayFilter::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
    QVERIFY(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("rows.pcap"));
    QVERIFY(WriteRawCapture(file_, TestDatagrams(), [](int i) {
        return (FirstSecond + i) * 1000000 + std::int64_t(i) * 10000;
    }));
}

void TestDisplayFilter::terms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("shown");
    QTest::addColumn<Spans>("unreadable");
    const Rows all{0, 1, 2, 3, 4, 5, 6, 7};

    QTest::newRow("empty") << "" << all << Spans{};
    QTest::newRow("blanks only") << " \t " << all << Spans{};
    // Protocol names, in any case; "IP" is protocol 0's name, not every datagram.
    QTest::newRow("udp") << "udp" << Rows{1, 3} << Spans{};
    QTest::newRow("TCP") << "TCP" << Rows{0, 5} << Spans{};
    QTest::newRow("IcMp") << "IcMp" << Rows{2} << Spans{};
    QTest::newRow("ip") << "ip" << Rows{7} << Spans{};
    // An address is either column's; a number is the size's or either port's text.
    QTest::newRow("address") << "10.0.0.1" << Rows{0, 2, 3, 4, 5, 7} << Spans{};
    QTest::newRow("number: port or size") << "80" << Rows{0, 3, 5, 7} << Spans{};
    QTest::newRow("number: size only") << "1280" << Rows{4} << Spans{};
    QTest::newRow("number of no row") << "81" << Rows{} << Spans{};
    QTest::newRow("time text") << "22:13:23:030" << Rows{3} << Spans{};
    QTest::newRow("time text, another millisecond") << "22:13:23:031" << Rows{} << Spans{};
    // Fields.
    QTest::newRow("src=") << "src=10.0.0.1" << Rows{0, 3} << Spans{};
    QTest::newRow("dst=") << "dst=10.0.0.1" << Rows{2, 4, 5, 7} << Spans{};
    QTest::newRow("ip=") << "ip=10.0.0.2" << Rows{0, 1} << Spans{};
    QTest::newRow("port=") << "port=80" << Rows{0, 5} << Spans{};
    QTest::newRow("port= either") << "port=1025" << Rows{0, 5} << Spans{};
    QTest::newRow("proto= name") << "proto=Udp" << Rows{1, 3} << Spans{};
    QTest::newRow("proto= number") << "proto=17" << Rows{1, 3} << Spans{};
    QTest::newRow("proto= unnamed number") << "proto=41" << Rows{4} << Spans{};
    QTest::newRow("len>") << "len>100" << Rows{4, 5} << Spans{};
    QTest::newRow("len<") << "len<80" << Rows{0, 6} << Spans{};
    QTest::newRow("field names in any case") << "SRC=10.0.0.1 Len<80" << Rows{0} << Spans{};
    // All terms must match.
    QTest::newRow("udp and an address") << "udp 10.0.0.1" << Rows{3} << Spans{};
    QTest::newRow("three terms") << "tcp port=1025 len>1000" << Rows{5} << Spans{};
    QTest::newRow("between two sizes") << "len>60 len<100" << Rows{2, 3, 7} << Spans{};
    QTest::newRow("blanks around and between") << "\t udp   53 " << Rows{3} << Spans{};
    QTest::newRow("terms that exclude each other") << "tcp udp" << Rows{} << Spans{};
    // What cannot be read is reported where it stands and hides nothing.
    QTest::newRow("typo") << "upd" << all << Spans{{0, 3}};
    QTest::newRow("typo beside a good term") << "udp  upd" << Rows{1, 3} << Spans{{5, 3}};
    QTest::newRow("unknown field") << " foo=1 tcp" << Rows{0, 5} << Spans{{1, 5}};
    QTest::newRow("bad terms")
        << "src=10.0.0.256 port=70000 len>x 10.0.0 053 src>10.0.0.1 =5 len= proto=300 proto=ipx"
        << all << Spans{{0, 14},  {15, 10}, {26, 5}, {32, 6}, {39, 3},
                        {43, 12}, {56, 2},  {59, 4}, {64, 9}, {74, 9}};
    QTest::newRow("time out of range") << "24:00:00:000" << all << Spans{{0, 12}};
    QTest::newRow("part of a time text") << "22:13" << all << Spans{{0, 5}};
    QTest::newRow("not a word") << "-udp !tcp ñ" << all << Spans{{0, 4}, {5, 4}, {10, 1}};
}

void TestDisplayFilter::terms()
{
    QFETCH(QString, text);
    QFETCH(Rows, shown);
    QFETCH(Spans, unreadable);
    const TDisplayFilter filter = TDisplayFilter::Parse(text);
    QCOMPARE(filter.UnreadableTerms(), unreadable);
    QCOMPARE(filter.IsEmpty(), shown.size() == 8);

    TPacketListModel model;
    QCOMPARE(ReadCaptureInto(model, file_), 8);
    model.SetDisplayFilter(filter);
    QCOMPARE(ShownRows(model), shown);
    QCOMPARE(model.rowCount(), int(shown.size()));
    QCOMPARE(model.TotalRows(), 8);
}

void TestDisplayFilter::viewRowsAreTheShownRows()
{
    // Every row-taking call reads the row a view shows at that place, not the row stored there.
    TPacketListModel model;
    ReadCaptureInto(model, file_);
    const QList<QByteArray> datagrams = TestDatagrams();
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("dst=10.0.0.1")));
    QCOMPARE(ShownRows(model), (Rows{2, 4, 5, 7}));
    QCOMPARE(RowTexts(model, 1),
             (QStringList{"22:13:24:040", "10.0.0.9", "10.0.0.1", "", "1280", "", ""}));
    QCOMPARE(BytesOf(model.Packet(1)), datagrams[4]);
    QCOMPARE(model.SizeText(2), QStringLiteral("1500"));
    QVERIFY(model.ShortCopyNote(1).contains(QStringLiteral("1280"))); // 60 bytes of 1280
    QVERIFY(model.ShortCopyNote(0).isEmpty());
    QVERIFY(model.data(model.index(1, 0), Qt::ToolTipRole).toString().contains("1280"));
    QVERIFY(!model.data(model.index(4, 0)).isValid()); // past the shown rows
    QCOMPARE(model.ViewRow(5), 2);
    QCOMPARE(model.ViewRow(3), -1);                         // hidden
    QCOMPARE(BytesOf(model.StoredPacket(3)), datagrams[3]); // yet still there
}

void TestDisplayFilter::laterBatchesAreFiltered()
{
    TPacketListModel model;
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("udp")));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QList<QByteArray> datagrams = TestDatagrams();
    const auto stage = [&model, &datagrams](int index) {
        StageBytes(model, datagrams[index], index);
    };
    for (int index : {0, 1, 2, 3})
        stage(index);
    QCOMPARE(model.rowCount(), 0); // staged, not yet committed
    model.CommitStaged();
    QCOMPARE(model.TotalRows(), 4);
    QCOMPARE(ShownRows(model), (Rows{1, 3}));
    QCOMPARE(inserted.count(), 1); // one insertion for the batch's shown rows
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 1);

    stage(5); // TCP: nothing shown, no insertion
    model.CommitStaged();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.TotalRows(), 5);

    stage(6);
    stage(1);
    model.CommitStaged();
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted[1][1].toInt(), 2);
    QCOMPARE(inserted[1][2].toInt(), 2);
    QCOMPARE(ShownRows(model), (Rows{1, 3, 6}));
    QCOMPARE(BytesOf(model.Packet(2)), datagrams[1]);
}

void TestDisplayFilter::removingAndClearing()
{
    TPacketListModel model;
    ReadCaptureInto(model, file_);
    const std::size_t unfiltered = model.AllocatedBytes();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("tcp")));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.AllocatedBytes() > unfiltered); // the index of shown rows is counted

    // A filter that hides nothing: every row again, and the index freed.
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("upd")));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(model.AllocatedBytes(), unfiltered);

    // Clearing keeps the filter for the rows that come after it.
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("icmp")));
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.TotalRows(), 0);
    QCOMPARE(model.AllocatedBytes(), std::size_t(0));
    QCOMPARE(model.DisplayFilter().Text(), QStringLiteral("icmp"));
    ReadCaptureInto(model, file_);
    QCOMPARE(ShownRows(model), (Rows{2}));
    model.SetDisplayFilter(TDisplayFilter());
    QCOMPARE(model.rowCount(), 8);
}

void TestDisplayFilter::typingWithinATermResetsNothing()
{
    // As "udp 10.0.0.1" is typed, "udp " and the unfinished address ("10.", ..., "10.0.0.")
    // show what "udp" shows: the views keep their selection and scroll position meanwhile.
    TPacketListModel model;
    ReadCaptureInto(model, file_);
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("udp")));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    for (const char *typed : {"udp ", "udp 10.", "udp 10.0", "udp 10.0.", "udp 10.0.0."}) {
        const TDisplayFilter filter = TDisplayFilter::Parse(QString::fromLatin1(typed));
        model.SetDisplayFilter(filter);
        QCOMPARE(model.DisplayFilter().Text(), QString::fromLatin1(typed));
    }
    QCOMPARE(reset.count(), 0);
    QCOMPARE(ShownRows(model), (Rows{1, 3}));
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("udp 10.0.0.1")));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(ShownRows(model), (Rows{3}));
}

void TestDisplayFilter::sharedCapturesAgainstTheirTexts_data()
{
    QTest::addColumn<QString>("file");
    if (!QDir(QStringLiteral(VQ_CAPTURES_DIR)).exists())
        QSKIP("the shared capture files (" VQ_CAPTURES_DIR ") are not beside this checkout");
    const QStringList files
        = QDir(QStringLiteral(VQ_CAPTURES_DIR)).entryList({QStringLiteral("*.pcap")}, QDir::Files);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << QDir(QStringLiteral(VQ_CAPTURES_DIR)).filePath(file);
}

void TestDisplayFilter::sharedCapturesAgainstTheirTexts()
{
    // Each text any row shows, and each field term made from one, is a filter; the rows it
    // shows must be those whose texts say so. The texts are the list's own, made from the
    // bytes by another road than the filter's.
    QFETCH(QString, file);
    TPacketListModel model;
    try {
        ReadCaptureInto(model, file);
    } catch (...) {
        QSKIP("a link type the capture does not read");
    }
    const int total = model.TotalRows();
    if (total == 0)
        QSKIP("no IPv4 datagram in this file");
    std::vector<QStringList> texts;
    for (int row = 0; row < total; ++row)
        texts.push_back(RowTexts(model, row));

    using Predicate = std::function<bool(const QStringList &)>;
    std::vector<std::pair<QString, Predicate>> filters;
    std::set<QString> seen;
    const auto add = [&](const QString &term, Predicate predicate) {
        if (seen.insert(term).second)
            filters.emplace_back(term, std::move(predicate));
    };
    // Terms from at most about 200 rows, spread over the file; each is tried on every row.
    const int step = std::max(1, total / 200);
    for (int sampled = 0; sampled < total; sampled += step) {
        const QStringList &row = texts[std::size_t(sampled)];
        for (int column = 0; column < row.size(); ++column) {
            const QString text = row[column];
            if (text.isEmpty())
                continue;
            const QString term = column == PacketTexts::Protocol ? text.toLower() : text;
            add(term, [text](const QStringList &r) { return r.contains(text); });
        }
        const QString source = row[PacketTexts::SourceAddress];
        const QString destination = row[PacketTexts::DestinationAddress];
        if (!source.isEmpty()) {
            add("src=" + source,
                [source](const QStringList &r) { return r[PacketTexts::SourceAddress] == source; });
            add("ip=" + source, [source](const QStringList &r) {
                return r[PacketTexts::SourceAddress] == source
                       || r[PacketTexts::DestinationAddress] == source;
            });
        }
        if (!destination.isEmpty())
            add("dst=" + destination, [destination](const QStringList &r) {
                return r[PacketTexts::DestinationAddress] == destination;
            });
        if (const QString port = row[PacketTexts::SourcePort]; !port.isEmpty())
            add("port=" + port, [port](const QStringList &r) {
                return r[PacketTexts::SourcePort] == port
                       || r[PacketTexts::DestinationPort] == port;
            });
        if (const QString size = row[PacketTexts::Size]; !size.isEmpty()) {
            add("len>" + size, [size](const QStringList &r) {
                return !r[PacketTexts::Size].isEmpty()
                       && r[PacketTexts::Size].toLongLong() > size.toLongLong();
            });
            add("len<" + size, [size](const QStringList &r) {
                return !r[PacketTexts::Size].isEmpty()
                       && r[PacketTexts::Size].toLongLong() < size.toLongLong();
            });
        }
    }
    for (const auto &[term, predicate] : filters) {
        Rows expected;
        for (int row = 0; row < total; ++row) {
            if (predicate(texts[std::size_t(row)]))
                expected << row;
        }
        const TDisplayFilter filter = TDisplayFilter::Parse(term);
        QVERIFY2(filter.UnreadableTerms().isEmpty(), qPrintable(term));
        model.SetDisplayFilter(filter);
        QVERIFY2(ShownRows(model) == expected, qPrintable(term));
    }
}

QTEST_APPLESS_MAIN(TestDisplayFilter)
#include "tst_displayfilter.moc"
