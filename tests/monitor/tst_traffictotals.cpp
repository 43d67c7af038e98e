// SPDX-License-Identifier: MIT
// The traffic totals without a widget: conversations, port conversations, endpoints and
// protocols of crafted datagrams, datagrams that count nowhere, the keeper that follows the
// packet list (clearing, the display filter, rows committed later), and the totals of crafted
// and real capture files against tshark's own tables for the same files.
#include "craftedpackets.h"
#include "craftedtraffic.h"
#include "datagrambuilder.h"
#include "fielddecodingcases.h"
#include "ipv6packets.h"
#include "packetrows.h"
#include "packets/displayfilter.h"
#include "packets/packetlistmodel.h"
#include "packets/traffickeeper.h"
#include "packets/traffictotals.h"
#include "rawcapturefile.h"
#include "tsharkfilerows.h"
#include "tsharktables.h"

#include <QDir>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <pcap/dlt.h>

#include <algorithm>
#include <cmath>

namespace {

// A datagram of the test with its capture time (seconds after FirstSecond) and the length of
// the frame that carried it.
struct TTimedDatagram
{
    // May be shorter than a sound header, since the rows for refused headers pass truncated bytes
    // here.
    QByteArray Bytes;
    // May be negative, which places the datagram before FirstSecond, and the times in a list need
    // not rise.
    double AtSeconds = 0;
    int FrameLength = -1; // -1: the datagram's own length (raw IP)
};

// Keeps the written times small: rows say 1.5 and TimeOf adds this base, while SpanText takes it
// off again.
constexpr std::int64_t FirstSecond = 1700000000;

// Gives microseconds since the epoch. The product is rounded, not truncated, because a decimal
// fraction may come out just under its whole number of microseconds and would lose one. Negative
// offsets work too: -0.5 gives 1699999999500000.
std::int64_t TimeOf(double atSeconds)
{
    return FirstSecond * 1000000 + std::int64_t(std::llround(atSeconds * 1e6));
}

// The UDP conversations between ports, by their ends as tshark's conv,udp names them
// ("10.0.0.1:53 10.0.0.2:1025"); `count`: how many there are, two of the same ends included.
QHash<QString, const TConversation *> UdpByEnds(const TTrafficTotals &totals, int &count)
{
    // The values point at the conversations the totals hand out and are no copies, so a caller
    // keeps the totals alive and adds nothing to them while it uses the hash.
    QHash<QString, const TConversation *> byEnds;
    count = 0;
    for (const TConversation &c : totals.PortConversations()) {
        if (c.Protocol != 17)
            continue;
        // Counted before the insertion because a QHash replaces the value of a key it already has.
        // Two conversations with the same ends would leave one entry but a count of 2, which the
        // comparison with tshark's row count then shows.
        ++count;
        byEnds.insert(
            QStringLiteral("%1:%2 %3:%4").arg(c.A.Text()).arg(c.PortA).arg(c.B.Text()).arg(c.PortB),
            &c);
    }
    return byEnds;
}

// Feeds the datagrams in list order, which matters because the first sender becomes end A. The
// uncounted tally is added to and not set to zero here, so the caller starts it at 0; with a null
// pointer the refused datagrams are just passed over.
TTrafficTotals TotalsOf(const QList<TTimedDatagram> &datagrams, int *uncounted = nullptr)
{
    TTrafficTotals totals;
    for (const TTimedDatagram &d : datagrams) {
        // The bytes given and the frame length are separate arguments: the first bound what can be
        // read of the headers, the second is what the byte totals add up. A 28-byte datagram with
        // a FrameLength of 99 therefore counts 99 bytes.
        const auto sample
            = TrafficSampleOf(reinterpret_cast<const std::uint8_t *>(d.Bytes.constData()),
                              std::size_t(d.Bytes.size()), TimeOf(d.AtSeconds),
                              std::uint32_t(d.FrameLength < 0 ? d.Bytes.size() : d.FrameLength));
        if (sample)
            totals.Add(*sample);
        else if (uncounted)
            ++*uncounted;
    }
    return totals;
}

// Records as one line each, times in seconds after FirstSecond with three decimals.
QString SpanText(const TTrafficSpan &span)
{
    // The base is subtracted as integers before the conversion to double. Three decimals are
    // enough for the rows here, whose times are whole milliseconds; differences below that would
    // not show in the text.
    const auto seconds = [](std::int64_t us) {
        return QString::number(double(us - FirstSecond * 1000000) / 1e6, 'f', 3);
    };
    return seconds(span.FirstUs) + QStringLiteral("..") + seconds(span.LastUs);
}

// Datagrams come first, then bytes: two frames of 74 bytes read "2/148".
QString CountText(const TTrafficCount &count)
{
    return QStringLiteral("%1/%2").arg(count.Datagrams).arg(count.Bytes);
}

// Lines keep the order of the vector, so comparing them also fixes the order in which the totals
// list their conversations. Address pairs and port conversations share this function: Protocol 0
// marks an address pair, whose ends are written without ports.
QStringList ConversationLines(const std::vector<TConversation> &conversations)
{
    QStringList lines;
    for (const TConversation &c : conversations) {
        const auto end = [&c](const TNetAddress &address, std::uint16_t port) {
            return c.Protocol == 0 ? address.Text()
                                   : QStringLiteral("%1:%2").arg(address.Text()).arg(port);
        };
        // The counts run A to B, then B to A. Any protocol other than 6 and 17 is written "ip",
        // which is what gives address pairs their prefix.
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(c.Protocol == 6    ? "tcp"
                          : c.Protocol == 17 ? "udp"
                                             : "ip",
                          end(c.A, c.PortA), end(c.B, c.PortB), CountText(c.AToB),
                          CountText(c.BToA), SpanText(c.Span));
    }
    return lines;
}

QStringList EndpointLines(const std::vector<TEndpoint> &endpoints)
{
    QStringList lines;
    for (const TEndpoint &e : endpoints)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(e.Address.Text(), CountText(e.Sent), CountText(e.Received),
                          SpanText(e.Span));
    return lines;
}

// Protocols stay numbers here, unlike the names in ConversationLines: "17 3/84" is UDP.
QStringList ProtocolLines(const std::vector<TProtocolTraffic> &protocols)
{
    QStringList lines;
    for (const TProtocolTraffic &p : protocols)
        lines
            << QStringLiteral("%1 %2 %3").arg(p.Protocol).arg(CountText(p.Count), SpanText(p.Span));
    return lines;
}

// The totals of a capture file read as the console reads it: every datagram of the file with
// its frame's length on the wire.
TTrafficTotals TotalsOfFile(const QString &path, bool ipv6 = false)
{
    TTrafficTotals totals;
    const auto capture = TPacketCapture::OpenFile(path);
    TFrameDelivery delivery;
    // With this left false, IPv6 datagrams are not asked for, so the comparison of both families
    // has to pass true. The delivery is set before the first Read.
    delivery.IPv6 = ipv6;
    capture->SetDelivery(delivery);
    // Called for each datagram delivered while Read runs. It adds to the local totals by
    // reference, so it must not outlive this function. Datagrams that yield no sample are left out
    // without a tally, unlike in TotalsOf.
    const TPacketCapture::Sink sink = [&](const std::uint8_t *bytes, std::uint32_t length,
                                          std::int64_t time, std::uint32_t frameLength) {
        if (const auto sample = TrafficSampleOf(bytes, length, time, frameLength))
            totals.Add(*sample);
    };
    // The work happens in the sink, hence the empty body. Reading goes on for as long as Read
    // returns more than zero.
    while (capture->Read(-1, sink) > 0) {
    }
    return totals;
}

// The limit itself still passes. Callers add a little to it where binary fractions could land just
// past the edge.
bool SameSeconds(double ours, double theirs, double within)
{
    return std::abs(ours - theirs) <= within;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// slot with the same name plus _data. Each test builds its own list, totals or folder, so none
// depends on what another left behind.
class TestTrafficTotals : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void unsoundHeadersCountNowhere_data();
    void unsoundHeadersCountNowhere();
    void historyCountsEachSecond();
    void keeperFollowsTheList();
    void keeperCountsTheShownRows();
    void filesAgainstTshark_data();
    void filesAgainstTshark();
    void frameLengthsOfAFile();
    void bothFamiliesAgainstTshark();
};

// Each row gives datagrams and the exact lines expected of four tables, in order. The records are
// expected in order of first appearance, with A as the sender of the first datagram. A new row
// needs sound headers throughout, because records() also expects every frame length in the grand
// total.
void TestTrafficTotals::records_data()
{
    QTest::addColumn<QList<TTimedDatagram>>("datagrams");
    QTest::addColumn<QStringList>("conversations");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("endpoints");
    QTest::addColumn<QStringList>("protocols");

    // The sizes noted are 20 bytes of IPv4 header, 4 of ports and the filler: 20 + 4 + 36 = 60.
    // The frame lengths in the row add 14 for an Ethernet header, so 60 becomes 74 and 40 becomes
    // 54.
    const QByteArray tcpOut = MakeDatagram(6, "10.0.0.1", "10.0.0.2", Ports(1025, 80, 36));  // 60
    const QByteArray tcpBack = MakeDatagram(6, "10.0.0.2", "10.0.0.1", Ports(80, 1025, 16)); // 40
    QTest::newRow("a reply joins the conversation its request began")
        << QList<TTimedDatagram>{{tcpOut, 1.0, 74}, {tcpBack, 1.5, 54}, {tcpOut, 3.25, 74}}
        << QStringList{"ip 10.0.0.1 10.0.0.2 2/148 1/54 1.000..3.250"}
        << QStringList{"tcp 10.0.0.1:1025 10.0.0.2:80 2/148 1/54 1.000..3.250"}
        << QStringList{"10.0.0.1 2/148 1/54 1.000..3.250", "10.0.0.2 1/54 2/148 1.000..3.250"}
        << QStringList{"6 3/202 1.000..3.250"};

    // Both ends have one address, so the pair cannot tell directions apart and all three datagrams
    // count as A to B, 3/96. The ports can: 2/64 out and 1/32 back. The single endpoint both sends
    // and receives each datagram, hence 3/96 twice.
    const QByteArray self
        = MakeDatagram(17, "127.0.0.1", "127.0.0.1", Ports(47001, 47002, 8)); // 32
    const QByteArray selfBack = MakeDatagram(17, "127.0.0.1", "127.0.0.1", Ports(47002, 47001, 8));
    QTest::newRow("to itself: A to B by address, by port between ports")
        << QList<TTimedDatagram>{{self, 0, -1}, {selfBack, 2, -1}, {self, 4, -1}}
        << QStringList{"ip 127.0.0.1 127.0.0.1 3/96 0/0 0.000..4.000"}
        << QStringList{"udp 127.0.0.1:47001 127.0.0.1:47002 2/64 1/32 0.000..4.000"}
        << QStringList{"127.0.0.1 3/96 3/96 0.000..4.000"} << QStringList{"17 3/96 0.000..4.000"};

    // The second datagram has fragment offset 23, so its payload starts in the middle of the
    // transport data. Read as ports, its filler would make up a conversation that does not exist.
    // It still counts for addresses and protocol: 116 + 100 = 216 bytes, against 116 between
    // ports.
    const QByteArray first = MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(7001, 7000, 92)); // 116
    const QByteArray later
        = MakeDatagram(17, "10.0.0.1", "10.0.0.2", QByteArray(80, 'f'), 0x0017); // 100
    QTest::newRow("a later fragment has no ports: address pair only")
        << QList<TTimedDatagram>{{first, 0, -1}, {later, 0.001, -1}}
        << QStringList{"ip 10.0.0.1 10.0.0.2 2/216 0/0 0.000..0.001"}
        << QStringList{"udp 10.0.0.1:7001 10.0.0.2:7000 1/116 0/0 0.000..0.000"}
        << QStringList{"10.0.0.1 2/216 0/0 0.000..0.001", "10.0.0.2 0/0 2/216 0.000..0.001"}
        << QStringList{"17 2/216 0.000..0.001"};

    const QByteArray tcp53 = MakeDatagram(6, "10.0.0.1", "10.0.0.2", Ports(53, 53, 16));   // 40
    const QByteArray udp53 = MakeDatagram(17, "10.0.0.2", "10.0.0.1", Ports(53, 53, 4));   // 28
    const QByteArray other = MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(1000, 53, 4)); // 28
    QTest::newRow("ports apart by protocol and by number")
        << QList<TTimedDatagram>{{tcp53, 0, -1}, {udp53, 1, -1}, {other, 2, -1}, {udp53, 3, -1}}
        << QStringList{"ip 10.0.0.1 10.0.0.2 2/68 2/56 0.000..3.000"}
        << QStringList{"tcp 10.0.0.1:53 10.0.0.2:53 1/40 0/0 0.000..0.000",
                       "udp 10.0.0.2:53 10.0.0.1:53 2/56 0/0 1.000..3.000",
                       "udp 10.0.0.1:1000 10.0.0.2:53 1/28 0/0 2.000..2.000"}
        << QStringList{"10.0.0.1 2/68 2/56 0.000..3.000", "10.0.0.2 2/56 2/68 0.000..3.000"}
        << QStringList{"6 1/40 0.000..0.000", "17 3/84 1.000..3.000"};

    // The flows alternate, so each datagram has to find its record again instead of the one used
    // last. Times 5, 9, 7 must give the span 5 to 9 and times 2, 1 the span 1 to 2: the least and
    // the greatest, not the first and last seen. Neither protocol has ports, so that table stays
    // empty.
    const QByteArray icmp = MakeDatagram(1, "192.168.1.9", "10.0.0.1", QByteArray(8, 'p')); // 28
    const QByteArray gre = MakeDatagram(47, "10.0.0.3", "10.0.0.4", QByteArray(20, 'g'));   // 40
    QTest::newRow("flows taking turns, times out of order")
        << QList<TTimedDatagram>{{icmp, 5, -1},
                                 {gre, 2, -1},
                                 {icmp, 9, -1},
                                 {gre, 1, -1},
                                 {icmp, 7, -1}}
        << QStringList{"ip 192.168.1.9 10.0.0.1 3/84 0/0 5.000..9.000",
                       "ip 10.0.0.3 10.0.0.4 2/80 0/0 1.000..2.000"}
        << QStringList{}
        << QStringList{"192.168.1.9 3/84 0/0 5.000..9.000", "10.0.0.1 0/0 3/84 5.000..9.000",
                       "10.0.0.3 2/80 0/0 1.000..2.000", "10.0.0.4 0/0 2/80 1.000..2.000"}
        << QStringList{"1 3/84 5.000..9.000", "47 2/80 1.000..2.000"};
}

void TestTrafficTotals::records()
{
    QFETCH(QList<TTimedDatagram>, datagrams);
    QFETCH(QStringList, conversations);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, endpoints);
    QFETCH(QStringList, protocols);
    const TTrafficTotals totals = TotalsOf(datagrams);
    QCOMPARE(ConversationLines(totals.Conversations()), conversations);
    QCOMPARE(ConversationLines(totals.PortConversations()), ports);
    QCOMPARE(EndpointLines(totals.Endpoints()), endpoints);
    QCOMPARE(ProtocolLines(totals.Protocols()), protocols);
    // Summed here straight from the row's frame lengths, independently of the tables, to check the
    // grand total against them.
    TTrafficCount all;
    for (const TTimedDatagram &d : datagrams)
        all.Add(std::uint32_t(d.FrameLength < 0 ? d.Bytes.size() : d.FrameLength));
    QCOMPARE(totals.Total(), all);
}

void TestTrafficTotals::unsoundHeadersCountNowhere_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("counted");
    // 28 bytes: 20 of header, 4 of ports, 4 of filler. The first rows are made from it by a single
    // change each, so that change alone decides the result.
    const QByteArray sound = MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(1, 2, 4));
    QTest::newRow("sound") << sound << true;
    // One byte less than the shortest IPv4 header.
    QTest::newRow("19 bytes") << sound.left(19) << false;
    QByteArray version6 = sound;
    // The high half of the first byte is the version, now 6, and the low half still says five
    // words of header. The other bytes are untouched.
    version6[0] = char(0x65);
    QTest::newRow("version 6") << version6 << false;
    // Four words are 16 bytes, below the 20 that every IPv4 header has, although enough bytes
    // follow.
    DatagramFields shortHeader;
    shortHeader.HeaderWords = 4;
    shortHeader.Transport = Ports(1, 2, 4);
    QTest::newRow("header length 16") << BuildDatagram(shortHeader) << false;
    // 40 bytes of options make the longest header IPv4 allows, 60 bytes. Cut to 59, the header is
    // no longer whole and the datagram must not count, even though its addresses are there.
    DatagramFields options;
    options.Options = QByteArray(40, '\x01');
    options.Transport = Ports(1, 2, 4);
    const QByteArray withOptions = BuildDatagram(options);
    QTest::newRow("options received") << withOptions << true;
    QTest::newRow("options cut short") << withOptions.left(59) << false;
    // The same fields serve three rows, with only TotalLength changed in between. 19 cannot even
    // hold the header and is refused. 0 and 9000 are accepted: the first is what segmentation
    // offload leaves, the second claims more than the bytes at hand.
    DatagramFields lengthBelowHeader;
    lengthBelowHeader.Transport = Ports(1, 2, 4);
    lengthBelowHeader.TotalLength = 19;
    QTest::newRow("total length 19") << BuildDatagram(lengthBelowHeader) << false;
    lengthBelowHeader.TotalLength = 0;
    QTest::newRow("total length 0 (offload)") << BuildDatagram(lengthBelowHeader) << true;
    lengthBelowHeader.TotalLength = 9000;
    QTest::newRow("total length beyond what came") << BuildDatagram(lengthBelowHeader) << true;
}

void TestTrafficTotals::unsoundHeadersCountNowhere()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, counted);
    int uncounted = 0;
    // The frame length of 99 plays no part in whether a datagram counts. Every accepted row has
    // two different addresses, which is why one conversation and two endpoints are expected below.
    const TTrafficTotals totals = TotalsOf({{bytes, 0, 99}}, &uncounted);
    QCOMPARE(uncounted, counted ? 0 : 1);
    QCOMPARE(totals.Total().Datagrams, counted ? 1ULL : 0ULL);
    QCOMPARE(totals.Conversations().size(), counted ? 1U : 0U);
    QCOMPARE(totals.Endpoints().size(), counted ? 2U : 0U);
}

void TestTrafficTotals::historyCountsEachSecond()
{
    const QByteArray d = MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(1, 2, 4)); // 28
    // Seconds 0, 0, 2, then an earlier one (1) and one before all (-1: before the epoch's
    // second boundary the floor goes down).
    const TTrafficTotals totals
        = TotalsOf({{d, 0.1, 100}, {d, 0.9, 50}, {d, 2.5, 10}, {d, 1.0, 7}, {d, -0.5, 3}});
    // Only seconds with traffic are expected, in rising order whatever the order of arrival: -1,
    // 0, 1 and 2 relative to FirstSecond. The datagrams at 0.1 and 0.9 share one second, 100 + 50
    // = 150 bytes.
    const auto &seconds = totals.History().Seconds();
    QCOMPARE(int(seconds.size()), 4);
    const std::int64_t s0 = FirstSecond;
    QCOMPARE(seconds[0].Second, s0 - 1);
    QCOMPARE(seconds[1].Second, s0);
    QCOMPARE(seconds[1].Count, (TTrafficCount{2, 150}));
    QCOMPARE(seconds[2].Second, s0 + 1);
    QCOMPARE(seconds[2].Count, (TTrafficCount{1, 7}));
    QCOMPARE(seconds[3].Second, s0 + 2);
    // The end second is excluded: 150 + 7 = 157 bytes in three datagrams. With second s0 + 2
    // included it would be four datagrams and 167 bytes.
    QCOMPARE(totals.History().Sum(s0, s0 + 2), (TTrafficCount{3, 157}));
    // The peak is the count of the busiest single second in the range, not a sum over it.
    QCOMPARE(totals.History().Peak(s0 - 1, s0 + 3), (TTrafficCount{2, 150}));
    // The span keeps the microseconds of the datagrams themselves, not the starts of their
    // seconds, and the datagram added last moves its beginning back.
    QCOMPARE(totals.Span().FirstUs, TimeOf(-0.5));
    QCOMPARE(totals.Span().LastUs, TimeOf(2.5));
}

void TestTrafficTotals::keeperFollowsTheList()
{
    // Declared before the keeper, which is built on it, so the list is destroyed after the keeper.
    TPacketListModel list;
    const QByteArray a = MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(1, 2, 4));
    const QByteArray b = MakeDatagram(6, "10.0.0.3", "10.0.0.1", Ports(80, 1025, 16));
    StageBytes(list, a, TimeOf(0));
    list.CommitStaged();
    TTrafficKeeper keeper(list); // counts the rows already there
    QCOMPARE(keeper.Totals().Total().Datagrams, 1ULL);
    // The next commit brings one row that counts and one that does not. The ten bytes of the
    // second must raise Uncounted and leave the totals alone.
    StageBytes(list, b, TimeOf(1));
    StageBytes(list, a.left(10), TimeOf(2));           // a row with no header to count
    QCOMPARE(keeper.Totals().Total().Datagrams, 1ULL); // staged rows are not counted yet
    list.CommitStaged();
    QCOMPARE(keeper.Totals().Total().Datagrams, 2ULL);
    QCOMPARE(keeper.Uncounted(), 1ULL);
    QCOMPARE(keeper.Totals().Conversations().size(), 2U);

    // Attached only now, so the counts below cover the filter change and the clearing and nothing
    // earlier.
    QSignalSpy about(&keeper, &TTrafficKeeper::AboutToReset);
    QSignalSpy reset(&keeper, &TTrafficKeeper::WasReset);
    // The keeper counts all rows unless SetShownOnly(true) was called, so a filter on the list
    // must neither change the totals nor announce a reset.
    list.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("tcp")));
    QCOMPARE(reset.count(), 0); // every row still counts
    QCOMPARE(keeper.Totals().Total().Datagrams, 2ULL);
    list.Clear();
    // Clearing announces itself once before and once after, and empties the uncounted tally along
    // with the totals.
    QCOMPARE(about.count(), 1);
    QCOMPARE(reset.count(), 1);
    QVERIFY(keeper.Totals().IsEmpty());
    QCOMPARE(keeper.Uncounted(), 0ULL);
    QVERIFY(keeper.Totals().Conversations().empty());
    // Counting goes on after a reset. The first time must be that of this row: a span left over
    // from before the clearing would still begin at 0.
    StageBytes(list, b, TimeOf(5));
    list.CommitStaged();
    QCOMPARE(keeper.Totals().Total().Datagrams, 1ULL);
    QCOMPARE(keeper.Totals().Span().FirstUs, TimeOf(5));
}

void TestTrafficTotals::keeperCountsTheShownRows()
{
    TPacketListModel list;
    const QByteArray udp = MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(1, 2, 4));     // 28
    const QByteArray tcp = MakeDatagram(6, "10.0.0.3", "10.0.0.1", Ports(80, 1025, 16)); // 40
    // Rows 0 and 2 are UDP, rows 1 and 3 TCP: 2 x 28 + 2 x 40 = 136 bytes.
    for (int i = 0; i < 4; ++i)
        StageBytes(list, i % 2 ? tcp : udp, TimeOf(i));
    list.CommitStaged();
    TTrafficKeeper keeper(list);
    QSignalSpy reset(&keeper, &TTrafficKeeper::WasReset);
    keeper.SetShownOnly(true); // no filter: the same totals, no reset
    QCOMPARE(reset.count(), 0);
    QCOMPARE(keeper.Totals().Total(), (TTrafficCount{4, 136}));

    // Now that only shown rows count, the filter changes the totals and brings a reset. The two
    // TCP rows remain, 80 bytes, and the span begins with row 1, the first one shown.
    list.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("tcp")));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(keeper.Totals().Total(), (TTrafficCount{2, 80}));
    QCOMPARE(keeper.Totals().Conversations().size(), 1U);
    QCOMPARE(keeper.Totals().Span().FirstUs, TimeOf(1));
    // Rows committed under the filter: the shown ones count.
    StageBytes(list, tcp, TimeOf(10));
    StageBytes(list, udp, TimeOf(11));
    list.CommitStaged();
    // Of the two rows committed only the TCP one is shown: 80 + 40 = 120 bytes.
    QCOMPARE(keeper.Totals().Total(), (TTrafficCount{3, 120}));
    // A commit of hidden rows only.
    StageBytes(list, udp, TimeOf(12));
    list.CommitStaged();
    QCOMPARE(keeper.Totals().Total(), (TTrafficCount{3, 120}));
    // Every row again once the restriction goes, those committed meanwhile included.
    keeper.SetShownOnly(false);
    // Lifting the restriction while a filter hides rows resets once more. The count is back to all
    // seven rows: four UDP of 28 bytes and three TCP of 40, 112 + 120 = 232.
    QCOMPARE(reset.count(), 2);
    QCOMPARE(keeper.Totals().Total(), (TTrafficCount{7, 232}));
    keeper.SetShownOnly(true);
    QCOMPARE(keeper.Totals().Total(), (TTrafficCount{3, 120}));
    // An empty filter shows every row, so the totals agree with the unrestricted ones although the
    // restriction is still on.
    list.SetDisplayFilter(TDisplayFilter());
    QCOMPARE(keeper.Totals().Total(), (TTrafficCount{7, 232}));
}

void TestTrafficTotals::filesAgainstTshark_data()
{
    // Fills the columns "file" and "tsharkArguments" that the test fetches. Two values of "file"
    // are special there: "absent" skips the row, and an empty one asks for the crafted file.
    AddTsharkFileRows();
}

void TestTrafficTotals::filesAgainstTshark()
{
    QFETCH(QString, file);
    QFETCH(QStringList, tsharkArguments);
    if (file == QLatin1String("absent"))
        QSKIP("the shared capture files (" VQ_CAPTURES_DIR ") are not beside this checkout");
    if (!TsharkInstalled())
        QSKIP("tshark is not installed: nothing to compare with");
    // Deletes its folder when the test ends, so it is declared out here and not in the block that
    // writes the crafted file: tshark reads that file again further down.
    QTemporaryDir folder;
    if (file.isEmpty()) {
        file = folder.filePath(QStringLiteral("crafted.pcap"));
        QVERIFY(WriteCraftedTrafficFile(file));
    }
    const TTrafficTotals ours = TotalsOfFile(file);
    const TSharkTables ip = RunTshark(file, QStringLiteral("ip"), tsharkArguments);
    QVERIFY2(ip.Ran, qPrintable(ip.Error));

    // Conversations: the same pairs, A the same end, the same counts and times. tshark's times
    // start at the file's first frame, ours at the first datagram counted: both are compared
    // from their earliest conversation.
    QCOMPARE(int(ours.Conversations().size()), int(ip.Conversations.size()));
    // Starts above any real time so that the first conversation replaces it. With no conversations
    // it is never used, since the loop below has nothing to compare.
    double theirOrigin = 1e300;
    for (const TSharkConversation &t : ip.Conversations)
        theirOrigin = std::min(theirOrigin, t.Start);
    // The key is A then B, so a conversation whose ends are the other way round is not found.
    // Together with the equal number of conversations this checks which end is A as well as the
    // pairs.
    QHash<QString, const TConversation *> byPair;
    for (const TConversation &c : ours.Conversations())
        byPair.insert(c.A.Text() + u' ' + c.B.Text(), &c);
    for (const TSharkConversation &t : ip.Conversations) {
        const TConversation *c = byPair.value(t.A + u' ' + t.B);
        QVERIFY2(c != nullptr, qPrintable(t.A + u' ' + t.B));
        QCOMPARE(c->AToB.Datagrams, t.FramesAToB);
        QCOMPARE(c->BToA.Datagrams, t.FramesBToA);
        // tshark gives the bytes of its conversations as text, so SameBytes compares a number with
        // that text instead of QCOMPARE comparing two numbers.
        QVERIFY2(SameBytes(c->AToB.Bytes, t.BytesAToB), qPrintable(t.BytesAToB));
        QVERIFY2(SameBytes(c->BToA.Bytes, t.BytesBToA), qPrintable(t.BytesBToA));
        QVERIFY2(SameBytes(c->Total().Bytes, t.Bytes), qPrintable(t.Bytes));
        // Subtracted as integer microseconds first, then turned into seconds, so the large epoch
        // value costs no precision.
        const double start = double(c->Span.FirstUs - ours.Span().FirstUs) / 1e6;
        // One and a half microseconds allow for rounding in the difference of tshark's two decimal
        // start times.
        QVERIFY2(SameSeconds(start, t.Start - theirOrigin, 1.5e-6),
                 qPrintable(QStringLiteral("%1 against %2").arg(start).arg(t.Start)));
        // Half a unit of the fourth decimal, for a duration rounded to four places, plus a trifle
        // for binary fractions at the very edge.
        QVERIFY(SameSeconds(double(c->Span.DurationUs()) / 1e6, t.Duration, 0.00005 + 1e-9));
    }

    // Endpoints: exact bytes both ways.
    QCOMPARE(int(ours.Endpoints().size()), int(ip.Endpoints.size()));
    QHash<QString, const TEndpoint *> byAddress;
    for (const TEndpoint &e : ours.Endpoints())
        byAddress.insert(e.Address.Text(), &e);
    for (const TSharkEndpoint &t : ip.Endpoints) {
        const TEndpoint *e = byAddress.value(t.Address);
        QVERIFY2(e != nullptr, qPrintable(t.Address));
        QCOMPARE(e->Total().Datagrams, t.Packets);
        QCOMPARE(e->Total().Bytes, t.Bytes);
        // What tshark calls Tx is our Sent and Rx our Received. Both are checked besides the sum,
        // because swapped directions would leave the sum right.
        QCOMPARE(e->Sent, (TTrafficCount{t.TxPackets, t.TxBytes}));
        QCOMPARE(e->Received, (TTrafficCount{t.RxPackets, t.RxBytes}));
    }

    // UDP between ports, every fragment on its own (as the list shows them): first fragments
    // carry the ports.
    const TSharkTables udp = RunTshark(file, QStringLiteral("udp"),
                                       tsharkArguments + QStringList{"-o", "ip.defragment:FALSE"});
    QVERIFY2(udp.Ran, qPrintable(udp.Error));
    int ourUdp = 0;
    const QHash<QString, const TConversation *> byEnds = UdpByEnds(ours, ourUdp);
    // The count and not the size of the hash, which would hide two conversations with the same
    // ends.
    QCOMPARE(ourUdp, int(udp.Conversations.size()));
    for (const TSharkConversation &t : udp.Conversations) {
        const TConversation *c = byEnds.value(t.A + u' ' + t.B);
        QVERIFY2(c != nullptr, qPrintable(t.A + u' ' + t.B));
        QCOMPARE(c->AToB.Datagrams, t.FramesAToB);
        QCOMPARE(c->BToA.Datagrams, t.FramesBToA);
        QVERIFY(SameBytes(c->Total().Bytes, t.Bytes));
    }
}

// IPv6 conversations and endpoints beside IPv4 ones, against tshark's tables of each family:
// the extension headers walked past for the ports, a later fragment in its addresses'
// conversation and in no ports' one, ICMPv6, a datagram to itself; UDP between ports of both
// families in one table, as tshark's conv,udp has them.
void TestTrafficTotals::bothFamiliesAgainstTshark()
{
    if (!TsharkInstalled())
        QSKIP("tshark is not installed: nothing to compare with");
    // The two Ethernet addresses, twelve bytes. With the two-byte type that follows, every frame
    // has a 14-byte link header.
    const QByteArray macs = QByteArray::fromHex("00112233445566778899aabb");
    // Type 86dd marks IPv6. The -1 says that the capture kept the frame whole.
    const auto frame6 = [&macs](const QByteArray &datagram) {
        return qMakePair(macs + QByteArray::fromHex("86dd") + datagram, -1);
    };
    const auto udp6
        = [](const char *from, const char *to, std::uint16_t sport, std::uint16_t dport, int size) {
              return WithIpv6Checksums(
                  Ipv6Datagram(17, UdpDatagram(sport, dport, QByteArray(size, 'u')), from, to));
          };
    // These make four IPv6 address pairs: the first two hosts, the multicast one, the TCP one and
    // ::1 to itself. Between UDP ports there are three conversations, one of them IPv4. A frame
    // added or removed here changes the numbers 4 and 3 expected below.
    const QList<QPair<QByteArray, int>> frames{
        frame6(udp6("2001:db8::1", "2001:db8::2", 40000, 53, 20)),
        frame6(udp6("2001:db8::2", "2001:db8::1", 53, 40000, 120)),
        frame6(udp6("2001:db8::1", "2001:db8::2", 40000, 53, 20)),
        frame6(WithIpv6Checksums(
            Ipv6Datagram(0, HopByHopHeader(17, {}) + UdpDatagram(5353, 5353, QByteArray(9, 'm')),
                         "fe80::1", "ff02::fb"))),
        frame6(WithIpv6Checksums(Ipv6Datagram(6, TcpSegment(50000, 443, 1, 0, 0x002, 100),
                                              "2001:db8::1", "2001:db8:1::3"))),
        frame6(Ipv6Datagram(44, FragmentHeader(17, 1232, false, 4) + QByteArray(40, 'f'),
                            "2001:db8::2", "2001:db8::1")),
        frame6(WithIpv6Checksums(Ipv6Datagram(58, ControlMessage(128, 0, Be32(1)), "::1", "::1"))),
        qMakePair(EthernetFrame(WithChecksums(
                      Datagram(17, UdpHeader(1000, 2000, 0), "10.0.0.1", "10.0.0.2"))),
                  -1),
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("both.pcap"));
    QVERIFY(WriteFrames(file, DLT_EN10MB, frames, [](int i) { return TimeOf(i * 0.5); }));
    const TTrafficTotals ours = TotalsOfFile(file, true);

    const TSharkTables ipv6 = RunTshark(file, QStringLiteral("ipv6"),
                                        {"-o", "ipv6.defragment:FALSE"}, QStringLiteral("ipv6"));
    QVERIFY2(ipv6.Ran, qPrintable(ipv6.Error));
    QHash<QString, const TConversation *> byPair;
    int ourIpv6 = 0;
    for (const TConversation &c : ours.Conversations()) {
        // The totals hold both families in one table, whereas tshark's table here has only IPv6,
        // so the IPv4 pair is left out before counting.
        if (c.A.Family != TNetAddress::FamilyIPv6)
            continue;
        ++ourIpv6;
        byPair.insert(c.A.Text() + u' ' + c.B.Text(), &c);
    }
    QCOMPARE(ourIpv6, int(ipv6.Conversations.size()));
    // The fixed number guards against both sides agreeing on too few, for instance on none.
    QCOMPARE(ourIpv6, 4);
    // tshark's IPv6 tables leave a later fragment out (reassembling or not), where its IPv4
    // tables count one: the totals count every row the list shows, the fragment's frame (102
    // bytes, 2001:db8::2 to 2001:db8::1) too.
    const QString fragmentFrom = QStringLiteral("2001:db8::2");
    const QString fragmentTo = QStringLiteral("2001:db8::1");
    // Ethernet header, IPv6 header, fragment header and 40 bytes of payload: 102.
    constexpr quint64 FragmentBytes = 14 + 40 + 8 + 40;
    for (const TSharkConversation &t : ipv6.Conversations) {
        const TConversation *c = byPair.value(t.A + u' ' + t.B);
        QVERIFY2(c != nullptr, qPrintable(t.A + u' ' + t.B));
        // 2001:db8::1 sent the first frame and so is A. The fragment comes from the other host,
        // which is why the extra datagram and its bytes are looked for in B to A only.
        const bool fragment = t.A == fragmentTo && t.B == fragmentFrom;
        QCOMPARE(c->AToB.Datagrams, t.FramesAToB);
        QCOMPARE(c->BToA.Datagrams, t.FramesBToA + (fragment ? 1 : 0));
        QVERIFY2(SameBytes(c->AToB.Bytes, t.BytesAToB), qPrintable(t.BytesAToB));
        // Our extra bytes are taken off before the comparison because tshark's figure is text and
        // cannot be added to.
        QVERIFY2(SameBytes(c->BToA.Bytes - (fragment ? FragmentBytes : 0), t.BytesBToA),
                 qPrintable(t.BytesBToA));
    }
    int ourEndpoints = 0;
    QHash<QString, const TEndpoint *> byAddress;
    for (const TEndpoint &e : ours.Endpoints()) {
        if (e.Address.Family != TNetAddress::FamilyIPv6)
            continue;
        ++ourEndpoints;
        byAddress.insert(e.Address.Text(), &e);
    }
    // Equal in spite of the fragment, since both of its addresses also have frames that tshark
    // counts.
    QCOMPARE(ourEndpoints, int(ipv6.Endpoints.size()));
    for (const TSharkEndpoint &t : ipv6.Endpoints) {
        const TEndpoint *e = byAddress.value(t.Address);
        QVERIFY2(e != nullptr, qPrintable(t.Address));
        const TTrafficCount sent{t.TxPackets, t.TxBytes};
        const TTrafficCount received{t.RxPackets, t.RxBytes};
        const TTrafficCount fragment{1, FragmentBytes};
        // The fragment was sent by one address and received by the other, so each of the two gets
        // it in one direction only.
        QCOMPARE(e->Sent, t.Address == fragmentFrom ? sent + fragment : sent);
        QCOMPARE(e->Received, t.Address == fragmentTo ? received + fragment : received);
    }

    const TSharkTables udp = RunTshark(
        file, QStringLiteral("udp"), {"-o", "ipv6.defragment:FALSE", "-o", "ip.defragment:FALSE"});
    QVERIFY2(udp.Ran, qPrintable(udp.Error));
    int ourUdp = 0;
    const QHash<QString, const TConversation *> byEnds = UdpByEnds(ours, ourUdp);
    QCOMPARE(ourUdp, int(udp.Conversations.size()));
    // 40000 with 53, 5353 with 5353, and the IPv4 pair 1000 and 2000. The IPv6 fragment adds none,
    // having no ports to read.
    QCOMPARE(ourUdp, 3);
    for (const TSharkConversation &t : udp.Conversations) {
        const TConversation *c = byEnds.value(t.A + u' ' + t.B);
        QVERIFY2(c != nullptr, qPrintable(t.A + u' ' + t.B));
        QCOMPARE(c->AToB.Datagrams, t.FramesAToB);
        QCOMPARE(c->BToA.Datagrams, t.FramesBToA);
    }
}

// A row keeps its frame's length on the wire: the link header, and what the capture cut.
void TestTrafficTotals::frameLengthsOfAFile()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("crafted.pcap"));
    // Each pair is a whole frame and the number of bytes the capture kept of it, a negative number
    // meaning all.
    const QList<QPair<QByteArray, int>> frames = CraftedTrafficFrames();
    QVERIFY(WriteFrames(file, DLT_EN10MB, frames, [](int i) { return TimeOf(i); }));
    TPacketListModel list;
    // Every frame has to give a row, in order, for the loop to compare row and frame by the same
    // index.
    QCOMPARE(ReadCaptureInto(list, file), frames.size());
    QCOMPARE(list.TotalRows(), frames.size());
    for (int row = 0; row < list.TotalRows(); ++row) {
        const PacketCopy copy = list.StoredPacket(row);
        QCOMPARE(copy.FrameLength, std::uint32_t(frames[row].first.size()));
        // The wire length comes from the whole frame, the stored length from the part kept without
        // its 14-byte link header. A 74-byte frame kept whole would give 74 and 60; cut to 54
        // bytes, still 74 but 40.
        const int kept
            = frames[row].second < 0 ? int(frames[row].first.size()) : frames[row].second;
        QCOMPARE(copy.Length, std::uint32_t(kept - 14));
    }
}

// Runs under a QCoreApplication, without a display: the list model and the keeper need no widgets.
QTEST_GUILESS_MAIN(TestTrafficTotals)
#include "tst_traffictotals.moc"
