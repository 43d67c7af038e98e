// SPDX-License-Identifier: MIT
// The display filter: terms against the rows of a capture file the test writes, the model's
// shown rows (views, later batches, clearing, memory), and every row of the shared captures
// against a filter read from the rows' own texts.
#include "craftedpackets.h"
#include "datagrambuilder.h"
#include "fielddecodingcases.h"
#include "ipv6packets.h"
#include "packetrows.h"
#include "packets/displayfilter.h"
#include "packets/filterrow.h"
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
#include <random>
#include <set>

using Spans = QList<QPair<int, int>>;
using Rows = QList<int>;

namespace {

// The rows of the test's capture file, each one a different mix of the filter's fields. The
// n-th datagram is captured at 2023-11-14 22:13:20 UTC + n seconds + n × 10 ms.
QList<QByteArray> TestDatagrams()
{
    // The numbers after each row are its size: a 20-byte header, 4 bytes of ports and the filler,
    // so Ports(1025, 80, 36) gives 20 + 4 + 36 = 60. SizedDatagram states a larger size than the
    // bytes it holds: row 4 has 60 bytes but says 1280. The tables below name rows by their place
    // here, so a new datagram belongs at the end, and each expected list must then be gone over.
    return {
        MakeDatagram(6, "10.0.0.1", "10.0.0.2", Ports(1025, 80, 36)),         // 0 TCP, 60
        MakeDatagram(17, "10.0.0.2", "224.0.0.251", Ports(5353, 5353, 76)),   // 1 UDP, 100
        MakeDatagram(1, "192.168.1.10", "10.0.0.1", QByteArray(64, 'p')),     // 2 ICMP, 84
        MakeDatagram(17, "10.0.0.1", "10.0.0.3", Ports(53, 40000, 56)),       // 3 UDP, 80
        SizedDatagram(41, "10.0.0.9", "10.0.0.1", QByteArray(40, 'x'), 1280), // 4 41, 1280
        SizedDatagram(6, "10.0.0.3", "10.0.0.1", Ports(80, 1025, 36), 1500),  // 5 TCP, 1500
        MakeDatagram(2, "192.168.1.2", "224.0.0.1", QByteArray(8, 'g')),      // 6 IGMP, 28
        MakeDatagram(0, "10.0.0.80", "10.0.0.1", QByteArray(60, 'z')),        // 7 IP, 80
    };
}

// In seconds; the writers multiply it by 1000000 because the capture times are in microseconds.
// The time terms depend on it: row 3 falls at 22:13:23.
constexpr std::int64_t FirstSecond = 1700000000;

// Rows for the terms on decoded fields, from the decoder's own crafted cases; all have a TTL of
// 64 but the IGMP report, sent with 1.
QList<QByteArray> DecodedTermDatagrams()
{
    // Byte 8 of an IPv4 header is the TTL, which the header checksum covers. That is why the
    // changed report goes through WithChecksums below: with a stale checksum, row 10 would also
    // answer to "bad".
    QByteArray report = FieldCaseBytes("igmp v2 report");
    report[8] = 1;
    return {
        FieldCaseBytes("tcp syn with options"),          // 0 SYN
        FieldCaseBytes("tcp data, checksum right"),      // 1 PSH+ACK
        FieldCaseBytes("tcp data, checksum wrong"),      // 2 PSH+ACK, bad
        FieldCaseBytes("echo request"),                  // 3 ICMP 8
        FieldCaseBytes("port unreachable, quoting UDP"), // 4 ICMP 3
        FieldCaseBytes("dns query"),                     // 5 ejemplo.org
        FieldCaseBytes("dns answer"),                    // 6 ejemplo.org, answered
        FieldCaseBytes("dns name error"),                // 7 nada.ejemplo.org
        FieldCaseBytes("header checksum wrong"),         // 8 bad
        FieldCaseBytes("udp without a checksum"),        // 9
        WithChecksums(report),                           // 10 TTL 1
        FieldCaseBytes("later fragment"),                // 11
    };
}

// Rows of both families for the IPv6 terms.
QList<QByteArray> BothFamiliesDatagrams()
{
    // An echo request (type 128) from a link-local address to a multicast one, so that one row
    // serves the icmp6 terms, fe80::/10 and dst=ff02::1.
    const QByteArray echo
        = Ipv6Datagram(58, ControlMessage(128, 0, Be32(0x00010001)), "fe80::1", "ff02::1");
    // Rows 1, 4 and any other call without addresses take the defaults of Ipv6Datagram, which the
    // src= and dst= terms expect to be 2001:db8::1 and 2001:db8::2. Row 4 is UDP by its fragment
    // header but carries no ports, and row 6 has its UDP header behind a hop-by-hop header.
    return {
        WithChecksums(Datagram(17, UdpDatagram(53, 40000, "a"), "10.0.0.1", "10.0.0.2")), // 0
        WithIpv6Checksums(Ipv6Datagram(17, UdpDatagram(40000, 53, "q"))),                 // 1
        WithIpv6Checksums(Ipv6Datagram(6, TcpSegment(443, 50000, 1, 1, 0x010, 100), "2001:db8:1::5",
                                       "fe80::1")),                                        // 2
        WithIpv6Checksums(echo),                                                           // 3
        Ipv6Datagram(44, FragmentHeader(17, 8, false, 9) + QByteArray(8, 'f')),            // 4
        WithChecksums(Datagram(1, ControlMessage(8, 0, Be32(1)), "10.0.0.2", "10.0.0.1")), // 5
        WithIpv6Checksums(Ipv6Datagram(0, HopByHopHeader(17, {}) + UdpDatagram(5353, 5353, "m"),
                                       "::1", "::1")), // 6
    };
}

// The rows a view of the model shows, as indexes into all the rows.
Rows ShownRows(const TPacketListModel &model)
{
    // Going through rowCount() in view order makes a comparison with the expected list check the
    // order and any repeated row, not just which rows are there.
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.SourceRow(row);
    return rows;
}

} // namespace

// Qt Test runs initTestCase first, then the other slots; a slot ending in _data fills the table
// whose rows are fed one by one to the slot of the same name. The tests share only the two capture
// files, which they read and never write; each builds its own model, so none depends on what
// another left behind.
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
    void typingAnOperatorResetsOnce();
    void sameTerms_data();
    void sameTerms();
    void eachRowIsReadOnce();
    void leftOutPartsAreNamedWhole();
    void decodedTerms_data();
    void decodedTerms();
    void ipv6Terms_data();
    void ipv6Terms();
    void sharedCapturesAgainstTheirTexts_data();
    void sharedCapturesAgainstTheirTexts();

private:
    // Removes the directory and both captures when the test object is destroyed, so the paths
    // below stay good for the whole run.
    QTemporaryDir dir_;
    // The capture of TestDatagrams(), eight rows; empty until initTestCase has run.
    QString file_;
    QString decodedFile_; // DecodedTermDatagrams()
};

void TestDisplayFilter::initTestCase()
{
    // The expected time texts are UTC hours. tzset makes the C library take up the changed
    // variable, and both calls come before any row is turned into text; in another zone
    // "22:13:23:030" would name no row.
    qputenv("TZ", "UTC");
    tzset();
    QVERIFY(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("rows.pcap"));
    // Microseconds: row 3 gets 1700000003 × 1000000 + 30000, which reads 22:13:23:030. The extra
    // 10 ms per row gives each one its own millisecond part, so a time term can miss by a single
    // millisecond.
    QVERIFY(WriteRawCapture(file_, TestDatagrams(), [](int i) {
        return (FirstSecond + i) * 1000000 + std::int64_t(i) * 10000;
    }));
    decodedFile_ = dir_.filePath(QStringLiteral("decoded.pcap"));
    QVERIFY(WriteRawCapture(decodedFile_, DecodedTermDatagrams(),
                            [](int i) { return (FirstSecond + i) * 1000000; }));
}

void TestDisplayFilter::terms_data()
{
    // Each case gives the filter's text, the stored rows it must show in order, and the (start,
    // length) of each part it could not read, counted in characters of the text.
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
    // Rows 0 and 5 match by a port, rows 3 and 7 by their size of 80. Numbers are compared whole:
    // row 4's 1280 ends in 80 and is not shown.
    QTest::newRow("number: port or size") << "80" << Rows{0, 3, 5, 7} << Spans{};
    QTest::newRow("number: size only") << "1280" << Rows{4} << Spans{};
    // A readable term that no row meets shows nothing and is not reported, unlike a typo, which is
    // reported and hides nothing.
    QTest::newRow("number of no row") << "81" << Rows{} << Spans{};
    QTest::newRow("time text") << "22:13:23:030" << Rows{3} << Spans{};
    QTest::newRow("time text, another millisecond") << "22:13:23:031" << Rows{} << Spans{};
    // Fields.
    QTest::newRow("src=") << "src=10.0.0.1" << Rows{0, 3} << Spans{};
    QTest::newRow("dst=") << "dst=10.0.0.1" << Rows{2, 4, 5, 7} << Spans{};
    // Row 0 has the address as its destination and row 1 as its source.
    QTest::newRow("ip=") << "ip=10.0.0.2" << Rows{0, 1} << Spans{};
    QTest::newRow("port=") << "port=80" << Rows{0, 5} << Spans{};
    QTest::newRow("port= either") << "port=1025" << Rows{0, 5} << Spans{};
    QTest::newRow("proto= name") << "proto=Udp" << Rows{1, 3} << Spans{};
    QTest::newRow("proto= number") << "proto=17" << Rows{1, 3} << Spans{};
    // Protocol 41 has an empty protocol text in the list, as viewRowsAreTheShownRows expects, so
    // the number is the way to ask for it.
    QTest::newRow("proto= unnamed number") << "proto=41" << Rows{4} << Spans{};
    QTest::newRow("len>") << "len>100" << Rows{4, 5} << Spans{};
    // Strictly less: rows 0 (60) and 6 (28) match, while rows 3 and 7, of exactly 80, do not.
    QTest::newRow("len<") << "len<80" << Rows{0, 6} << Spans{};
    QTest::newRow("field names in any case") << "SRC=10.0.0.1 Len<80" << Rows{0} << Spans{};
    // All terms must match.
    QTest::newRow("udp and an address") << "udp 10.0.0.1" << Rows{3} << Spans{};
    QTest::newRow("three terms") << "tcp port=1025 len>1000" << Rows{5} << Spans{};
    // Both ends are left out: 84, 80 and 80 lie between, while row 0 of 60 and row 1 of 100 do
    // not.
    QTest::newRow("between two sizes") << "len>60 len<100" << Rows{2, 3, 7} << Spans{};
    QTest::newRow("blanks around and between") << "\t udp   53 " << Rows{3} << Spans{};
    QTest::newRow("terms that exclude each other") << "tcp udp" << Rows{} << Spans{};
    // What cannot be read is reported where it stands and hides nothing.
    QTest::newRow("typo") << "upd" << all << Spans{{0, 3}};
    // Blanks count towards the position: "udp" takes 0 to 2, two blanks 3 and 4, so the typo
    // starts at 5.
    QTest::newRow("typo beside a good term") << "udp  upd" << Rows{1, 3} << Spans{{5, 3}};
    QTest::newRow("unknown field") << " foo=1 tcp" << Rows{0, 5} << Spans{{1, 5}};
    // One kind of mistake per term: an address byte over 255, a port over 65535, a size that is no
    // number, a bare address of three bytes, a leading zero, an order on an address, a missing
    // field, a missing value, a protocol over 255 and an unknown protocol name. Positions add up
    // with one blank between terms: the first is 14 long, so the second starts at 15.
    QTest::newRow("bad terms")
        << "src=10.0.0.256 port=70000 len>x 10.0.0 053 src>10.0.0.1 =5 len= proto=300 proto=ipx"
        << all << Spans{{0, 14},  {15, 10}, {26, 5}, {32, 6}, {39, 3},
                        {43, 12}, {56, 2},  {59, 4}, {64, 9}, {74, 9}};
    QTest::newRow("time out of range") << "24:00:00:000" << all << Spans{{0, 12}};
    QTest::newRow("part of a time text") << "22:13" << all << Spans{{0, 5}};
    // A stray sign spoils the whole word it is glued to, so "-udp" is not read as "udp". The last
    // span has length 1 because positions count QString characters, not the two UTF-8 bytes of the
    // letter.
    QTest::newRow("not a word") << "-udp tcp% ñ" << all << Spans{{0, 4}, {5, 4}, {10, 1}};

    // Or, and, not, in words (any case) and in signs.
    QTest::newRow("or") << "tcp or udp" << Rows{0, 1, 3, 5} << Spans{};
    QTest::newRow("||") << "tcp||udp" << Rows{0, 1, 3, 5} << Spans{};
    QTest::newRow("OR, three") << "TCP OR icmp Or proto=41" << Rows{0, 2, 4, 5} << Spans{};
    QTest::newRow("and") << "tcp and port=80" << Rows{0, 5} << Spans{};
    QTest::newRow("&&") << "udp&&10.0.0.1" << Rows{3} << Spans{};
    QTest::newRow("not") << "not udp" << Rows{0, 2, 4, 5, 6, 7} << Spans{};
    QTest::newRow("!") << "!udp" << Rows{0, 2, 4, 5, 6, 7} << Spans{};
    QTest::newRow("! apart") << "! tcp" << Rows{1, 2, 3, 4, 6, 7} << Spans{};
    QTest::newRow("not not") << "NOT !udp" << Rows{1, 3} << Spans{};
    // The same rows as "not tcp and not udp" in the next case, reached through a group instead of
    // one "not" per term.
    QTest::newRow("not a group") << "!(tcp or udp)" << Rows{2, 4, 6, 7} << Spans{};
    QTest::newRow("not of each") << "not tcp and not udp" << Rows{2, 4, 6, 7} << Spans{};
    // Precedence: not before and, and before or; parentheses first.
    QTest::newRow("and before or") << "icmp or tcp len>100" << Rows{2, 5} << Spans{};
    // The mirror of the case before, so that "and" is seen to bind tighter on either side of "or".
    QTest::newRow("and before or, the other side")
        << "tcp len>100 or icmp" << Rows{2, 5} << Spans{};
    // Row 2 is ICMP but has only 84 bytes, so the size now rules it out; without the parentheses
    // it was shown.
    QTest::newRow("parentheses first") << "(icmp or tcp) len>100" << Rows{5} << Spans{};
    // Read as (not tcp) or udp. If "not" took in the whole "or", UDP rows 1 and 3 would be
    // missing.
    QTest::newRow("not before or") << "not tcp or udp" << Rows{1, 2, 3, 4, 6, 7} << Spans{};
    // Read as (not tcp) and len=80, which leaves rows 3 and 7. No TCP row has 80 bytes, so
    // negating the whole "and" would show all eight.
    QTest::newRow("not before and") << "not tcp len=80" << Rows{3, 7} << Spans{};
    QTest::newRow("or of ands") << "udp or tcp and not port=80" << Rows{1, 3} << Spans{};
    // The first group gives rows 1, 2 and 3, the second rows 0, 2 and 3; both hold for 2 and 3.
    QTest::newRow("nested") << "((udp or icmp) and (src=10.0.0.1 or src=192.168.1.10))"
                            << Rows{2, 3} << Spans{};
    QTest::newRow("time texts or") << "22:13:23:030 or 22:13:24:040" << Rows{3, 4} << Spans{};
    // Comparisons, with and without blanks.
    QTest::newRow("len>=") << "len>=100" << Rows{1, 4, 5} << Spans{};
    QTest::newRow("len >= apart") << "len >= 100" << Rows{1, 4, 5} << Spans{};
    QTest::newRow("len<=") << "len<=80" << Rows{0, 3, 6, 7} << Spans{};
    QTest::newRow("len=") << "len=80" << Rows{3, 7} << Spans{};
    QTest::newRow("len==") << "len == 60" << Rows{0} << Spans{};
    QTest::newRow("len!=") << "len!=80" << Rows{0, 1, 2, 4, 5, 6} << Spans{};
    // A range takes in both its ends: rows 3 and 7 are at 80, row 2 at 84 and row 1 at 100.
    QTest::newRow("len range") << "len=80-100" << Rows{1, 2, 3, 7} << Spans{};
    // The negation of port=80, not "some port differs from 80": row 0 also has port 1025 and is
    // still hidden. Rows without ports, such as the ICMP one, do match.
    QTest::newRow("port!=: neither port") << "port!=80" << Rows{1, 2, 3, 4, 6, 7} << Spans{};
    QTest::newRow("port range") << "port=1000-2000" << Rows{0, 5} << Spans{};
    QTest::newRow("port range of one") << "port=5353-5353" << Rows{1} << Spans{};
    QTest::newRow("port>=") << "port>=40000" << Rows{3} << Spans{};
    // Row 3 matches by its source port 53. Rows without ports are not shown, so a missing port
    // does not count as 0.
    QTest::newRow("port<") << "port<54" << Rows{3} << Spans{};
    QTest::newRow("sport") << "sport=80" << Rows{5} << Spans{};
    QTest::newRow("dport") << "dport=80" << Rows{0} << Spans{};
    QTest::newRow("proto!=") << "proto!=udp" << Rows{0, 2, 4, 5, 6, 7} << Spans{};
    QTest::newRow("src!=") << "src!=10.0.0.1" << Rows{1, 2, 4, 5, 6, 7} << Spans{};
    QTest::newRow("quoted value") << "port=\"53\"" << Rows{3} << Spans{};
    // Addresses with a prefix length, or whole leading bytes.
    QTest::newRow("ip=/8") << "ip=10.0.0.0/8" << Rows{0, 1, 2, 3, 4, 5, 7} << Spans{};
    QTest::newRow("src=/16") << "src=192.168.0.0/16" << Rows{2, 6} << Spans{};
    QTest::newRow("dst=/4") << "dst=224.0.0.0/4" << Rows{1, 6} << Spans{};
    QTest::newRow("src=/8 of none") << "src=127.0.0.0/8" << Rows{} << Spans{};
    QTest::newRow("host bits dropped") << "src=10.0.0.1/24" << Rows{0, 1, 3, 4, 5, 7} << Spans{};
    QTest::newRow("/32") << "ip=10.0.0.2/32" << Rows{0, 1} << Spans{};
    // Compares the top bit alone: 10.x.x.x has it clear, while 192.168.x.x has it set and stays
    // out.
    QTest::newRow("/1") << "src=0.0.0.0/1" << Rows{0, 1, 3, 4, 5, 7} << Spans{};
    // After a field name, one or more whole bytes are enough; the same text without a field is not
    // read, as the bare "10.0" in the bad prefixes below.
    QTest::newRow("leading bytes") << "src=192.168" << Rows{2, 6} << Spans{};
    QTest::newRow("leading bytes, dot") << "src=10.0.0." << Rows{0, 1, 3, 4, 5, 7} << Spans{};
    QTest::newRow("bare prefix") << "10.0.0.2/31" << Rows{0, 1, 3, 5} << Spans{};
    // In order: a prefix over 32, a prefix without its length, a bare part of an address, a range
    // that runs backwards, a range end over 65535, a search sign on an address and an order on a
    // protocol.
    QTest::newRow("bad prefixes and ranges")
        << "src=10.0.0.0/33 ip=10.0.0.0/ 10.0 port=2000-1000 port=1-70000 dst~10 proto>6" << all
        << Spans{{0, 15}, {16, 12}, {29, 4}, {34, 14}, {49, 12}, {62, 6}, {69, 7}};
    QTest::newRow("comparisons of no form")
        << "len=>5 len<>5 len===5" << all << Spans{{0, 6}, {7, 6}, {14, 7}};
    // What is left out takes its operator with it; the rest still applies.
    QTest::newRow("or with a typo") << "tcp or upd" << Rows{0, 5} << Spans{{7, 3}};
    // Were the typo kept as a term that matches everything, its "not" would hide every row;
    // leaving out both shows them all. Only the typo itself is reported.
    QTest::newRow("not of a typo") << "not upd" << all << Spans{{4, 3}};
    QTest::newRow("not goes with its typo") << "not upd udp" << Rows{1, 3} << Spans{{4, 3}};
    // The first "or" stands and the second, at 7, is the one reported.
    QTest::newRow("or twice") << "tcp or or udp" << Rows{0, 1, 3, 5} << Spans{{7, 2}};
    // A stray sign is dropped on its own, so "not" goes on to the next term. A misspelt word takes
    // the place of a term and uses up its "not", as in "not upd udp".
    QTest::newRow("not before a single &")
        << "not & udp" << Rows{0, 2, 4, 5, 6, 7} << Spans{{4, 1}};
    QTest::newRow("or with nothing after") << "tcp or" << Rows{0, 5} << Spans{{4, 2}};
    QTest::newRow("or with nothing before") << "or tcp" << Rows{0, 5} << Spans{{0, 2}};
    QTest::newRow("and with nothing after") << "udp and" << Rows{1, 3} << Spans{{4, 3}};
    QTest::newRow("and twice") << "udp and and 53" << Rows{3} << Spans{{8, 3}};
    QTest::newRow("not alone") << "not" << all << Spans{{0, 3}};
    // Only the parenthesis is reported; what follows it still counts as the group.
    QTest::newRow("( not closed") << "(udp or icmp" << Rows{1, 2, 3} << Spans{{0, 1}};
    QTest::newRow(") not opened") << "udp) 53" << Rows{3} << Spans{{3, 1}};
    // Reported as one part from the opening to the closing sign, the blank between them included.
    QTest::newRow("empty parentheses") << "( ) tcp" << Rows{0, 5} << Spans{{0, 3}};
    QTest::newRow("single &") << "tcp & port=80" << Rows{0, 5} << Spans{{4, 1}};
    // With the sign gone, the blank joins the terms by "and", which gives row 3; an "or" would
    // give rows 1 and 3.
    QTest::newRow("single |, joined by and") << "udp | 53" << Rows{3} << Spans{{4, 1}};
    // One part of length 3, not a good "&&" with a stray "&" after it.
    QTest::newRow("triple &") << "udp &&& 53" << Rows{3} << Spans{{4, 3}};
    // Quotes go around the value of a field, as in port="53"; a quoted word alone is no term.
    QTest::newRow("quoted word") << "\"udp\"" << all << Spans{{0, 5}};
    QTest::newRow("quote left open") << "udp \"53" << Rows{1, 3} << Spans{{4, 3}};
}

void TestDisplayFilter::terms()
{
    QFETCH(QString, text);
    QFETCH(Rows, shown);
    QFETCH(Spans, unreadable);
    const TDisplayFilter filter = TDisplayFilter::Parse(text);
    // Checked before any row is read, so a parsing mistake shows up as such and not as a wrong
    // list of rows.
    QCOMPARE(filter.UnreadableTerms(), unreadable);
    // Ties the two together: in this table a filter shows all eight rows exactly when no readable
    // term is left in it. A case whose readable term matches every row would fail here.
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
    // View row 1 is stored row 4. Its three empty texts are the protocol, which has no name for
    // 41, and the two ports.
    QCOMPARE(RowTexts(model, 1),
             (QStringList{"22:13:24:040", "10.0.0.9", "10.0.0.1", "", "1280", "", ""}));
    QCOMPARE(BytesOf(model.Packet(1)), datagrams[4]);
    QCOMPARE(model.SizeText(2), QStringLiteral("1500"));
    QVERIFY(model.ShortCopyNote(1).contains(QStringLiteral("1280"))); // 60 bytes of 1280
    // View row 0 is stored row 2, whose 84 bytes are all in the capture, so there is nothing to
    // note.
    QVERIFY(model.ShortCopyNote(0).isEmpty());
    QVERIFY(model.data(model.index(1, 0), Qt::ToolTipRole).toString().contains("1280"));
    QVERIFY(!model.data(model.index(4, 0)).isValid()); // past the shown rows
    // ViewRow goes the other way from SourceRow: stored row 5 stands third in {2, 4, 5, 7}, at
    // view row 2.
    QCOMPARE(model.ViewRow(5), 2);
    QCOMPARE(model.ViewRow(3), -1);                         // hidden
    QCOMPARE(BytesOf(model.StoredPacket(3)), datagrams[3]); // yet still there
}

void TestDisplayFilter::laterBatchesAreFiltered()
{
    TPacketListModel model;
    // The filter is set while the model is still empty, so the rows must be tested as they are
    // committed, not when the filter changes.
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("udp")));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QList<QByteArray> datagrams = TestDatagrams();
    // The index doubles as the capture time, which no check here looks at.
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
    // rowsInserted carries the parent, the first and the last row. They are view rows: stored rows
    // 1 and 3 arrive as 0 to 1.
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 1);

    stage(5); // TCP: nothing shown, no insertion
    model.CommitStaged();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.TotalRows(), 5);

    // These become stored rows 5 and 6. The IGMP datagram at 5 is hidden; the second copy of
    // datagram 1 at 6 is shown as view row 2, so the 6 in the expected list is a stored row and
    // not datagram 6.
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
    // Taken with all rows stored and no filter set, as the figure to come back to once the filter
    // hides nothing.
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
    // The exact figure again: an index merely emptied, with its memory kept, would still be
    // counted and fail here.
    QCOMPARE(model.AllocatedBytes(), unfiltered);

    // Clearing keeps the filter for the rows that come after it.
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("icmp")));
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.TotalRows(), 0);
    // Clear has to give back the memory of the rows as well as the index of shown ones.
    QCOMPARE(model.AllocatedBytes(), std::size_t(0));
    QCOMPARE(model.DisplayFilter().Text(), QStringLiteral("icmp"));
    // The same file read again under the kept filter shows just its ICMP row.
    ReadCaptureInto(model, file_);
    QCOMPARE(ShownRows(model), (Rows{2}));
    // A default-made filter has no terms, so setting it is how a filter is taken off.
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
        // The text has to follow the typing even when the rows do not change, so the model takes
        // in the new filter without a reset.
        QCOMPARE(model.DisplayFilter().Text(), QString::fromLatin1(typed));
    }
    QCOMPARE(reset.count(), 0);
    QCOMPARE(ShownRows(model), (Rows{1, 3}));
    // The last key makes the address readable, and row 1, which does not have it, has to go: this
    // is the one reset.
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("udp 10.0.0.1")));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(ShownRows(model), (Rows{3}));
}

void TestDisplayFilter::typingAnOperatorResetsOnce()
{
    // "tcp or udp" typed key by key after "tcp": until "udp" is whole, what was typed after
    // "tcp" is left out, and the rows shown stay those of "tcp".
    TPacketListModel model;
    ReadCaptureInto(model, file_);
    model.SetDisplayFilter(TDisplayFilter::Parse(QStringLiteral("tcp")));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QString whole = QStringLiteral("tcp or udp");
    // Six texts, from "tcp " to "tcp or ud". The length starts at 4 because "tcp" is already set,
    // and the full ten characters are kept for the step after the loop.
    for (qsizetype length = 4; length < whole.size(); ++length)
        model.SetDisplayFilter(TDisplayFilter::Parse(whole.left(length)));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(ShownRows(model), (Rows{0, 5}));
    model.SetDisplayFilter(TDisplayFilter::Parse(whole));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(ShownRows(model), (Rows{0, 1, 3, 5}));
}

void TestDisplayFilter::sameTerms_data()
{
    // Sameness is judged on the terms and how they are joined once the text is read, not on the
    // text or on the rows shown.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("blanks and parentheses") << "tcp or udp"
                                            << " ( tcp )  OR  udp" << true;
    QTest::newRow("words and signs") << "not tcp and udp or icmp"
                                     << "!tcp && udp || icmp" << true;
    QTest::newRow("blanks are and") << "tcp 53"
                                    << "tcp and 53" << true;
    QTest::newRow("case of words and names") << "UDP Len>=100"
                                             << "udp len>=100" << true;
    QTest::newRow("comparison apart") << "len >= 100"
                                      << "len>=100" << true;
    // Once the typo and its "or" are left out, "udp" is all that remains, so the two filters are
    // equal although one has a part to report.
    QTest::newRow("a part left out") << "udp or upd"
                                     << "udp" << true;
    QTest::newRow("or and and") << "tcp or udp"
                                << "tcp and udp" << false;
    QTest::newRow("not") << "not tcp"
                         << "tcp" << false;
    // The same terms in the same order, but the second is read as icmp or (tcp len>100).
    QTest::newRow("grouping") << "(icmp or tcp) len>100"
                              << "icmp or tcp len>100" << false;
    QTest::newRow("comparison") << "len>100"
                                << "len>=100" << false;
    // These two show the same rows, yet the order of the terms counts, so they are not the same.
    QTest::newRow("order") << "tcp or udp"
                           << "udp or tcp" << false;
}

void TestDisplayFilter::sameTerms()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const TDisplayFilter a = TDisplayFilter::Parse(first);
    const TDisplayFilter b = TDisplayFilter::Parse(second);
    // Asked both ways round, so a comparison that looks only for one filter's terms in the other
    // fails.
    QCOMPARE(a.SameTerms(b), same);
    QCOMPARE(b.SameTerms(a), same);
}

void TestDisplayFilter::eachRowIsReadOnce()
{
    // However many terms ask for a row's fields, its bytes are read once, and only after it
    // becomes the row matched.
    class TCountingRow : public TFilterRow
    {
    public:
        // Only a reference is kept, so the list must outlive the row; the one passed below is
        // declared before it and therefore destroyed after it.
        explicit TCountingRow(const QList<QByteArray> &datagrams)
            : datagrams_(datagrams)
        {}
        // Mutable because ReadPacket is const and still has to count.
        mutable int Reads = 0;

    protected:
        // The base class calls this for the bytes of a row. The result points into the stored
        // array without a copy, so it holds as long as the list is unchanged.
        PacketCopy ReadPacket(int sourceRow) const override
        {
            ++Reads;
            const QByteArray &bytes = datagrams_[sourceRow];
            return {reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                    std::uint32_t(bytes.size()), 0};
        }

    private:
        const QList<QByteArray> &datagrams_;
    };
    const QList<QByteArray> datagrams = TestDatagrams();
    // Asks for protocol, ports, size and address. The first side gives rows 0, 1 and 3, as row 5
    // with its 1500 bytes falls to "not len>100"; row 4 fails that side and comes in by its source
    // address.
    const TDisplayFilter filter = TDisplayFilter::Parse(
        QStringLiteral("(udp or tcp) and port=1-60000 and not len>100 or src=10.0.0.9"));
    TCountingRow row(datagrams);
    Rows shown;
    for (int index = 0; index < int(datagrams.size()); ++index) {
        row.MoveTo(index);
        // Moving to a row must not read it: the count is still one for each row before this one.
        QCOMPARE(row.Reads, index);
        if (filter.Matches(row))
            shown << index;
        // One more after matching, whether the row was settled by the first terms or went through
        // both sides of the "or".
        QCOMPARE(row.Reads, index + 1);
    }
    QCOMPARE(shown, (Rows{0, 1, 3, 4}));
}

void TestDisplayFilter::leftOutPartsAreNamedWhole()
{
    // Texts made of good and bad pieces, glued or apart: each part named as unreadable lies
    // within the text, in order and apart from the others, and is named whole when read alone:
    // no readable term is ever named, and no part named is cut.
    const char *const pieces[]
        = {"tcp", "udp", "upd", "53", "10.0.0.1", "10.0.0.0/8", "or",    "and",    "not", "!",
           "(",   ")",   "&&",  "||", "&",        "=",          "!=",    ">=",     "=>",  "port",
           "len", "1-9", "\"",  "x",  "OR",       "ip=",        "len>=", "proto=", "=5",  "-"};
    // A fixed seed, and plain remainders instead of a library distribution, give the same texts on
    // every run and platform, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int count = 1 + int(random() % 8);
        for (int i = 0; i < count; ++i) {
            // About half the pieces are glued to the one before: "len" and ">=" may form a
            // comparison, "or" and "and" a single unknown word.
            if (random() % 2)
                text += u' ';
            text += QLatin1String(pieces[random() % std::size(pieces)]);
        }
        const TDisplayFilter filter = TDisplayFilter::Parse(text);
        // Where the last named part ended; the next may start right there but not earlier, which
        // keeps the parts in order and apart.
        int end = 0;
        for (const auto &[start, length] : filter.UnreadableTerms()) {
            QVERIFY2(start >= end && length > 0 && start + length <= text.size(), qPrintable(text));
            end = start + length;
            const QString part = text.mid(start, length);
            // The part read alone must give one span over its full length. Had it taken in a
            // readable term, or been cut from a longer part, this second reading would come out
            // different.
            QVERIFY2(TDisplayFilter::Parse(part).UnreadableTerms() == (Spans{{0, length}}),
                     qPrintable(text + QStringLiteral(" | ") + part));
        }
    }
}

void TestDisplayFilter::decodedTerms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("shown");
    QTest::addColumn<Spans>("unreadable");
    const Rows all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

    QTest::newRow("ttl=") << "ttl=1" << Rows{10} << Spans{};
    // Row 10 is the one sent with a TTL of 1; the others have exactly 64 and stay out.
    QTest::newRow("ttl<") << "ttl<64" << Rows{10} << Spans{};
    QTest::newRow("ttl>=") << "ttl>=64" << Rows{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11} << Spans{};
    QTest::newRow("ttl range") << "TTL=0-10" << Rows{10} << Spans{};
    QTest::newRow("ttl not a number") << "ttl=x" << all << Spans{{0, 5}};
    QTest::newRow("flags: one") << "flags=SYN" << Rows{0} << Spans{};
    // Row 0 has SYN without ACK, so it is not shown: the flags must be equal as a set, not merely
    // overlap.
    QTest::newRow("flags: the exact set") << "flags=syn+ack" << Rows{} << Spans{};
    QTest::newRow("flags: two, in any order") << "flags=ACK+PSH" << Rows{1, 2} << Spans{};
    // 0x18 is ACK (0x10) plus PSH (0x08), which is 24 in the decimal case below; all three
    // spellings find rows 1 and 2.
    QTest::newRow("flags: a number") << "flags=0x18" << Rows{1, 2} << Spans{};
    QTest::newRow("flags: a decimal number") << "flags=24" << Rows{1, 2} << Spans{};
    QTest::newRow("flags: not a flag") << "flags=SYN+FOO" << all << Spans{{0, 13}};
    QTest::newRow("flags: no order") << "flags>SYN" << all << Spans{{0, 9}};
    QTest::newRow("icmp: number") << "icmp=8" << Rows{3} << Spans{};
    QTest::newRow("icmp: name") << "icmp=eco" << Rows{3} << Spans{};
    QTest::newRow("icmp: name in any case") << "icmp=Inalcanzable" << Rows{4} << Spans{};
    QTest::newRow("icmp: the error's type") << "icmp=3" << Rows{4} << Spans{};
    QTest::newRow("icmp: not a type") << "icmp=300 icmp=pong" << all << Spans{{0, 8}, {9, 9}};
    // "~" looks for the text anywhere in the name, so nada.ejemplo.org in row 7 is found as well.
    QTest::newRow("dns~") << "dns~ejemplo" << Rows{5, 6, 7} << Spans{};
    QTest::newRow("dns~ in any case") << "dns~NADA" << Rows{7} << Spans{};
    QTest::newRow("dns~ quoted") << "dns~\"nada.ejemplo\"" << Rows{7} << Spans{};
    // "=" wants the whole name: row 7 ends in ejemplo.org but is a different name.
    QTest::newRow("dns=") << "dns=ejemplo.org" << Rows{5, 6} << Spans{};
    // A wrong TCP checksum in row 2 and a wrong header checksum in row 8. Row 9, UDP sent without
    // a checksum, does not count as bad.
    QTest::newRow("bad") << "bad" << Rows{2, 8} << Spans{};
    QTest::newRow("BAD") << "BAD" << Rows{2, 8} << Spans{};
    QTest::newRow("not bad") << "not bad" << Rows{0, 1, 3, 4, 5, 6, 7, 9, 10, 11} << Spans{};
    QTest::newRow("info~") << "info~eco" << Rows{3} << Spans{};
    QTest::newRow("info~ in any case, quoted")
        << "info~\"SUMA DE CONTROL\"" << Rows{2, 8} << Spans{};
    QTest::newRow("info~ an answer") << "info~93.184" << Rows{6} << Spans{};
    QTest::newRow("info~ a fragment")
        << "info~\"fragmento, desplazamiento 1480\"" << Rows{11} << Spans{};
    // The summary can only be searched with "~"; with "=" the whole term is reported and hides
    // nothing.
    QTest::newRow("info= is not taken") << "info=eco" << all << Spans{{0, 8}};
    // The protocol gives rows 0, 1 and 2, and the wrong checksum takes out row 2.
    QTest::newRow("with the list's terms") << "tcp and not bad" << Rows{0, 1} << Spans{};
    QTest::newRow("or") << "icmp=eco or dns~nada" << Rows{3, 7} << Spans{};
    QTest::newRow("a decoded name alone is no word") << "ttl" << all << Spans{{0, 3}};
}

// The terms on what the decoder says of a row, through the model as the window applies them.
void TestDisplayFilter::decodedTerms()
{
    QFETCH(QString, text);
    QFETCH(Rows, shown);
    QFETCH(Spans, unreadable);
    const TDisplayFilter filter = TDisplayFilter::Parse(text);
    QCOMPARE(filter.UnreadableTerms(), unreadable);
    TPacketListModel model;
    // Twelve rows, as in the list of all above; a datagram missing from the file would shift every
    // expected row after it.
    QCOMPARE(ReadCaptureInto(model, decodedFile_), 12);
    model.SetDisplayFilter(filter);
    QCOMPARE(ShownRows(model), shown);
}

void TestDisplayFilter::ipv6Terms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("shown");
    QTest::addColumn<Spans>("unreadable");
    const Rows all{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("ip6") << "ip6" << Rows{1, 2, 3, 4, 6} << Spans{};
    QTest::newRow("ip4") << "ip4" << Rows{0, 5} << Spans{};
    QTest::newRow("IP6 in any case") << "IP6" << Rows{1, 2, 3, 4, 6} << Spans{};
    QTest::newRow("not ip6") << "not ip6" << Rows{0, 5} << Spans{};
    QTest::newRow("src=") << "src=2001:db8::1" << Rows{1, 4} << Spans{};
    QTest::newRow("dst=") << "dst=2001:db8::2" << Rows{1, 4} << Spans{};
    QTest::newRow("ip=, either end") << "ip=fe80::1" << Rows{2, 3} << Spans{};
    // Addresses are compared by value: the full form in capitals is the same address as fe80::1.
    QTest::newRow("the address in full, in capitals")
        << "ip=FE80:0000:0000:0000:0000:0000:0000:0001" << Rows{2, 3} << Spans{};
    // Row 2 is in too, since 2001:db8:1::5 shares the first 32 bits; the /48 in the next case sets
    // it apart from rows 1 and 4.
    QTest::newRow("ip=/32") << "ip=2001:db8::/32" << Rows{1, 2, 4} << Spans{};
    QTest::newRow("ip=/48") << "ip=2001:db8:1::/48" << Rows{2} << Spans{};
    QTest::newRow("host bits dropped") << "src=2001:db8:1::77/48" << Rows{2} << Spans{};
    QTest::newRow("/10, bare") << "fe80::/10" << Rows{2, 3} << Spans{};
    QTest::newRow("/128") << "ip=::1/128" << Rows{6} << Spans{};
    QTest::newRow("loopback, bare") << "::1" << Rows{6} << Spans{};
    QTest::newRow("multicast destination") << "dst=ff02::1" << Rows{3} << Spans{};
    QTest::newRow("every IPv6 address") << "ip=::/0" << Rows{1, 2, 3, 4, 6} << Spans{};
    QTest::newRow("every IPv4 address") << "ip=0.0.0.0/0" << Rows{0, 5} << Spans{};
    QTest::newRow("an IPv4-mapped address is no IPv4 one")
        << "ip=::ffff:10.0.0.1" << Rows{} << Spans{};
    // An IPv4 source is never equal to an IPv6 address, so rows 0 and 5 are shown.
    QTest::newRow("src!=") << "src!=2001:db8::1" << Rows{0, 2, 3, 5, 6} << Spans{};
    QTest::newRow("ports after the extension headers") << "port=5353" << Rows{6} << Spans{};
    QTest::newRow("ports of both families") << "port=53" << Rows{0, 1} << Spans{};
    // Row 4 is UDP by its fragment header but has no ports to compare, so the negated port term
    // holds for it.
    QTest::newRow("no ports in a later fragment") << "udp and not port=53" << Rows{4, 6} << Spans{};
    QTest::newRow("icmpv6, a column's text") << "icmpv6" << Rows{3} << Spans{};
    QTest::newRow("proto=icmpv6") << "proto=ICMPv6" << Rows{3} << Spans{};
    QTest::newRow("icmp is IPv4's") << "icmp" << Rows{5} << Spans{};
    QTest::newRow("icmp=eco is IPv4's") << "icmp=eco" << Rows{5} << Spans{};
    QTest::newRow("icmp6=eco") << "icmp6=eco" << Rows{3} << Spans{};
    QTest::newRow("icmp6=128") << "icmp6=128" << Rows{3} << Spans{};
    // A known type name that no row has: it is read and shows nothing, unlike icmp6=pong below.
    QTest::newRow("icmp6 of none") << "icmp6=anuncio-vecino" << Rows{} << Spans{};
    QTest::newRow("hop limit as ttl") << "ip6 ttl=64" << Rows{1, 2, 3, 4, 6} << Spans{};
    // A prefix over 128, an address with a zone, two "::" in one address, an unknown type name,
    // and ip6, which takes no value.
    QTest::newRow("unreadable IPv6 values")
        << "ip=2001:db8::/129 src=fe80::1%lo ip=1::2::3 icmp6=pong ip6=1" << all
        << Spans{{0, 17}, {18, 14}, {33, 10}, {44, 10}, {55, 5}};
}

void TestDisplayFilter::ipv6Terms()
{
    QFETCH(QString, text);
    QFETCH(Rows, shown);
    QFETCH(Spans, unreadable);
    const TDisplayFilter filter = TDisplayFilter::Parse(text);
    QCOMPARE(filter.UnreadableTerms(), unreadable);
    TPacketListModel model;
    const QList<QByteArray> datagrams = BothFamiliesDatagrams();
    // The datagrams are staged straight into the model, without a file. They must be committed
    // before they count as rows, and the filter set afterwards goes over rows already stored.
    for (int i = 0; i < datagrams.size(); ++i)
        StageBytes(model, datagrams[i], (FirstSecond + i) * 1000000);
    model.CommitStaged();
    model.SetDisplayFilter(filter);
    QCOMPARE(ShownRows(model), shown);
}

void TestDisplayFilter::sharedCapturesAgainstTheirTexts_data()
{
    QTest::addColumn<QString>("file");
    // The directory comes from the build as a string literal. Skipping here, in the data function,
    // leaves out the whole test where the captures are not at hand.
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
    // A throw while reading skips this one file, and the others are still tried.
    try {
        ReadCaptureInto(model, file);
    } catch (...) {
        QSKIP("a link type the capture does not read");
    }
    const int total = model.TotalRows();
    if (total == 0)
        QSKIP("no IPv4 datagram in this file");
    // The texts must be taken now: RowTexts goes by view row, which equals the stored row only
    // while no filter is set.
    std::vector<QStringList> texts;
    for (int row = 0; row < total; ++row)
        texts.push_back(RowTexts(model, row));

    using Predicate = std::function<bool(const QStringList &)>;
    std::vector<std::pair<QString, Predicate>> filters;
    std::set<QString> seen;
    // Many rows give the same term; the set lets each through once, so it is parsed and tried a
    // single time.
    const auto add = [&](const QString &term, Predicate predicate) {
        if (seen.insert(term).second)
            filters.emplace_back(term, std::move(predicate));
    };
    // Terms from at most about 200 rows, spread over the file; each is tried on every row.
    const int step = std::max(1, total / 200);
    // With 1000 rows the step is 5 and 200 rows are sampled; with 50 the division gives 0, and the
    // floor of 1 keeps the loop moving.
    for (int sampled = 0; sampled < total; sampled += step) {
        const QStringList &row = texts[std::size_t(sampled)];
        for (int column = 0; column < row.size(); ++column) {
            const QString text = row[column];
            if (text.isEmpty())
                continue;
            // The protocol is asked for in lower case while the predicate keeps the list's own
            // spelling, so these terms also check that case does not matter.
            const QString term = column == PacketTexts::Protocol ? text.toLower() : text;
            // True when some column is equal to the text as a whole; a part of a column is not
            // enough. The text is captured by value because the predicates run after this loop has
            // ended.
            add(term, [text](const QStringList &r) { return r.contains(text); });
        }
        const QString source = row[PacketTexts::SourceAddress];
        const QString destination = row[PacketTexts::DestinationAddress];
        // An empty text would make the term "src=", which is not readable and would fail the check
        // further down.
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
        // The term is made from a source port, but port= holds for either end, so the predicate
        // looks at both columns.
        if (const QString port = row[PacketTexts::SourcePort]; !port.isEmpty())
            add("port=" + port, [port](const QStringList &r) {
                return r[PacketTexts::SourcePort] == port
                       || r[PacketTexts::DestinationPort] == port;
            });
        if (const QString size = row[PacketTexts::Size]; !size.isEmpty()) {
            // Compared as numbers, since as texts "1500" would come before "80".
            add("len>" + size, [size](const QStringList &r) {
                return !r[PacketTexts::Size].isEmpty()
                       && r[PacketTexts::Size].toLongLong() > size.toLongLong();
            });
            // An empty size would turn into 0 and pass as smaller than any other, so such rows are
            // ruled out first, as the filter is expected to do.
            add("len<" + size, [size](const QStringList &r) {
                return !r[PacketTexts::Size].isEmpty()
                       && r[PacketTexts::Size].toLongLong() < size.toLongLong();
            });
        }
    }
    for (const auto &[term, predicate] : filters) {
        // Worked out from the saved texts alone, so it does not change with whatever filter the
        // model holds at this point.
        Rows expected;
        for (int row = 0; row < total; ++row) {
            if (predicate(texts[std::size_t(row)]))
                expected << row;
        }
        const TDisplayFilter filter = TDisplayFilter::Parse(term);
        // A term the filter could not read would be left out and show every row; failing here
        // tells that apart from a wrong match.
        QVERIFY2(filter.UnreadableTerms().isEmpty(), qPrintable(term));
        model.SetDisplayFilter(filter);
        QVERIFY2(ShownRows(model) == expected, qPrintable(term));
    }
}

// Runs without an application object. The signal spies need no event loop, as they are called
// directly when the model emits.
QTEST_APPLESS_MAIN(TestDisplayFilter)
#include "tst_displayfilter.moc"
