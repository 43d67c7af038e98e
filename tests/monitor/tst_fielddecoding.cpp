// SPDX-License-Identifier: MIT
// The field decoder: crafted datagrams against the fields, Info text and problems expected;
// every field inside the received bytes at every cut of every case; the checksum against a
// plain model; the services table; the flows' relative numbers; the field under a byte.
#include "craftedpackets.h"
#include "datagrambuilder.h"
#include "fielddecodingcases.h"
#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/fieldtext.h"
#include "packets/decoding/infotext.h"
#include "packets/decoding/internetchecksum.h"
#include "packets/decoding/servicenames.h"
#include "packets/decoding/tcpsequencetable.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// A datagram decoded from an exact copy of its bytes, which the tree points into.
struct TDecoded
{
    std::unique_ptr<std::uint8_t[]> Bytes;
    TFieldTree Tree;
    TDatagramSummary Summary;
};

std::unique_ptr<TDecoded> Decode(const QByteArray &datagram, TTcpFlowBases *flows = nullptr)
{
    auto decoded = std::make_unique<TDecoded>();
    decoded->Bytes = ExactCopy(datagram);
    TDatagramDecoder(flows).Decode(decoded->Bytes.get(), std::size_t(datagram.size()),
                                   decoded->Tree, decoded->Summary);
    return decoded;
}

// The export values of every field with this tshark name, joined by "|".
QString Values(const TFieldTree &tree, const QString &name)
{
    const TFieldKey key = FieldKeyOf(name.toLatin1().constData());
    if (key == TFieldKey::None)
        return QStringLiteral("<not a key>");
    QStringList values;
    for (int index = 0; index < tree.Count(); ++index) {
        if (tree.At(index).Key != key)
            continue;
        std::string value;
        AppendExportValue(value, tree.At(index), tree);
        values << QString::fromStdString(value);
    }
    return values.join(u'|');
}

QByteArray Flipped(QByteArray bytes, int at)
{
    bytes[at] = char(bytes[at] ^ 0xFF);
    return bytes;
}

} // namespace

class TestFieldDecoding : public QObject
{
    Q_OBJECT

private slots:
    void crafted_data();
    void crafted();
    void badChecksumSaysWhatItShouldBe();
    void fieldsStayInsideTheBytes_data();
    void fieldsStayInsideTheBytes();
    void checksumMatchesTheModel();
    void serviceNames_data();
    void serviceNames();
    void systemServicesNamePorts();
    void relativeNumbersFollowTheFlow();
    void innermostField_data();
    void innermostField();
};

void TestFieldDecoding::crafted_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("expected"); // "name=value|value"; "name=" for none
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("problems");
    for (const FieldDecodingCase &row : FieldDecodingCases())
        QTest::newRow(row.Name) << row.Bytes << row.Expected << row.Info << row.Problems;
}

void TestFieldDecoding::crafted()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, expected);
    QFETCH(QString, info);
    QFETCH(int, problems);
    TTcpSequenceTable flows;
    const auto decoded = Decode(datagram, &flows);
    for (const QString &pair : expected) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString name = pair.left(equals);
        QCOMPARE(name + u'=' + Values(decoded->Tree, name), pair);
    }
    QCOMPARE(QString::fromStdString(InfoText(decoded->Summary)), info);
    QCOMPARE(decoded->Summary.Problems, problems);
    QCOMPARE(decoded->Tree.ProblemCount(), problems);
}

void TestFieldDecoding::badChecksumSaysWhatItShouldBe()
{
    const QByteArray good = WithChecksums(Datagram(17, UdpDatagram(1234, 9, "zz")));
    const std::uint16_t right = std::uint16_t(std::uint8_t(good[26]) << 8 | std::uint8_t(good[27]));
    const auto decoded = Decode(Flipped(good, 26));
    const int checksum = decoded->Tree.Find(TFieldKey::UdpChecksum);
    QVERIFY(checksum >= 0);
    const TPacketField &field = decoded->Tree.At(checksum);
    QCOMPARE(field.Problem, TFieldProblem::BadChecksum);
    const QString should = QStringLiteral("debería ser 0x%1").arg(right, 4, 16, QLatin1Char('0'));
    QVERIFY2(QString::fromStdString(field.Detail).contains(should), field.Detail.c_str());
    QVERIFY(QString::fromStdString(ShownValue(field, decoded->Tree)).contains(should));
}

void TestFieldDecoding::fieldsStayInsideTheBytes_data()
{
    crafted_data();
}

// Every prefix of every case: each field lies inside the bytes received (read from an exact
// copy, so AddressSanitizer reports a read past them), the tree's links hold, and the summary
// made without a tree says what the full decoding says. A jumbogram's 70,000 bytes are cut at
// every byte of their headers and last 64 bytes, and every 499th byte between.
void TestFieldDecoding::fieldsStayInsideTheBytes()
{
    QFETCH(QByteArray, datagram);
    constexpr qsizetype EveryByte = 1024;
    for (qsizetype cut = 0; cut <= datagram.size();
         cut += cut < EveryByte || cut >= datagram.size() - 64 ? 1 : 499) {
        const QByteArray received = datagram.left(cut);
        TTcpSequenceTable flows;
        const auto decoded = Decode(received, &flows);
        const TFieldTree &tree = decoded->Tree;
        for (int index = 0; index < tree.Count(); ++index) {
            const TPacketField &field = tree.At(index);
            const QByteArray where = QByteArray::number(cut) + " bytes, field "
                                     + QByteArray::number(index) + " " + field.Name;
            QVERIFY2(field.Offset <= cut && field.Length <= cut - field.Offset, where);
            QVERIFY2(field.Parent < index && field.End > index && field.End <= tree.Count(), where);
            const int depth = field.Parent < 0 ? 0 : tree.At(field.Parent).Depth + 1;
            QVERIFY2(field.Depth == depth, where);
            std::string text;
            AppendExportValue(text, field, tree);
            QVERIFY2(!FieldLine(field, tree).empty(), where);
        }
        TDatagramSummary alone;
        TDatagramDecoder().Summarize(decoded->Bytes.get(), std::size_t(cut), alone, true);
        QCOMPARE(alone.Problems, decoded->Summary.Problems);
        QCOMPARE(InfoText(alone), InfoText(decoded->Summary));
    }
}

void TestFieldDecoding::checksumMatchesTheModel()
{
    QRandomGenerator random(21);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(int(random.bounded(0, 80)), '\0');
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        const auto copy = ExactCopy(bytes);
        // Split anywhere even, as the decoders split around a checksum field.
        const std::size_t split = std::size_t(random.bounded(0, int(bytes.size()) / 2 + 1)) * 2;
        std::uint64_t sum = OnesComplementAdd(0, copy.get(), split);
        sum = OnesComplementAdd(sum, copy.get() + split, std::size_t(bytes.size()) - split);
        QCOMPARE(ChecksumOf(sum), ModelChecksum(bytes));
    }
    // All ones stays all ones: the sum of 0xFFFF words folds to 0xFFFF, its checksum to 0.
    const QByteArray ones(64, '\xFF');
    QCOMPARE(ChecksumOf(OnesComplementAdd(0, ExactCopy(ones).get(), 64)), std::uint16_t(0));
}

void TestFieldDecoding::serviceNames_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("name");
    const QByteArray table = "# a comment\n"
                             "domain\t\t53/tcp\n"
                             "domain\t\t53/udp\t\t# Domain Name Server\n"
                             "http 80/tcp www # WorldWideWeb\n"
                             "web 80/tcp\n"
                             "sctponly 99/sctp\n"
                             "bad 70000/tcp\n"
                             "broken tcp/80\n"
                             "   indented   8080/tcp   http-alt\r\n"
                             "last 7/udp";
    QTest::newRow("tcp") << table << 53 << false << "domain";
    QTest::newRow("udp, comment after") << table << 53 << true << "domain";
    QTest::newRow("the first name wins") << table << 80 << false << "http";
    QTest::newRow("only for its transport") << table << 80 << true << "";
    QTest::newRow("other transports are not read") << table << 99 << false << "";
    QTest::newRow("a port out of range") << table << 4464 << false << ""; // 70000 - 65536
    QTest::newRow("blanks and a carriage return") << table << 8080 << false << "indented";
    QTest::newRow("no line feed at the end") << table << 7 << true << "last";
    QTest::newRow("empty table") << QByteArray() << 53 << true << "";
}

void TestFieldDecoding::serviceNames()
{
    QFETCH(QByteArray, table);
    QFETCH(int, port);
    QFETCH(bool, udp);
    QFETCH(QString, name);
    const TServiceNames names(std::string_view(table.constData(), std::size_t(table.size())));
    const char *found = names.Name(std::uint16_t(port), udp ? TServiceNames::TTransport::Udp
                                                            : TServiceNames::TTransport::Tcp);
    QCOMPARE(found != nullptr ? QString::fromLatin1(found) : QString(), name);
}

void TestFieldDecoding::systemServicesNamePorts()
{
    if (TServiceNames::System().Count() == 0)
        QSKIP("/etc/services is missing (Debian's netbase is not installed)");
    const auto decoded = Decode(WithChecksums(Datagram(17, UdpDatagram(40000, 53, "x"))));
    const int port = decoded->Tree.Find(TFieldKey::UdpDestinationPort);
    QCOMPARE(QString::fromStdString(ShownValue(decoded->Tree.At(port), decoded->Tree)),
             QStringLiteral("53 (domain)"));
}

// Each direction counts from its first segment: a SYN from its own number, anything else so
// that its first byte is 1, and the other direction from what is acknowledged. Later segments
// read the bases; a flow with other ports or addresses has its own.
void TestFieldDecoding::relativeNumbersFollowTheFlow()
{
    TTcpSequenceTable flows;
    const auto segment = [&flows](const char *from, const char *to, std::uint16_t fromPort,
                                  std::uint16_t toPort, std::uint32_t seq, std::uint32_t ack,
                                  int flags, int payload) {
        const auto decoded = Decode(
            WithChecksums(Datagram(
                6, TcpSegment(fromPort, toPort, seq, ack, flags, 100, {}, QByteArray(payload, 'd')),
                from, to)),
            &flows);
        return Values(decoded->Tree, "tcp.seq") + u' ' + Values(decoded->Tree, "tcp.ack") + u' '
               + Values(decoded->Tree, "tcp.nxtseq");
    };
    QCOMPARE(segment("10.0.0.1", "10.0.0.2", 1000, 80, 7000, 0, 0x002, 0), "0 0 1");
    QCOMPARE(segment("10.0.0.2", "10.0.0.1", 80, 1000, 90000, 7001, 0x012, 0), "0 1 1");
    QCOMPARE(segment("10.0.0.1", "10.0.0.2", 1000, 80, 7001, 90001, 0x010, 0), "1 1 1");
    QCOMPARE(segment("10.0.0.1", "10.0.0.2", 1000, 80, 7001, 90001, 0x018, 100), "1 1 101");
    QCOMPARE(segment("10.0.0.2", "10.0.0.1", 80, 1000, 90001, 7101, 0x011, 0), "1 101 2");
    // A flow met in its middle: its first byte counts as 1, as does the first acknowledged.
    QCOMPARE(segment("10.0.0.3", "10.0.0.2", 5555, 443, 123456, 654321, 0x010, 10), "1 1 11");
    QCOMPARE(segment("10.0.0.2", "10.0.0.3", 443, 5555, 654321, 123466, 0x010, 0), "1 11 1");
    // The same ports between other addresses are another flow.
    QCOMPARE(segment("10.0.0.9", "10.0.0.2", 1000, 80, 42, 0, 0x002, 0), "0 0 1");
    QCOMPARE(flows.Directions(), std::size_t(5));
    // Without flows, the numbers are raw.
    const auto alone = Decode(WithChecksums(Datagram(6, TcpSegment(1, 2, 7001, 90001, 0x010, 1))));
    QCOMPARE(Values(alone->Tree, "tcp.seq") + u' ' + Values(alone->Tree, "tcp.ack"),
             QStringLiteral("7001 90001"));
}

void TestFieldDecoding::innermostField_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("key"); // tshark's name, or the field's caption when it has none
    QTest::newRow("version and header length share byte 0") << 0 << "ip.version";
    QTest::newRow("dscp") << 1 << "ip.dsfield.dscp";
    QTest::newRow("flags byte: its first bit") << 6 << "ip.flags.rb";
    QTest::newRow("fragment offset's low byte") << 7 << "ip.frag_offset";
    QTest::newRow("ttl") << 8 << "ip.ttl";
    QTest::newRow("last byte of the destination") << 19 << "ip.dst";
    QTest::newRow("tcp destination port") << 23 << "tcp.dstport";
    QTest::newRow("tcp header length") << 32 << "tcp.flags.res";
    QTest::newRow("tcp flags' low byte: CWR") << 33 << "tcp.flags.cwr";
    QTest::newRow("mss value") << 43 << "tcp.options.mss_val";
    QTest::newRow("window scale shift") << 59 << "tcp.options.wscale.shift";
    QTest::newRow("past the end") << 60 << "";
}

void TestFieldDecoding::innermostField()
{
    QFETCH(int, offset);
    QFETCH(QString, key);
    const auto decoded = Decode(
        WithChecksums(Datagram(6, TcpSegment(40000, 80, 1000, 0, 0x002, 65495, SynOptions()))));
    const int found = decoded->Tree.InnermostAt(std::uint32_t(offset));
    QCOMPARE(found < 0 ? QString() : QString::fromLatin1(FieldKeyName(decoded->Tree.At(found).Key)),
             key);
}

QTEST_APPLESS_MAIN(TestFieldDecoding)
#include "tst_fielddecoding.moc"
