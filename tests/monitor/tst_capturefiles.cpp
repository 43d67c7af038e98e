// SPDX-License-Identifier: MIT
// Real capture files from the tcpdump project, read through the capture and decoding path
// the console mode uses. Expected values are those tcpdump prints for the same files.
#include "capture/captureerror.h"
#include "capture/packetcapture.h"
#include "packets/packettexts.h"

#include <QDir>
#include <QTest>

#include <cstdlib>
#include <ctime>

namespace {

// The suite reads capture files to their end through TPacketCapture and DecodePacket, and compares
// the resulting texts with fixed values. ReadCapture does that work for the tests that look at
// rows, keeping each datagram's seven texts beside the length that was handed to the sink. The two
// lists grow together, so one index names the same datagram in both. The tests share no decoded
// data, but the expected times hold only after initTestCase has set the time zone to UTC.
struct Decoded
{
    // In order: time, source, destination, protocol, length, source port, destination port. The
    // tests index by these positions, so mid(3) starts at the protocol.
    QList<QStringList> Rows; // the seven texts of each row
    QList<std::uint32_t> Received;
};

// An error from OpenFile is not caught here and reaches the calling test.
Decoded ReadCapture(const QString &name)
{
    Decoded decoded;
    auto capture = TPacketCapture::OpenFile(QDir(QStringLiteral(VQ_CAPTURES_DIR)).filePath(name));
    // The sink turns the bytes into texts during the call and keeps no pointer to them. It writes
    // to the local result by reference, so it must not outlive this function.
    const TPacketCapture::Sink sink = [&](const std::uint8_t *bytes, std::uint32_t length,
                                          std::int64_t timestampUs, std::uint32_t) {
        const PacketTexts texts = DecodePacket(bytes, length, timestampUs);
        decoded.Rows.append(QStringList(std::begin(texts.Texts), std::end(texts.Texts)));
        decoded.Received.append(length);
    };
    // Each pass hands frames to the sink, and the first result of zero or less ends the loop. That
    // result is not kept, so the row counts are what show whether a file was read in full.
    while (capture->Read(-1, sink) > 0) {
    }
    return decoded;
}

int CountWhere(const Decoded &decoded, const std::function<bool(const QStringList &)> &test)
{
    // The cast gives QCOMPARE an int on both sides, since it wants matching types.
    return int(std::count_if(decoded.Rows.begin(), decoded.Rows.end(), test));
}

} // namespace

class TestCaptureFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeRows_data();
    void wholeRows();
    void rowCounts_data();
    void rowCounts();
    void ipOptionsDoNotMoveThePortsOfIgmp();
    void laterFragmentsShowNoPorts();
    void protocolOutsideTheTableIsUnnamed();
    void offloadedDatagramsShowTheReceivedLength();
    void malformedHeadersReadNothingBeyondTheBytes();
    void unreadableFileIsAnError();
};

void TestCaptureFiles::initTestCase()
{
    // A skip in initTestCase skips the whole suite, not just this function.
    if (!QDir(QStringLiteral(VQ_CAPTURES_DIR)).exists())
        QSKIP("the shared capture files (" VQ_CAPTURES_DIR ") are not beside this checkout");
    // The time texts are compared to the millisecond, so the machine's own zone would shift their
    // hours. tzset makes the C library take up the new value before anything is decoded.
    qputenv("TZ", "UTC");
    tzset();
}

void TestCaptureFiles::wholeRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ethernet dns query")
        << "dns_udp.pcap" << 0
        << QStringList{"09:19:54:740", "192.168.1.11", "209.87.249.18", "UDP", "84", "43966", "53"};
    QTest::newRow("ethernet dns answer")
        << "dns_udp.pcap" << 1
        << QStringList{"09:19:54:870", "209.87.249.18", "192.168.1.11", "UDP", "252",
                       "53",           "43966"};
    QTest::newRow("raw ip") << "LINKTYPE_RAW_ipv4.pcap" << 0
                            << QStringList{"17:59:11:951", "192.168.1.100", "9.9.9.9", "UDP",
                                           "57",           "12345",         "53"};
    QTest::newRow("cooked v1, nanosecond stamps")
        << "tcp-handshake-nano.pcap" << 0
        << QStringList{
               "17:16:09:924", "131.155.215.69", "137.116.81.94", "TCP", "60", "46656", "80"};
    QTest::newRow("cooked v1, third segment")
        << "tcp-handshake-nano.pcap" << 2
        << QStringList{
               "17:16:10:052", "131.155.215.69", "137.116.81.94", "TCP", "52", "46656", "80"};
    // The router alert option makes the IP header 24 bytes; with 8 bytes of IGMP that gives 32.
    // The port texts stay empty.
    QTest::newRow("igmp with router alert")
        << "IGMP_V2.pcap" << 1
        << QStringList{"10:21:48:627", "192.168.1.64", "239.255.255.250", "IGMP", "32", "", ""};
    QTest::newRow("segmentation offload")
        << "gso-ipv4.pcap" << 0
        << QStringList{"16:26:52:155", "10.25.132.11", "10.25.132.13", "TCP",
                       "7292",         "38407",        "39701"};
    // The length shown is the one the header states, even though one byte fewer is there.
    QTest::newRow("total length one above the bytes")
        << "ipv4_invalid_total_length.pcap" << 0
        << QStringList{
               "08:57:44:621", "140.211.9.206", "45.33.127.156", "UDP", "85", "39095", "53"};
}

void TestCaptureFiles::wholeRows()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    const Decoded decoded = ReadCapture(file);
    // Checked first because indexing past the end of the list would abort the run instead of
    // failing one row.
    QVERIFY(row < decoded.Rows.size());
    QCOMPARE(decoded.Rows[row], expected);
}

void TestCaptureFiles::rowCounts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::newRow("afs") << "afs.pcap" << 601;
    QTest::newRow("eapon1: ARP and other frames make no row") << "eapon1.pcap" << 68;
    QTest::newRow("various_gre: VLAN-tagged, STP and loopback frames skipped")
        << "various_gre.pcap" << 30;
    QTest::newRow("IGMP_V2") << "IGMP_V2.pcap" << 18;
    QTest::newRow("mtrace") << "mtrace.pcap" << 2;
}

void TestCaptureFiles::rowCounts()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QCOMPARE(ReadCapture(file).Rows.size(), rows);
}

void TestCaptureFiles::ipOptionsDoNotMoveThePortsOfIgmp()
{
    const Decoded decoded = ReadCapture(QStringLiteral("igmpv3-queries.pcap"));
    QCOMPARE(decoded.Rows.size(), 6);
    // The inner parentheses keep the macro from splitting its arguments at the commas in the
    // braces.
    for (const QStringList &row : decoded.Rows)
        QCOMPARE(row.mid(3), (QStringList{"IGMP", "36", "", ""}));
}

void TestCaptureFiles::laterFragmentsShowNoPorts()
{
    // tcpdump counts 149 later fragments, 25 ICMP datagrams and 427 UDP first fragments or
    // whole datagrams in this file.
    const Decoded decoded = ReadCapture(QStringLiteral("afs.pcap"));
    const auto udpWithPorts = [](const QStringList &row) {
        return row[3] == u"UDP" && !row[5].isEmpty() && !row[6].isEmpty();
    };
    const auto udpWithoutPorts = [](const QStringList &row) {
        return row[3] == u"UDP" && row[5].isEmpty() && row[6].isEmpty();
    };
    // 427 + 149 + 25 = 601, the row count expected for this file, so no row is left over. A UDP
    // row with only one port would fall in neither UDP group and break the sum.
    QCOMPARE(CountWhere(decoded, udpWithPorts), 427);
    QCOMPARE(CountWhere(decoded, udpWithoutPorts), 149);
    QCOMPARE(CountWhere(decoded, [](const QStringList &row) { return row[3] == u"ICMP"; }), 25);
}

void TestCaptureFiles::protocolOutsideTheTableIsUnnamed()
{
    const Decoded decoded = ReadCapture(QStringLiteral("various_gre.pcap"));
    QVERIFY(!decoded.Rows.isEmpty());
    // An unknown protocol still makes a row: its name and ports are empty, while the addresses and
    // length are filled in.
    QCOMPARE(decoded.Rows[0],
             (QStringList{"09:45:07:471", "10.172.64.7", "10.172.64.6", "", "64", "", ""}));
}

void TestCaptureFiles::offloadedDatagramsShowTheReceivedLength()
{
    // Both carry 0 in the total-length field; tcpdump gives frame lengths of 2030 and 80066,
    // and its hex dump the ports.
    const Decoded tso = ReadCapture(QStringLiteral("ipv4_tcp_http_xml_tso.pcap"));
    QCOMPARE(tso.Rows.size(), 1);
    // 2030 less the 14 bytes of Ethernet header is 2016. mid(1) leaves out only the time.
    QCOMPARE(tso.Rows[0].mid(1),
             (QStringList{"30.7.181.121", "199.43.68.163", "TCP", "2016", "39556", "8080"}));
    const Decoded big = ReadCapture(QStringLiteral("bigtcp-ipv4.pcap"));
    QCOMPARE(big.Rows.size(), 1);
    // 80066 - 14 = 80052, more than the 16-bit total-length field can hold (65535), so this length
    // can only come from the capture.
    QCOMPARE(big.Received[0], std::uint32_t(80052));
    QCOMPARE(big.Rows[0].mid(1),
             (QStringList{"10.25.132.13", "10.25.132.11", "TCP", "80052", "35871", "36425"}));
}

void TestCaptureFiles::malformedHeadersReadNothingBeyondTheBytes()
{
    // A header length of 4 words has no transport header after it.
    const Decoded badLength = ReadCapture(QStringLiteral("ipv4_invalid_hdr_length.pcap"));
    QCOMPARE(badLength.Rows.size(), 1);
    // Four words are 16 bytes, under the 20-byte minimum. The row keeps its protocol and length,
    // and only the ports are left empty.
    QCOMPARE(badLength.Rows[0].mid(3), (QStringList{"UDP", "84", "", ""}));
    // Cut at 60 and 50 bytes by the snapshot length; the first is a later fragment.
    const Decoded route = ReadCapture(QStringLiteral("ip_printroute_asan.pcap"));
    QCOMPARE(route.Rows.size(), 1);
    QCOMPARE(route.Rows[0].mid(3), (QStringList{"UDP", "32768", "", ""}));
    const Decoded stamps = ReadCapture(QStringLiteral("ip_ts_opts_asan.pcap"));
    QCOMPARE(stamps.Rows.size(), 1);
    QCOMPARE(stamps.Rows[0].mid(3), (QStringList{"ICMP", "65319", "", ""}));
    // Shows that 65319 came from the header and not from the bytes received, the reverse of the
    // offloaded case, where the field is 0.
    QVERIFY(stamps.Received[0] < 65319);
}

void TestCaptureFiles::unreadableFileIsAnError()
{
    try {
        TPacketCapture::OpenFile(QDir(QStringLiteral(VQ_CAPTURES_DIR)).filePath("README.md"));
        // Reached only if OpenFile did not throw.
        QFAIL("a text file opened as a capture");
    } catch (const CaptureError &error) {
        QVERIFY(!error.Detail().isEmpty());
    }
}

QTEST_APPLESS_MAIN(TestCaptureFiles)
#include "tst_capturefiles.moc"
