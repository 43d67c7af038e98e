// Decoding of datagrams into row texts, the time format and the removal of link headers.
#include "app/ipheader.h"
#include "app/linklayer.h"
#include "app/packettexts.h"
#include "datagrambuilder.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include <pcap/dlt.h>

#include <cstdlib>
#include <ctime>

namespace {

using Row = QStringList; // source, destination, protocol, size, source port, destination port

// Joins the columns from SourceAddress up to ColumnCount into one list, so a whole row is compared
// at once. The time text is not in that range, so decodesDatagram checks it separately.
Row RowOf(const PacketTexts &texts)
{
    Row row;
    for (int column = PacketTexts::SourceAddress; column < PacketTexts::ColumnCount; ++column)
        row << texts[column];
    return row;
}

// Builds a timestamp in microseconds since the epoch from a UTC calendar time. The zone is given
// explicitly, so a TZ set by a test does not shift the input. The us argument holds the whole
// fraction of the second: 7000 means 7 ms.
std::int64_t UtcMicroseconds(int year, int month, int day, int h, int m, int s, int us)
{
    const QDateTime utc(QDate(year, month, day), QTime(h, m, s), QTimeZone::utc());
    return utc.toMSecsSinceEpoch() * 1000 + us;
}

void SetTimeZone(const char *zone)
{
    qputenv("TZ", zone);
    // The C library caches the zone. Without tzset, a later local time conversion could still use
    // the previous TZ value.
    tzset();
}

} // namespace

// Qt Test runs the private slots: initTestCase once at the start, cleanup after each test function
// and data row, and each function with a _data partner once per row of that partner. The zone and
// default locale are process-wide, which is why cleanup has to put them back.
class TestPacketDecoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void decodesDatagram_data();
    void decodesDatagram();
    void protocolNamesCoverTheTable();
    void arrivalTime_data();
    void arrivalTime();
    void arrivalTimeIsLocal();
    void timeSeparatorFollowsLocale_data();
    void timeSeparatorFollowsLocale();
    void findsIPv4Datagram_data();
    void findsIPv4Datagram();
};

void TestPacketDecoding::initTestCase()
{
    // Expected times are written in UTC, so the zone of the machine must not leak into the first
    // test.
    SetTimeZone("UTC");
}

void TestPacketDecoding::cleanup()
{
    // Runs even when a QCOMPARE has failed and left the test early, so a changed zone or locale
    // cannot spread to the next row.
    SetTimeZone("UTC");
    QLocale::setDefault(QLocale::c());
}

// Each row pairs received bytes with the six expected texts. Variants copy a base datagram and
// change one aspect, so a failing row points at one rule. A field that was not received, or does
// not apply, is expected as an empty text.
void TestPacketDecoding::decodesDatagram_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Row>("expected");

    DatagramFields tcp;
    // Ports gives 4 port bytes plus 36 more. With the 20-byte header that makes the expected size
    // of 60.
    tcp.Transport = Ports(1025, 80, 36);
    QTest::newRow("tcp") << BuildDatagram(tcp)
                         << Row{"10.0.0.1", "10.0.0.2", "TCP", "60", "1025", "80"};

    DatagramFields udp;
    udp.Protocol = 17;
    udp.Source = "192.168.1.7";
    udp.Destination = "224.0.0.251";
    udp.Transport = Ports(5353, 5353, 4 + 12);
    QTest::newRow("udp") << BuildDatagram(udp)
                         << Row{"192.168.1.7", "224.0.0.251", "UDP", "40", "5353", "5353"};

    DatagramFields icmp;
    icmp.Protocol = 1;
    icmp.Transport = Ports(0x0800, 0x1234, 60); // bytes that would read as ports
    QTest::newRow("icmp") << BuildDatagram(icmp)
                          << Row{"10.0.0.1", "10.0.0.2", "ICMP", "84", "", ""};

    DatagramFields ip0 = icmp;
    ip0.Protocol = 0;
    QTest::newRow("protocol 0") << BuildDatagram(ip0)
                                << Row{"10.0.0.1", "10.0.0.2", "IP", "84", "", ""};

    DatagramFields ip41 = icmp;
    ip41.Protocol = 41;
    // Protocol 41 has no entry in the name table, so the text stays empty instead of showing the
    // number.
    QTest::newRow("protocol 41") << BuildDatagram(ip41)
                                 << Row{"10.0.0.1", "10.0.0.2", "", "84", "", ""};

    DatagramFields routerAlert = tcp;
    // One option word makes the header 24 bytes, so the ports start at byte 24 and the size grows
    // from 60 to 64. A decoder that assumed 20 bytes would read the options as ports.
    routerAlert.Options = QByteArray::fromHex("94040000");
    QTest::newRow("tcp with one option word")
        << BuildDatagram(routerAlert) << Row{"10.0.0.1", "10.0.0.2", "TCP", "64", "1025", "80"};

    DatagramFields longOptions = udp;
    // 20 + 40 = 60 bytes is 15 words, the most the 4-bit header length can express. The size is 60
    // + 20 = 80.
    longOptions.Options = QByteArray(40, '\x01'); // no-operation options, the largest header
    QTest::newRow("udp with 40 option bytes")
        << BuildDatagram(longOptions)
        << Row{"192.168.1.7", "224.0.0.251", "UDP", "80", "5353", "5353"};

    DatagramFields cutAfterSource = tcp;
    cutAfterSource.Transport = Ports(1025, 80, 0).left(2);
    // Set by hand because only 22 bytes are built. Bytes 20 and 21 hold the source port, so it is
    // shown, while the destination port is missing.
    cutAfterSource.TotalLength = 60;
    QTest::newRow("tcp cut after the source port")
        << BuildDatagram(cutAfterSource) << Row{"10.0.0.1", "10.0.0.2", "TCP", "60", "1025", ""};

    DatagramFields headerOnly = udp;
    headerOnly.Transport.clear();
    headerOnly.TotalLength = 40;
    QTest::newRow("udp with no transport header received")
        << BuildDatagram(headerOnly) << Row{"192.168.1.7", "224.0.0.251", "UDP", "40", "", ""};

    DatagramFields optionsCut = tcp;
    optionsCut.HeaderWords = 15; // options claimed up to byte 60, ports at 60..63
    QTest::newRow("header length beyond the received bytes")
        << BuildDatagram(optionsCut) << Row{"10.0.0.1", "10.0.0.2", "TCP", "60", "", ""};

    DatagramFields badHeaderLength = udp;
    badHeaderLength.HeaderWords = 4; // below the minimum: no transport header to find
    QTest::newRow("header length below 5")
        << BuildDatagram(badHeaderLength) << Row{"192.168.1.7", "224.0.0.251", "UDP", "40", "", ""};

    DatagramFields longer = tcp;
    // The size column shows the length claimed in the header, 1500, although only 60 bytes are
    // present.
    longer.TotalLength = 1500;
    QTest::newRow("total length above what was received")
        << BuildDatagram(longer) << Row{"10.0.0.1", "10.0.0.2", "TCP", "1500", "1025", "80"};

    DatagramFields firstFragment = udp;
    firstFragment.FragmentWord = 0x2000; // more fragments, offset 0
    QTest::newRow("first fragment")
        << BuildDatagram(firstFragment)
        << Row{"192.168.1.7", "224.0.0.251", "UDP", "40", "5353", "5353"};

    DatagramFields laterFragment = udp;
    // The field counts units of 8 bytes, 185 * 8 = 1480. The bytes at the usual place still read
    // as 5353, so the empty ports show that the offset is checked.
    laterFragment.FragmentWord = 185; // offset 1480 bytes: payload where ports would be
    QTest::newRow("later fragment")
        << BuildDatagram(laterFragment) << Row{"192.168.1.7", "224.0.0.251", "UDP", "40", "", ""};

    DatagramFields offload = tcp;
    offload.Transport = Ports(38407, 39701, 2000);
    // With a zero length field the received length is shown instead: 20 + 4 + 2000 = 2024.
    offload.TotalLength = 0;
    QTest::newRow("total length 0 shows the received length")
        << BuildDatagram(offload) << Row{"10.0.0.1", "10.0.0.2", "TCP", "2024", "38407", "39701"};

    // Twelve bytes are not a complete header, and here the size stays 0 instead of becoming 12.
    // The protocol at byte 9 is still readable, but the source address starts at byte 12.
    QTest::newRow("total length 0 in a header cut short")
        << BuildDatagram(offload).left(12) << Row{"", "", "TCP", "0", "", ""};

    const QByteArray full = BuildDatagram(tcp);
    // The source address takes bytes 12 to 15 and the destination 16 to 19, so one missing byte
    // loses only the destination.
    QTest::newRow("19 bytes") << full.left(19) << Row{"10.0.0.1", "", "TCP", "60", "", ""};
    QTest::newRow("10 bytes") << full.left(10) << Row{"", "", "TCP", "60", "", ""};
    // The protocol is byte 9, the tenth byte, so it is present in the row above and gone here.
    QTest::newRow("9 bytes") << full.left(9) << Row{"", "", "", "60", "", ""};
    // The total length takes bytes 2 and 3. Half of it is not enough to show a size.
    QTest::newRow("3 bytes") << full.left(3) << Row{"", "", "", "", "", ""};
}

void TestPacketDecoding::decodesDatagram()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Row, expected);
    const auto copy = ExactCopy(bytes);
    const std::int64_t time = UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000);
    const PacketTexts texts = DecodePacket(copy.get(), std::size_t(bytes.size()), time);
    QCOMPARE(RowOf(texts), expected);
    // 7000 microseconds are 7 ms, padded to three digits.
    QCOMPARE(texts[PacketTexts::Time], QStringLiteral("09:05:03:007"));
}

void TestPacketDecoding::protocolNamesCoverTheTable()
{
    const QMap<int, QString> named = {{0, "IP"},   {1, "ICMP"}, {2, "IGMP"}, {3, "GGP"}, {6, "TCP"},
                                      {12, "PUP"}, {17, "UDP"}, {22, "IDP"}, {77, "ND"}};
    // Equal sizes together with the loop below rule out both missing and surplus entries in
    // ProtocolNames.
    QCOMPARE(int(ProtocolNames.size()), named.size());
    for (int protocol = 0; protocol < 256; ++protocol) {
        DatagramFields fields;
        fields.Protocol = std::uint8_t(protocol);
        fields.Transport = Ports(1, 2, 4);
        const QByteArray bytes = BuildDatagram(fields);
        // The temporary copy lives until the end of this statement, long enough for the decode
        // call that reads through its pointer.
        const PacketTexts texts
            = DecodePacket(ExactCopy(bytes).get(), std::size_t(bytes.size()), 0);
        // QMap::value gives an empty string for a protocol without an entry, which is the text
        // expected for unnamed protocols.
        QCOMPARE(texts[PacketTexts::Protocol], named.value(protocol));
        // The transport bytes are the same for all 256 protocols, so only the protocol number
        // decides whether ports appear.
        const bool ports = protocol == 6 || protocol == 17;
        QCOMPARE(texts[PacketTexts::SourcePort], ports ? QStringLiteral("1") : QString());
        QCOMPARE(texts[PacketTexts::DestinationPort], ports ? QStringLiteral("2") : QString());
    }
}

void TestPacketDecoding::arrivalTime_data()
{
    QTest::addColumn<qint64>("timestampUs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << qint64(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000))
                             << "09:05:03:007";
    QTest::newRow("microseconds are cut, not rounded")
        << qint64(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7999)) << "09:05:03:007";
    QTest::newRow("last millisecond of the day")
        << qint64(UtcMicroseconds(2023, 12, 31, 23, 59, 59, 999999)) << "23:59:59:999";
    QTest::newRow("midnight") << qint64(UtcMicroseconds(2024, 2, 29, 0, 0, 0, 0)) << "00:00:00:000";
    // One microsecond before the epoch belongs to the last second of the previous day. Division
    // that rounds toward zero would give second 0 with a negative remainder, so the split has to
    // round down.
    QTest::newRow("before the epoch") << qint64(-1) << "23:59:59:999";
}

void TestPacketDecoding::arrivalTime()
{
    QFETCH(qint64, timestampUs);
    QFETCH(QString, expected);
    QCOMPARE(FormatArrivalTime(timestampUs), expected);
}

void TestPacketDecoding::arrivalTimeIsLocal()
{
    // Needs the system's time zone data for this zone. The two dates lie on either side of the
    // summer time change, so a fixed offset would fail one of them.
    SetTimeZone("Europe/Madrid");
    // 09:05 UTC is 10:05 in Madrid in winter and 11:05 in summer.
    QCOMPARE(FormatArrivalTime(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000)),
             QStringLiteral("10:05:03:007"));
    QCOMPARE(FormatArrivalTime(UtcMicroseconds(2024, 7, 2, 9, 5, 3, 7000)),
             QStringLiteral("11:05:03:007"));
}

void TestPacketDecoding::timeSeparatorFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C") << QLocale::c() << "09:05:03:007";
    QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << "09:05:03:007";
    // The locale's separator also stands before the milliseconds.
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland) << "09.05.03.007";
}

void TestPacketDecoding::timeSeparatorFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    // FormatArrivalTime takes no locale argument, so the default locale is the way to vary it.
    QLocale::setDefault(locale);
    QCOMPARE(FormatArrivalTime(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000)), expected);
}

// Each row gives a link type, a frame and the offset at which the IPv4 datagram should be found.
// The offset equals the length of the link header, tags included.
void TestPacketDecoding::findsIPv4Datagram_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("offset"); // where the datagram starts; -1 for none

    DatagramFields fields;
    fields.Transport = Ports(1025, 80, 16);
    const QByteArray ip = BuildDatagram(fields);
    const QByteArray macs = QByteArray::fromHex("00112233445566778899aabb");
    const QByteArray ipv6 = QByteArray::fromHex("6000000000000000") + QByteArray(32, '\0');

    // Two 6-byte addresses and a 2-byte type put the datagram at 14.
    QTest::newRow("ethernet") << DLT_EN10MB << macs + QByteArray::fromHex("0800") + ip << 14;
    // A VLAN tag adds 4 bytes, and the type that counts is the one after it: 12 + 4 + 2 = 18. Two
    // tags, as in the next row, give 22.
    QTest::newRow("ethernet vlan")
        << DLT_EN10MB << macs + QByteArray::fromHex("810000640800") + ip << 18;
    QTest::newRow("ethernet q-in-q")
        << DLT_EN10MB << macs + QByteArray::fromHex("88a8000a810000640800") + ip << 22;
    QTest::newRow("ethernet arp") << DLT_EN10MB
                                  << macs + QByteArray::fromHex("0806") + QByteArray(28, '\0')
                                  << -1;
    QTest::newRow("ethernet ipv6") << DLT_EN10MB << macs + QByteArray::fromHex("86dd") + ipv6 << -1;
    QTest::newRow("ethernet vlan arp")
        << DLT_EN10MB << macs + QByteArray::fromHex("810000640806") + QByteArray(28, '\0') << -1;
    // A type of IPv4 with nothing behind it counts as no datagram, not as one of length 0.
    QTest::newRow("ethernet header only") << DLT_EN10MB << macs + QByteArray::fromHex("0800") << -1;
    // The tag's own value is there, but the type that should follow it is not.
    QTest::newRow("ethernet cut in the vlan tag")
        << DLT_EN10MB << macs + QByteArray::fromHex("81000064") << -1;
    QTest::newRow("ethernet too short") << DLT_EN10MB << macs.left(10) << -1;
    // The protocol is the last field of this 16-byte header, at bytes 14 and 15.
    QTest::newRow("cooked v1") << DLT_LINUX_SLL
                               << QByteArray::fromHex("0000030400060011223344550000"
                                                      "0800")
                                      + ip
                               << 16;
    QTest::newRow("cooked v1 ipv6") << DLT_LINUX_SLL
                                    << QByteArray::fromHex("0000030400060011223344550000"
                                                           "86dd")
                                           + ipv6
                                    << -1;
    // Here the protocol comes first, in bytes 0 and 1, and the header is 20 bytes long.
    QTest::newRow("cooked v2") << DLT_LINUX_SLL2
                               << QByteArray::fromHex("08000000000000020001040600112233445566")
                                      + QByteArray(1, '\0') + ip
                               << 20;
    // A valid IPv4 datagram follows on purpose, so only the protocol field can cause the
    // rejection.
    QTest::newRow("cooked v2 arp")
        << DLT_LINUX_SLL2 << QByteArray::fromHex("0806000000000002000104060011223344556600") + ip
        << -1;
    QTest::newRow("raw ipv4") << DLT_RAW << ip << 0;
    // Raw frames have no link header to name the protocol. The first byte differs, with 6 instead
    // of 4 in its upper half.
    QTest::newRow("raw ipv6") << DLT_RAW << ipv6 << -1;
    QTest::newRow("ipv4 link") << DLT_IPV4 << ip << 0;
    // DLT_NULL stores the family in the byte order of the capturing host, so the value 2 has to be
    // accepted either way round.
    QTest::newRow("null, little-endian family")
        << DLT_NULL << QByteArray::fromHex("02000000") + ip << 4;
    QTest::newRow("null, big-endian family")
        << DLT_NULL << QByteArray::fromHex("00000002") + ip << 4;
    QTest::newRow("null ipv6") << DLT_NULL << QByteArray::fromHex("1e000000") + ipv6 << -1;
    QTest::newRow("loop") << DLT_LOOP << QByteArray::fromHex("00000002") + ip << 4;
    // DLT_LOOP fixes the family to network byte order, so the bytes accepted for DLT_NULL are
    // refused here.
    QTest::newRow("loop, wrong byte order")
        << DLT_LOOP << QByteArray::fromHex("02000000") + ip << -1;
    // The bytes are those of the plain ethernet row. The link type alone decides how a frame is
    // read.
    QTest::newRow("another link type") << 105 << macs + QByteArray::fromHex("0800") + ip << -1;
}

void TestPacketDecoding::findsIPv4Datagram()
{
    QFETCH(int, linkType);
    QFETCH(QByteArray, frame);
    QFETCH(int, offset);
    const auto copy = ExactCopy(frame);
    const IPv4Datagram datagram = FindIPv4Datagram(linkType, copy.get(), std::size_t(frame.size()));
    if (offset < 0) {
        QVERIFY(datagram.Bytes == nullptr);
        return;
    }
    // Comparing addresses shows that the result points into the caller's frame, so it is valid
    // only while that buffer lives. For the plain ethernet row that is byte 14, with 54 - 14 = 40
    // bytes left.
    QCOMPARE(datagram.Bytes, copy.get() + offset);
    QCOMPARE(datagram.Length, std::size_t(frame.size() - offset));
}

QTEST_APPLESS_MAIN(TestPacketDecoding)
#include "tst_packetdecoding.moc"
