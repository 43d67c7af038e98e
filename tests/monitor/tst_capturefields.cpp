// SPDX-License-Identifier: MIT
// The field decoder on the shared captures: chosen datagrams against the fields and Info text
// expected, and, where tshark is installed, the JSON export of every datagram of every capture
// against tshark's "-T fields" for the same names, with the differences made on purpose listed
// and each one's reason.
#include "capture/captureerror.h"
#include "capture/packetcapture.h"
#include "fielddecodingcases.h"
#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/fieldkey.h"
#include "packets/decoding/infotext.h"
#include "packets/decoding/jsonlineformat.h"
#include "packets/decoding/tcpsequencetable.h"
#include "packets/packetfields.h"
#include "programrun.h"
#include "rawcapturefile.h"
#include "tsharktables.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// Sets the decoder's JSON export beside fixed expectations and beside tshark's output for the same
// bytes. ReadDatagrams gives the datagrams, ExportJson makes one object of each, and TsharkValues
// runs tshark and gives one map of keys per frame; ValuesOf brings our side to the same lists of
// text, so that equality covers the number and order of occurrences too. The two sides are paired
// by position alone, so the tests compare their counts before they index. A mismatch passes only
// where GreCarried or a row of the two difference tables allows it.
struct TCaptured
{
    QByteArray Bytes;
    std::int64_t TimeUs = 0;
};

QString CapturePath(const QString &name)
{
    return QDir(QStringLiteral(VQ_CAPTURES_DIR)).filePath(name);
}

// The file's datagrams as the capture delivers them; empty for a link type it does not read.
QList<TCaptured> ReadDatagrams(const QString &path)
{
    QList<TCaptured> datagrams;
    try {
        const auto capture = TPacketCapture::OpenFile(path);
        // The callback does the work, so the loop's body is empty; a result of 0 or less ends it.
        // QByteArray copies the bytes, which frees the list from the capture's own buffer.
        while (capture->Read(0, [&datagrams](const std::uint8_t *bytes, std::uint32_t length,
                                             std::int64_t time, std::uint32_t) {
            datagrams.append(
                {QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length)), time});
        }) > 0) {
        }
    } catch (const CaptureError &) {
        // Datagrams read before the error are dropped too, so a file that throws gives none rather
        // than a part.
        datagrams.clear();
    }
    return datagrams;
}

// Each datagram's JSON object, decoded in order with the flows learnt as they come, as the
// console's --export json makes them.
QList<QJsonObject> ExportJson(const QList<TCaptured> &datagrams)
{
    // One table serves the whole list, because relative numbers depend on the flow's earlier
    // segments: a raw sequence number of 797190859 is exported as tcp.seq=0 when it opens the
    // flow. A new table per call keeps one file's flows out of the next.
    TTcpSequenceTable flows;
    const TDatagramDecoder decoder(&flows);
    TJsonLineFormat format;
    TFieldTree tree;
    TDatagramSummary summary;
    QList<QJsonObject> objects;
    for (const TCaptured &datagram : datagrams) {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(datagram.Bytes.constData());
        const std::size_t length = std::size_t(datagram.Bytes.size());
        // Decode fills the tree and the summary that Append then writes out, so the order of the
        // two calls matters for each datagram.
        decoder.Decode(bytes, length, tree, summary);
        std::string line;
        format.Append(line, DecodeFields(bytes, length, datagram.TimeUs), tree, summary);
        QJsonParseError error;
        const QJsonDocument document
            = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        // The first newline must also be the last character, which rules out a line break inside
        // the object. Returning an empty list makes the caller's comparison of sizes fail.
        if (error.error != QJsonParseError::NoError || !line.ends_with("}\n")
            || line.find('\n') != line.size() - 1)
            return {}; // the caller reports an object that is not one line of JSON
        objects.append(document.object());
    }
    return objects;
}

// The values of a key in an object: none, one, or an array of them.
QStringList ValuesOf(const QJsonObject &object, const QString &key)
{
    // A missing key gives an undefined value, whose toArray() is empty, so "no value" is an empty
    // list, just as for a key absent from tshark's map. A bare JSON number would read as no value
    // too: the comparison counts on values exported as strings.
    const QJsonValue value = object.value(key);
    if (value.isString())
        return {value.toString()};
    QStringList values;
    for (const QJsonValue &item : value.toArray())
        values << item.toString();
    return values;
}

QStringList AllKeys()
{
    QStringList keys;
    // Key 0 is left out. The order made here is also the order of tshark's columns, which
    // TsharkValues maps back to keys by position, and a key added to the enumeration before
    // FieldKeyCount joins both comparisons by itself.
    for (int key = 1; key < FieldKeyCount; ++key)
        keys << QString::fromLatin1(FieldKeyName(TFieldKey(key)));
    return keys;
}

// tshark's values of the keys for each frame of the file that the display filter shows (IPv4
// frames by default), in order: occurrences joined by the unit separator.
QList<QMap<QString, QStringList>> TsharkValues(const QString &path,
                                               const QStringList &keys,
                                               QString &error,
                                               const QString &filter = QStringLiteral("ip"))
{
    // Defragmenting is off so that each fragment is read as it stands, like the decoder's single
    // datagrams, and the checksum checks are on because tshark otherwise may report a status of
    // "unverified". occurrence=a prints each occurrence of a field, not just the first or last,
    // and the separator \x1f is a character that values hardly contain, unlike a comma.
    QStringList arguments{"-n",
                          "-r",
                          path,
                          "-o",
                          "ip.defragment:FALSE",
                          "-o",
                          "ip.check_checksum:TRUE",
                          "-o",
                          "tcp.check_checksum:TRUE",
                          "-o",
                          "udp.check_checksum:TRUE",
                          "-o",
                          "ipv6.defragment:FALSE",
                          "-Y",
                          filter,
                          "-T",
                          "fields",
                          "-E",
                          "occurrence=a",
                          "-E",
                          "aggregator=\x1f"};
    for (const QString &key : keys)
        arguments << "-e" << key;
    // tshark's own preferences, not the user's.
    QTemporaryDir config;
    // The empty folder is deleted when config goes out of scope, which is after RunToEnd has
    // waited for tshark.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WIRESHARK_CONFIG_DIR"), config.path());
    const TProgramRun run = RunToEnd(QStringLiteral("tshark"), arguments, environment, 60000);
    // ExitCode is -1 unless the program ended normally, so a timeout or a crash comes this way as
    // well. The empty list fails the caller's checks even when tshark wrote nothing to its error
    // output.
    if (run.ExitCode != 0) {
        error = QString::fromLocal8Bit(run.Err);
        return {};
    }
    QList<QMap<QString, QStringList>> frames;
    for (const QByteArray &line : run.Out.split('\n')) {
        // Only the piece after the last newline is empty: a frame with none of the fields still
        // prints the tabs between its columns, and so keeps its place in the list.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> columns = line.split('\t');
        QMap<QString, QStringList> frame;
        for (qsizetype i = 0; i < keys.size() && i < columns.size(); ++i) {
            // An empty column leaves its key out of the map, so value(key) later gives an empty
            // list. A column of several occurrences is split: for an ICMP error that quotes UDP,
            // ip.proto becomes {"1", "17"}.
            if (!columns[i].isEmpty())
                frame[keys[i]] = QString::fromUtf8(columns[i]).split(u'\x1f');
        }
        frames.append(frame);
    }
    return frames;
}

// A difference made on purpose: in this capture, this key reads `ours` where tshark reads
// `theirs`.
struct TPurposefulDifference
{
    const char *Capture;
    const char *Key;
    const char *Ours;
    const char *Theirs;
    const char *Why;
};

// For these status fields tshark's 0 is bad, 1 good and 2 unverified. A row covers a key with
// exactly one value on each side, since exportEqualsTshark compares against lists of one element.
constexpr TPurposefulDifference PurposefulDifferences[] = {
    {"bigtcp-ipv4.pcap", "tcp.checksum.status", "2", "0",
     "segmentation offload (total length 0): the checksum is the card's to fill in; not "
     "verified rather than wrong"},
    {"gso-ipv4.pcap", "tcp.checksum.status", "2", "0",
     "captured before the card filled the checksum in: it holds only the pseudo-header's sum"},
    {"ipv4_tcp_http_xml_tso.pcap", "ip.checksum.status", "2", "0",
     "segmentation offload (total length 0) with a header checksum of 0: not yet computed"},
    {"ipv4_tcp_http_xml_tso.pcap", "tcp.checksum.status", "2", "0",
     "segmentation offload: the card fills the checksum in"},
};

// The same for the crafted IPv6 datagrams: in this case (every case for none), this key reads
// `ours` where tshark reads `theirs` ("" for no value); a key of none: every key of the case
// that differs, as long as `ours` (or `theirs`, when Ours is null) has no value for it.
struct TCraftedDifference
{
    const char *Case;
    const char *Key;
    // Null and "" are not the same in these two: null accepts whatever the side reads, while ""
    // demands that it has no value.
    const char *Ours;
    const char *Theirs;
    const char *Why;
};

// In the row for payload length 0, for example, a key passes whatever ours reads, provided tshark
// has no value for it; where both have values and they differ, the test still fails.
constexpr TCraftedDifference CraftedDifferences[] = {
    {nullptr, "ip.version", "", "6",
     "tshark adds a hidden ip.version to every IPv6 header; the export keeps ip.* for IPv4's"},
    {"payload length 0 without a jumbo option (offload)", nullptr, nullptr, "",
     "a payload length of 0 with no jumbo option is a large send or an offload: the received "
     "length counts, as for IPv4's total length 0, where tshark reads an empty payload"},
    {"jumbo option below 65536", nullptr, nullptr, "",
     "a jumbo option of 65,535 bytes or fewer is wrong, but it still says the length; tshark "
     "takes the datagram for one with no jumbo option and decodes nothing after the header"},
    {"authentication header shorter than its fields", nullptr, "", nullptr,
     "an authentication header of 8 bytes has no room for its sequence number; tshark reads it "
     "from the next header's bytes and goes on after the 8 bytes"},
};

// tshark follows GRE (protocol 47) into the datagram it carries; the decoder shows GRE's
// bytes. In such a datagram ours are the outer header's values, the start of tshark's list.
bool GreCarried(const QStringList &ours, const QStringList &theirs, const QString &key)
{
    // Ours {"47"} against tshark's {"47", "6"} passes for ip.proto, as the outer header comes
    // first. Under other names a value of ours would have to come from inside GRE, where the
    // decoder does not go, so there must be none.
    if (key.startsWith(QStringLiteral("ip.")))
        return theirs.mid(0, ours.size()) == ours;
    return ours.isEmpty();
}

} // namespace

// QTest calls the private slots in the order declared, each test once per row of the _data slot
// named after it. craftedIpv6EqualsTshark has no such slot: its cases share one file and one run
// of tshark.
class TestCaptureFields : public QObject
{
    Q_OBJECT

private slots:
    void chosenDatagrams_data();
    void chosenDatagrams();
    void exportEqualsTshark_data();
    void exportEqualsTshark();
    void craftedIpv6EqualsTshark();
};

void TestCaptureFields::chosenDatagrams_data()
{
    QTest::addColumn<QString>("capture");
    // Counts from 0 in the file's order, whereas the messages of exportEqualsTshark number
    // datagrams from 1.
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected"); // "name=value|value"; "name=" for none
    QTest::addColumn<QString>("info");
    // QSKIP in a _data function skips the whole test, so no row is ever fetched without the files.
    if (!QDir(QStringLiteral(VQ_CAPTURES_DIR)).exists())
        QSKIP("the shared capture files (" VQ_CAPTURES_DIR ") are not beside this checkout");

    QTest::newRow("handshake: SYN")
        << "tcp-handshake-nano.pcap" << 0
        << QStringList{"tcp.seq=0", "tcp.seq_raw=797190859", "tcp.options.mss_val=1360",
                       "tcp.options.wscale.multiplier=128", "tcp.checksum.status=1"}
        << "SYN · ven 27200 · MSS 1360";
    // Flags 0x0012 are SYN (0x02) and ACK (0x10). The acknowledgement is 1, relative to the
    // client's first number, because a SYN takes up one sequence number.
    QTest::newRow("handshake: SYN-ACK")
        << "tcp-handshake-nano.pcap" << 1
        << QStringList{"tcp.seq=0", "tcp.ack=1", "tcp.flags=0x0012", "tcp.options.mss_val=1440"}
        << "SYN+ACK · ven 8192 · MSS 1440";
    QTest::newRow("handshake: ACK") << "tcp-handshake-nano.pcap" << 2
                                    << QStringList{"tcp.seq=1", "tcp.ack=1", "tcp.len=0"} << "ACK";
    // Type 41 is the OPT record of EDNS, whose class field carries the sender's UDP payload size,
    // here 4096.
    QTest::newRow("dns query") << "dns_udp.pcap" << 0
                               << QStringList{"dns.qry.name=www.tcpdump.org", "dns.resp.type=41",
                                              "dns.rr.udp_payload_size=4096"}
                               << "consulta DNS A www.tcpdump.org";
    // Four addresses stand under dns.a although the answer count is 2: values are gathered from
    // the message's later sections too. The Info text names just the first address.
    QTest::newRow("dns answer")
        << "dns_udp.pcap" << 1
        << QStringList{"dns.a=192.139.46.66|198.199.88.104|209.87.249.18|97.107.133.15",
                       "dns.ns=sns.cooperix.net|nic.sandelman.ca",
                       "dns.aaaa=2607:f0b0:f::babe:f00d|2600:3c03::f03c:91ff:fe96:e8ef",
                       "dns.count.answers=2", "dns.flags.rcode=0"}
        << "respuesta DNS A www.tcpdump.org → 192.139.46.66";
    QTest::newRow("raw link type")
        << "LINKTYPE_RAW_ipv4.pcap" << 0 << QStringList{"udp.checksum.status=1", "dns.id=0x1234"}
        << "consulta DNS A example.com";
    QTest::newRow("igmp v2 query")
        << "IGMP_V2.pcap" << 0 << QStringList{"igmp.version=2", "igmp.max_resp=100"}
        << "consulta de pertenencia general";
    QTest::newRow("igmp leave") << "IGMP_V2.pcap" << 4 << QStringList{"igmp.type=0x17"}
                                << "abandono del grupo 225.1.1.3";
    // From 128 up, IGMPv3 codes the response time as a small floating-point number: 30720 is (14 +
    // 16) << (7 + 3), mantissa 14 and exponent 7. The header's 24 bytes are the usual 20 and the 4
    // of the Router Alert option.
    QTest::newRow("igmp v3 query with Router Alert")
        << "igmpv3-queries.pcap" << 1
        << QStringList{"igmp.version=3", "igmp.max_resp=30720", "ip.opt.ra=0", "ip.hdr_len=24"}
        << "consulta de pertenencia general";
    // The protocols are those of the outer header (1, ICMP) and of the quoted datagram (17, UDP);
    // the UDP fields come from the quote.
    QTest::newRow("icmp error quoting udp")
        << "afs.pcap" << 28
        << QStringList{"icmp.type=3", "icmp.code=3", "ip.proto=1|17", "udp.srcport=7003",
                       "udp.checksum.status=1"}
        << "destino inalcanzable: puerto inalcanzable (UDP 131.151.1.59:7003 → "
           "131.151.32.21:1792)";
    QTest::newRow("first fragment")
        << "afs.pcap" << 124 << QStringList{"ip.flags.mf=1", "udp.checksum.status=2"}
        << "5692 bytes · primer fragmento";
    // The offset is counted in units of 8 bytes, and 185 * 8 = 1480. The empty udp.srcport demands
    // that no port be read, as the UDP header travels in the first fragment.
    QTest::newRow("later fragment")
        << "afs.pcap" << 125 << QStringList{"ip.frag_offset=185", "udp.srcport="}
        << "fragmento, desplazamiento 1480";
    // 80052 does not fit the 16-bit total length, so the header holds 0 and the received length
    // counts instead: 80000 bytes of data and 52 of headers.
    QTest::newRow("offload, total length 0")
        << "bigtcp-ipv4.pcap" << 0
        << QStringList{"ip.len=80052", "tcp.len=80000", "tcp.checksum.status=2"}
        << "PSH+ACK · 80000 bytes";
    QTest::newRow("checksum left to the card")
        << "gso-ipv4.pcap" << 0 << QStringList{"ip.len=7292", "tcp.checksum.status=2"}
        << "PSH+ACK · 7240 bytes";
    // 16 is below the 20 bytes of the smallest IPv4 header, so the length is shown but no address
    // is read.
    QTest::newRow("header length 16")
        << "ipv4_invalid_hdr_length.pcap" << 0 << QStringList{"ip.hdr_len=16", "ip.src="}
        << "longitud incorrecta";
    QTest::newRow("total length past the bytes")
        << "ipv4_invalid_total_length.pcap" << 0 << QStringList{"ip.len=85"}
        << "consulta DNS A www.tcpdump.org · faltan bytes";
    QTest::newRow("timestamp option overrun")
        << "ip_ts_opts_asan.pcap" << 0
        << QStringList{"ip.opt.type=68", "ip.opt.time_stamp=1229070338", "ip.checksum.status=0"}
        << "ICMP · primer fragmento · suma de control incorrecta";
}

void TestCaptureFields::chosenDatagrams()
{
    QFETCH(QString, capture);
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    QFETCH(QString, info);
    const QList<TCaptured> datagrams = ReadDatagrams(CapturePath(capture));
    // A file that could not be read gives an empty list and fails here, before the indexing below.
    QVERIFY(index < datagrams.size());
    const QList<QJsonObject> objects = ExportJson(datagrams);
    QCOMPARE(objects.size(), datagrams.size());
    const QJsonObject &object = objects[index];
    for (const QString &pair : expected) {
        // The pair is built again from what the object holds and compared whole. For
        // "ip.proto=1|17" the values {"1", "17"} are joined with "|"; for "udp.srcport=" an empty
        // list joins to nothing, which is how a row demands that a key be absent.
        const QString key = pair.left(pair.indexOf(u'='));
        QCOMPARE(key + u'=' + ValuesOf(object, key).join(u'|'), pair);
    }
    QCOMPARE(object.value(QStringLiteral("vq.info")).toString(), info);
}

void TestCaptureFields::exportEqualsTshark_data()
{
    QTest::addColumn<QString>("capture");
    if (!QDir(QStringLiteral(VQ_CAPTURES_DIR)).exists())
        QSKIP("the shared capture files (" VQ_CAPTURES_DIR ") are not beside this checkout");
    if (!TsharkInstalled())
        QSKIP("tshark is not installed: nothing to compare the export with");
    // The folder is listed at run time, so a new .pcap file gets its row with no change here.
    const QStringList files = QDir(QStringLiteral(VQ_CAPTURES_DIR))
                                  .entryList({QStringLiteral("*.pcap")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

// Every key the decoder knows, for every IPv4 datagram: the same values in the same order as
// tshark's, or a difference listed above with its reason.
void TestCaptureFields::exportEqualsTshark()
{
    QFETCH(QString, capture);
    const QList<TCaptured> datagrams = ReadDatagrams(CapturePath(capture));
    const QList<QJsonObject> ours = ExportJson(datagrams);
    QCOMPARE(ours.size(), datagrams.size());
    const QStringList keys = AllKeys();
    QString error;
    // The default filter leaves out frames without an IPv4 header, so the counts below agree only
    // if the export has one object for each frame that has one.
    const auto theirs = TsharkValues(CapturePath(capture), keys, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(ours.size(), theirs.size());

    int compared = 0;
    for (qsizetype frame = 0; frame < ours.size(); ++frame) {
        // The first ip.proto is the outer header's; value(0) gives an empty string where there is
        // none, so a datagram cut short does not count as GRE.
        const bool gre = ValuesOf(ours[frame], QStringLiteral("ip.proto")).value(0) == "47";
        for (const QString &key : keys) {
            const QStringList mine = ValuesOf(ours[frame], key);
            const QStringList tshark = theirs[frame].value(key);
            ++compared;
            if (mine == tshark || (gre && GreCarried(mine, tshark, key)))
                continue;
            bool purposeful = false;
            for (const TPurposefulDifference &difference : PurposefulDifferences) {
                purposeful = purposeful
                             || (capture == QLatin1String(difference.Capture)
                                 && key == QLatin1String(difference.Key)
                                 && mine == QStringList{difference.Ours}
                                 && tshark == QStringList{difference.Theirs});
            }
            // The first difference that no row covers ends the test for this file.
            QVERIFY2(purposeful, qPrintable(QStringLiteral("datagram %1, %2: ours %3, tshark's %4")
                                                .arg(frame + 1)
                                                .arg(key, mine.join(u'|'), tshark.join(u'|'))));
        }
    }
    // With no datagram on either side the counts agree and the loop does nothing; this keeps such
    // a run from passing.
    QVERIFY(compared > 0);
}

// Every key the decoder knows, for every crafted IPv6 datagram (written to a raw-IP file):
// the same values as tshark's, or a difference listed above with its reason.
void TestCaptureFields::craftedIpv6EqualsTshark()
{
    if (!TsharkInstalled())
        QSKIP("tshark is not installed: nothing to compare the export with");
    const QList<FieldDecodingCase> cases = Ipv6FieldDecodingCases();
    QList<QByteArray> datagrams;
    QList<TCaptured> captured;
    for (const FieldDecodingCase &row : cases) {
        datagrams << row.Bytes;
        // The same bytes go two ways, straight to ExportJson here and through a file to tshark,
        // with the same time stamp on both.
        captured.append({row.Bytes, 1700000000000000});
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("crafted-ipv6.pcap"));
    // Link type RAW has no link header: a reader tells IPv6 from IPv4 by the version in the
    // datagram's first four bits.
    QVERIFY(WriteRawCapture(path, datagrams, [](int) { return 1700000000000000; }));
    const QList<QJsonObject> ours = ExportJson(captured);
    QCOMPARE(ours.size(), cases.size());
    const QStringList keys = AllKeys();
    QString error;
    // "frame" matches every frame, so a malformed case that tshark cannot take for IPv6 still
    // gives a line, and the positions stay those of the cases.
    const auto theirs = TsharkValues(path, keys, error, QStringLiteral("frame"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(theirs.size(), cases.size());

    int compared = 0;
    // Differences are gathered over all the cases and reported together, where exportEqualsTshark
    // stops at its first.
    QStringList mismatches;
    for (qsizetype frame = 0; frame < ours.size(); ++frame) {
        const QString name = QString::fromLatin1(cases[frame].Name);
        for (const QString &key : keys) {
            const QStringList mine = ValuesOf(ours[frame], key);
            const QStringList tshark = theirs[frame].value(key);
            ++compared;
            if (mine == tshark)
                continue;
            bool purposeful = false;
            for (const TCraftedDifference &difference : CraftedDifferences) {
                const bool thisCase
                    = difference.Case == nullptr || name == QLatin1String(difference.Case);
                // For an expected "6", {"6"} and {"6", "6"} (IPv6 inside IPv6) pass, while {"6",
                // "4"} and an empty list do not.
                const auto reads = [](const QStringList &values, const char *expected) {
                    // Every occurrence reads the same: one per header.
                    return expected == nullptr
                           || (QLatin1String(expected).isEmpty()
                                   ? values.isEmpty()
                                   : !values.isEmpty()
                                         && values.count(QLatin1String(expected)) == values.size());
                };
                // A row without a key applies to all keys, but only when exactly one of Ours and
                // Theirs is null. The side that is not null still has to hold, so such a row
                // cannot excuse every difference of its case.
                const bool thisKey
                    = difference.Key == nullptr
                          ? (difference.Ours == nullptr) != (difference.Theirs == nullptr)
                          : key == QLatin1String(difference.Key);
                purposeful = purposeful
                             || (thisCase && thisKey && reads(mine, difference.Ours)
                                 && reads(tshark, difference.Theirs));
            }
            if (!purposeful)
                mismatches << QStringLiteral("%1, %2: ours %3, tshark's %4")
                                  .arg(name, key, mine.join(u'|'), tshark.join(u'|'));
        }
    }
    for (const QString &mismatch : mismatches)
        qWarning("%s", qPrintable(mismatch)); // each one, whatever QTest's message holds
    QVERIFY2(mismatches.isEmpty(), qPrintable(QString::number(mismatches.size()) + " differences"));
    QVERIFY(compared > 0);
}

// Runs on a QCoreApplication, so the suite needs no display. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCaptureFields)
#include "tst_capturefields.moc"
