// SPDX-License-Identifier: MIT
// The field decoder: crafted datagrams against the fields, Info text and problems expected;
// every field inside the received bytes at every cut of every case; the checksum against a
// plain model; the services table; the flows' relative numbers; the field under a byte.
#include "craftedpackets.h"
#include "datagrambuilder.h"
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

QByteArray Ipv4(const char *dotted)
{
    QByteArray bytes;
    for (const QByteArray &part : QByteArray(dotted).split('.'))
        bytes += char(part.toInt());
    return bytes;
}

QByteArray Datagram(std::uint8_t protocol,
                    const QByteArray &transport,
                    const char *source = "10.0.0.1",
                    const char *destination = "10.0.0.2")
{
    DatagramFields fields;
    fields.Protocol = protocol;
    fields.Source = source;
    fields.Destination = destination;
    fields.Transport = transport;
    return BuildDatagram(fields);
}

QByteArray Flipped(QByteArray bytes, int at)
{
    bytes[at] = char(bytes[at] ^ 0xFF);
    return bytes;
}

const QByteArray SynOptions = QByteArray::fromHex("020405b4"
                                                  "0402"
                                                  "080a0000000100000000"
                                                  "01"
                                                  "030307");

// A DNS message with one question for `name` of type A, class IN.
QByteArray DnsQuery(std::uint16_t flags, const char *name, int answers = 0)
{
    return DnsHeader(0x1234, flags, 1, answers) + DnsName(name) + Be16(1) + Be16(1);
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

    const QByteArray syn
        = WithChecksums(Datagram(6, TcpSegment(40000, 80, 1000, 0, 0x002, 65495, SynOptions)));
    QTest::newRow("tcp syn with options") << syn
                                          << QStringList{"ip.len=60",
                                                         "ip.hdr_len=20",
                                                         "ip.ttl=64",
                                                         "ip.proto=6",
                                                         "ip.flags=0x00",
                                                         "ip.checksum.status=1",
                                                         "tcp.srcport=40000",
                                                         "tcp.dstport=80",
                                                         "tcp.seq=0",
                                                         "tcp.seq_raw=1000",
                                                         "tcp.nxtseq=1",
                                                         "tcp.ack=0",
                                                         "tcp.ack_raw=0",
                                                         "tcp.hdr_len=40",
                                                         "tcp.flags=0x0002",
                                                         "tcp.flags.syn=1",
                                                         "tcp.flags.ack=0",
                                                         "tcp.flags.str=··········S·",
                                                         "tcp.window_size_value=65495",
                                                         "tcp.checksum.status=1",
                                                         "tcp.option_kind=2|4|8|1|3",
                                                         "tcp.option_len=4|2|10|3",
                                                         "tcp.options.mss_val=1460",
                                                         "tcp.options.wscale.shift=7",
                                                         "tcp.options.wscale.multiplier=128",
                                                         "tcp.options.timestamp.tsval=1",
                                                         "tcp.options.timestamp.tsecr=0",
                                                         "tcp.len=0"}
                                          << "SYN · ven 65495 · MSS 1460" << 0;

    const QByteArray data = WithChecksums(
        Datagram(6, TcpSegment(80, 40000, 5000, 1001, 0x018, 512, {}, "0123456789")));
    QTest::newRow("tcp data, checksum right")
        << data << QStringList{"tcp.len=10",          "tcp.seq=1",        "tcp.seq_raw=5000",
                               "tcp.nxtseq=11",       "tcp.ack=1",        "tcp.ack_raw=1001",
                               "tcp.flags=0x0018",    "tcp.flags.push=1", "tcp.checksum.status=1",
                               "tcp.options.mss_val="}
        << "PSH+ACK · 10 bytes" << 0;
    QTest::newRow("tcp data, checksum wrong")
        << Flipped(data, 20 + 17) << QStringList{"tcp.checksum.status=0", "ip.checksum.status=1"}
        << "PSH+ACK · 10 bytes · suma de control incorrecta" << 1;

    // Loopback and offload captures see the checksum before it is filled in: it holds only
    // the pseudo-header's folded sum.
    QByteArray partial = Datagram(6, TcpSegment(80, 40000, 5000, 1001, 0x010, 512, {}, "xy"));
    const QByteArray pseudo
        = Ipv4("10.0.0.1") + Ipv4("10.0.0.2") + QByteArray::fromHex("0006") + Be16(22);
    const QByteArray pseudoSum = Be16(std::uint16_t(~ModelChecksum(pseudo)));
    partial = WithHeaderChecksum(partial);
    partial.replace(20 + 16, 2, pseudoSum);
    QTest::newRow("tcp checksum not filled in yet")
        << partial << QStringList{"tcp.checksum.status=2"} << "ACK · 2 bytes" << 0;

    QTest::newRow("tcp option running past the header")
        << WithChecksums(
               Datagram(6, TcpSegment(1, 2, 1, 1, 0x010, 1, QByteArray::fromHex("020a05b4"))))
        << QStringList{"tcp.option_kind=2", "tcp.options.mss_val=", "tcp.hdr_len=24"}
        << "ACK · opción que sobrepasa su cabecera" << 1;
    QByteArray shortHeader = Datagram(6, TcpSegment(1, 2, 1, 1, 0x010, 1));
    shortHeader[20 + 12] = char(0x40);
    QTest::newRow("tcp header length below 20")
        << WithChecksums(shortHeader) << QStringList{"tcp.hdr_len=16", "tcp.len="}
        << "ACK · longitud incorrecta" << 1;

    const QByteArray udpNoSum = WithHeaderChecksum(
        Datagram(17, UdpDatagram(5353, 5353, QByteArray(12, 'u')), "192.168.1.7", "224.0.0.251"));
    QTest::newRow("udp without a checksum")
        << udpNoSum << QStringList{"udp.srcport=5353",    "udp.dstport=5353",      "udp.length=20",
                                   "udp.checksum=0x0000", "udp.checksum.status=3", "dns.id="}
        << "12 bytes" << 0;
    const QByteArray udp = WithChecksums(Datagram(17, UdpDatagram(1234, 9, "zz")));
    QTest::newRow("udp with its checksum")
        << udp << QStringList{"udp.length=10", "udp.checksum.status=1"} << "2 bytes" << 0;
    QTest::newRow("udp length beyond the datagram")
        << WithChecksums(Datagram(17, UdpDatagram(1, 2, "abcd", 100)))
        << QStringList{"udp.length=100"} << "longitud incorrecta" << 1;
    QTest::newRow("header checksum wrong")
        << Flipped(udp, 10) << QStringList{"ip.checksum.status=0", "udp.checksum.status=1"}
        << "2 bytes · suma de control incorrecta" << 1;

    DatagramFields fourWords;
    fourWords.Protocol = 17;
    fourWords.Transport = UdpDatagram(1, 2, "abcd");
    fourWords.HeaderWords = 4;
    QTest::newRow("header length 4")
        << BuildDatagram(fourWords)
        << QStringList{"ip.version=4", "ip.hdr_len=16", "ip.ttl=", "udp.srcport="}
        << "longitud incorrecta" << 1;

    DatagramFields options;
    options.Protocol = 17;
    options.Transport = UdpDatagram(1, 2, "abcd");
    // No operation, Record Route with one empty slot, Router Alert, End of options, padding.
    options.Options = QByteArray::fromHex("01"
                                          "07070400000000"
                                          "94040000"
                                          "00"
                                          "000000");
    QTest::newRow("ip options") << WithChecksums(BuildDatagram(options))
                                << QStringList{"ip.hdr_len=36",
                                               "ip.opt.type=1|7|148|0",
                                               "ip.opt.type.copy=0|0|1|0",
                                               "ip.opt.type.number=1|7|20|0",
                                               "ip.opt.len=7|4",
                                               "ip.opt.ptr=4",
                                               "ip.empty_rt=0.0.0.0",
                                               "ip.rec_rt=",
                                               "ip.opt.ra=0",
                                               "udp.srcport=1",
                                               "udp.checksum.status=1"}
                                << "4 bytes" << 0;
    options.Options = QByteArray::fromHex("440c0500"
                                          "00000001"
                                          "00000002");
    QTest::newRow("ip timestamps")
        << WithChecksums(BuildDatagram(options))
        << QStringList{"ip.opt.type=68",    "ip.opt.len=12",    "ip.opt.ptr=5",
                       "ip.opt.overflow=0", "ip.opt.flag=0x00", "ip.opt.time_stamp=1|2"}
        << "4 bytes" << 0;
    options.Options = QByteArray::fromHex("44280501");
    QTest::newRow("ip option running past the header")
        << WithChecksums(BuildDatagram(options))
        << QStringList{"ip.hdr_len=24", "ip.opt.type=", "udp.srcport=1"}
        << "4 bytes · opción que sobrepasa su cabecera" << 1;

    DatagramFields offload;
    offload.Transport = TcpSegment(38407, 39701, 1, 1, 0x010, 166, {}, QByteArray(2000, 'o'));
    offload.TotalLength = 0;
    QTest::newRow("total length 0 from segmentation offload")
        << BuildDatagram(offload)
        << QStringList{"ip.len=2040", "ip.checksum.status=2", "tcp.checksum.status=2",
                       "tcp.len=2000"}
        << "ACK · 2000 bytes" << 0;
    DatagramFields longer;
    longer.Transport = TcpSegment(1, 2, 1, 1, 0x010, 1);
    longer.TotalLength = 1500;
    QTest::newRow("total length beyond the received bytes")
        << WithHeaderChecksum(BuildDatagram(longer))
        << QStringList{"ip.len=1500", "tcp.len=1460", "tcp.checksum.status=2"}
        << "ACK · 1460 bytes · faltan bytes" << 1;

    DatagramFields later;
    later.Protocol = 17;
    later.Transport = UdpDatagram(1, 2, QByteArray(32, 'f'));
    later.FragmentWord = 185;
    QTest::newRow("later fragment")
        << WithChecksums(BuildDatagram(later))
        << QStringList{"ip.frag_offset=185", "ip.flags.mf=0", "udp.srcport=", "udp.length="}
        << "fragmento, desplazamiento 1480" << 0;
    DatagramFields first;
    first.Protocol = 17;
    first.Transport = UdpDatagram(7001, 7000, QByteArray(12, 'f'), 1000);
    first.FragmentWord = 0x2000;
    QTest::newRow("first fragment")
        << WithChecksums(BuildDatagram(first))
        << QStringList{"ip.flags=0x01", "ip.flags.mf=1", "udp.length=1000", "udp.checksum.status=2"}
        << "992 bytes · primer fragmento" << 0;

    const QByteArray echo
        = WithChecksums(Datagram(1, ControlMessage(8, 0, Be16(0x1c46) + Be16(3) + "abcdefgh")));
    QTest::newRow("echo request") << echo
                                  << QStringList{"icmp.type=8", "icmp.code=0", "icmp.ident=7238",
                                                 "icmp.seq=3", "icmp.checksum.status=1"}
                                  << "solicitud de eco id 0x1c46 sec 3" << 0;
    QTest::newRow("echo request, checksum wrong")
        << Flipped(echo, 22) << QStringList{"icmp.checksum.status=0"}
        << "solicitud de eco id 0x1c46 sec 3 · suma de control incorrecta" << 1;
    const QByteArray quotedUdp = WithChecksums(
        Datagram(17, UdpDatagram(40000, 53, QByteArray(30, 'q')), "10.0.0.2", "10.0.0.1"));
    QTest::newRow("port unreachable, quoting UDP")
        << WithChecksums(
               Datagram(1, ControlMessage(3, 3, QByteArray(4, '\0') + quotedUdp.left(28))))
        << QStringList{"icmp.type=3",
                       "icmp.code=3",
                       "icmp.checksum.status=1",
                       "ip.src=10.0.0.1|10.0.0.2",
                       "ip.dst=10.0.0.2|10.0.0.1",
                       "ip.proto=1|17",
                       "ip.len=56|58",
                       "ip.checksum.status=1|1",
                       "udp.srcport=40000",
                       "udp.dstport=53",
                       "udp.length=38",
                       "udp.checksum.status=2"}
        << "destino inalcanzable: puerto inalcanzable (UDP 10.0.0.2:40000 → 10.0.0.1:53)" << 0;
    const QByteArray quotedTcp = WithChecksums(
        Datagram(6, TcpSegment(40000, 80, 1000, 0, 0x002, 1), "10.0.0.2", "8.8.8.8"));
    QTest::newRow("time exceeded, quoting TCP")
        << WithChecksums(Datagram(1,
                                  ControlMessage(11, 0, QByteArray(4, '\0') + quotedTcp.left(28)),
                                  "192.168.0.1", "10.0.0.2"))
        << QStringList{"tcp.srcport=40000", "tcp.dstport=80", "tcp.seq=1000",
                       "tcp.seq_raw=", "tcp.flags="}
        << "tiempo excedido: tiempo de vida agotado en tránsito (TCP 10.0.0.2:40000 → "
           "8.8.8.8:80)"
        << 0;

    QTest::newRow("igmp v2 report")
        << WithChecksums(Datagram(2, ControlMessage(0x16, 0, Ipv4("224.1.2.3"))))
        << QStringList{"igmp.version=2", "igmp.type=0x16", "igmp.max_resp=0",
                       "igmp.maddr=224.1.2.3", "igmp.checksum.status=1"}
        << "informe de pertenencia (v2) 224.1.2.3" << 0;
    QTest::newRow("igmp v3 query")
        << WithChecksums(
               Datagram(2, ControlMessage(0x11, 100,
                                          Ipv4("0.0.0.0") + QByteArray::fromHex("027d0001")
                                              + Ipv4("10.9.9.9"))))
        << QStringList{"igmp.version=3",        "igmp.max_resp=100", "igmp.qrv=2",
                       "igmp.qqic=125",         "igmp.num_src=1",    "igmp.saddr=10.9.9.9",
                       "igmp.checksum.status=1"}
        << "consulta de pertenencia general" << 0;
    QTest::newRow("igmp v3 report")
        << WithChecksums(Datagram(2, ControlMessage(0x22, 0,
                                                    QByteArray::fromHex("00000001")
                                                        + QByteArray::fromHex("04000001")
                                                        + Ipv4("239.1.1.1") + Ipv4("10.9.9.9"))))
        << QStringList{"igmp.version=3", "igmp.num_grp_recs=1",  "igmp.record_type=4",
                       "igmp.num_src=1", "igmp.maddr=239.1.1.1", "igmp.saddr=10.9.9.9"}
        << "informe de pertenencia (v3)" << 0;

    QTest::newRow("dns query") << WithChecksums(
        Datagram(17, UdpDatagram(40000, 53, DnsQuery(0x0100, "ejemplo.org"))))
                               << QStringList{"dns.id=0x1234",
                                              "dns.flags=0x0100",
                                              "dns.flags.response=0",
                                              "dns.flags.recdesired=1",
                                              "dns.flags.rcode=",
                                              "dns.count.queries=1",
                                              "dns.qry.name=ejemplo.org",
                                              "dns.qry.name.len=11",
                                              "dns.count.labels=2",
                                              "dns.qry.type=1",
                                              "dns.qry.class=0x0001"}
                               << "consulta DNS A ejemplo.org" << 0;
    const QByteArray answers = DnsQuery(0x8180, "ejemplo.org", 2) + Be16(0xc00c) + Be16(1) + Be16(1)
                               + Be32(300) + Be16(4) + Ipv4("93.184.216.34") + Be16(0xc00c)
                               + Be16(28) + Be16(1) + Be32(60) + Be16(16)
                               + QByteArray::fromHex("20010db8000000000000000000000001");
    QTest::newRow("dns answer")
        << WithChecksums(Datagram(17, UdpDatagram(53, 40000, answers)))
        << QStringList{"dns.flags.response=1", "dns.flags.rcode=0",
                       "dns.count.answers=2",  "dns.resp.name=ejemplo.org|ejemplo.org",
                       "dns.resp.type=1|28",   "dns.resp.class=0x0001|0x0001",
                       "dns.resp.ttl=300|60",  "dns.resp.len=4|16",
                       "dns.a=93.184.216.34",  "dns.aaaa=2001:db8::1"}
        << "respuesta DNS A ejemplo.org → 93.184.216.34" << 0;
    QTest::newRow("dns name error")
        << WithChecksums(Datagram(17, UdpDatagram(53, 40000, DnsQuery(0x8183, "nada.ejemplo.org"))))
        << QStringList{"dns.flags.rcode=3", "dns.qry.name=nada.ejemplo.org"}
        << "respuesta DNS A nada.ejemplo.org: no existe el dominio" << 0;
    QTest::newRow("dns name pointing at itself") << WithChecksums(Datagram(
        17, UdpDatagram(40000, 53, DnsHeader(1, 0x0100, 1, 0) + Be16(0xc00c) + Be16(1) + Be16(1))))
                                                 << QStringList{"dns.count.queries=1",
                                                                "dns.qry.type="}
                                                 << "consulta DNS · nombre DNS ilegible" << 1;
    QTest::newRow("dns counts beyond the message") << WithChecksums(Datagram(
        17, UdpDatagram(40000, 53,
                        DnsHeader(1, 0x0100, 2, 0) + DnsName("ejemplo.org") + Be16(1) + Be16(1))))
                                                   << QStringList{"dns.qry.name=ejemplo.org"}
                                                   << "consulta DNS A ejemplo.org · faltan bytes"
                                                   << 1;

    QTest::newRow("not IPv4") << QByteArray::fromHex("6000000000000000") + QByteArray(32, '\0')
                              << QStringList{"ip.version="} << "longitud incorrecta" << 1;
    QTest::newRow("ethernet padding after the datagram")
        << udp + QByteArray(6, '\0') << QStringList{"udp.length=10", "udp.checksum.status=1"}
        << "2 bytes" << 0;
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
// made without a tree says what the full decoding says.
void TestFieldDecoding::fieldsStayInsideTheBytes()
{
    QFETCH(QByteArray, datagram);
    for (qsizetype cut = 0; cut <= datagram.size(); ++cut) {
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
        WithChecksums(Datagram(6, TcpSegment(40000, 80, 1000, 0, 0x002, 65495, SynOptions))));
    const int found = decoded->Tree.InnermostAt(std::uint32_t(offset));
    QCOMPARE(found < 0 ? QString() : QString::fromLatin1(FieldKeyName(decoded->Tree.At(found).Key)),
             key);
}

QTEST_APPLESS_MAIN(TestFieldDecoding)
#include "tst_fielddecoding.moc"
