// SPDX-License-Identifier: MIT
// The program's console mode, run as a user would run it, on capture files the test writes.
#include "capturerights.h"
#include "consolerun.h"
#include "datagrambuilder.h"
#include "rawcapturefile.h"
#include "udpendpoint.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <pcap/pcap.h>

namespace {

// Checks exit codes, output and messages against fixed expectations. initTestCase writes one
// six-frame capture that the reading and filter tests share, and SmallFileListing holds the four
// lines it gives; filter tests name rows by their index in that listing. The damaged-file tests
// cut and patch a two-record capture of their own. The live tests send UDP datagrams on loopback
// while the program captures, and skip without capture rights. A change to a shared frame, its
// order or its time has to be carried into SmallFileListing and the expectations drawn from it.
const QByteArray Macs = QByteArray::fromHex("00112233445566778899aabb");

// The console's listing of the small capture file that initTestCase writes: ARP and IPv6 make
// no row; the last frame was cut after the UDP source port.
const QByteArray SmallFileListing = "07:08:09:010\t192.168.0.10\t192.168.0.20\tUDP\t36\t5000\t53\n"
                                    "07:08:12:010\t10.1.1.1\t10.1.1.2\tTCP\t40\t443\t51000\n"
                                    "07:08:13:010\t10.0.0.1\t10.0.0.2\tICMP\t36\t\t\n"
                                    "07:08:14:010\t192.168.0.10\t192.168.0.20\tUDP\t96\t6000\t\n";

// Writes frames (Ethernet unless told) to a capture file; each frame's capture time is
// 2024-05-06 07:08:09.010203 UTC plus its index in seconds. A frame may be cut to `captured`
// bytes.
bool WriteCapture(const QString &path,
                  const QList<QPair<QByteArray, int>> &frames,
                  int linkType = DLT_EN10MB)
{
    // The time is in microseconds since the epoch, about 1.7e15, so the sum is widened to 64 bits
    // before it is multiplied. Frame 3 falls three seconds after frame 0, at 07:08:12.010203,
    // which the listing prints as 07:08:12:010.
    return WriteFrames(path, linkType, frames,
                       [](int i) { return (1714979289 + std::int64_t(i)) * 1000000 + 10203; });
}

// Two streams on loopback for a capture that must keep one: "wanted" and "other" to two ports
// of 127.0.0.1, a datagram of each every 50 ms, 100 of each at most, while the program runs.
struct TWantedAndOther
{
    UdpEndpoint Sender{"127.0.0.1"};
    UdpEndpoint Wanted{"127.0.0.1"};
    UdpEndpoint Other{"127.0.0.1"};

    // Tests check this before they start the program: with a socket that failed to open there
    // would be no traffic to capture.
    bool IsOpen() const { return Sender.IsOpen() && Wanted.IsOpen() && Other.IsOpen(); }
    // The sending, as RunProgram calls it while the program runs.
    std::function<void(const std::function<bool()> &)> Sending() const
    {
        // The lambda holds `this`, not a copy, so the object has to outlive the program's run.
        // Both callers keep it as a local declared before RunProgram.
        return [this](const std::function<bool()> &running) {
            // Whichever comes first ends the loop: the program's exit or 100 passes, about 5
            // seconds of waiting. The cap keeps a program that never reaches its count from being
            // fed for ever.
            for (int i = 0; i < 100 && running(); ++i) {
                // "other" goes first in each pass, so a program that ignored its filter would soon
                // list a datagram to the wrong port and fail the test.
                Sender.SendTo("127.0.0.1", Other.Port(), QByteArray("other"));
                Sender.SendTo("127.0.0.1", Wanted.Port(), QByteArray("wanted"));
                QTest::qWait(50);
            }
        };
    }
};

} // namespace

// Qt Test runs the private slots as tests, initTestCase before the rest; if it fails, the others
// do not run. A slot whose name ends in _data fills a table, and the slot of the same name without
// the ending runs once for each row of it.
class TestConsoleMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void version();
    void listsCaptureFile();
    void listsIPv6WhenAsked();
    void badInvocations_data();
    void badInvocations();
    void damagedCaptureFiles_data();
    void damagedCaptureFiles();
    void listsLiveCapture();
    void filtersWhatItReads_data();
    void filtersWhatItReads();
    void readsStandardInputAsItComes();
    void filtersLiveCapture();
    void showsWhatTheDisplayFilterShows_data();
    void showsWhatTheDisplayFilterShows();
    void printsEachTreeAfterItsLine();
    void exportsJsonLines();
    void showsInALiveCapture();

private:
    // Holds every file the tests write, and is deleted with its contents when the test object is
    // destroyed.
    QTemporaryDir dir;
    // Set by initTestCase and only read afterwards, so the tests that use it do not depend on one
    // another's order.
    QString capturePath;
};

void TestConsoleMode::initTestCase()
{
    QVERIFY(dir.isValid());
    capturePath = dir.filePath(QStringLiteral("small.pcap"));

    DatagramFields udp;
    udp.Protocol = 17;
    udp.Source = "192.168.0.10";
    udp.Destination = "192.168.0.20";
    // Ports takes the two ports and the number of bytes after them: 4 + 12 bytes here, which with
    // the 20-byte IP header give the 36 in the listing. The TCP datagram below is 20 + 4 + 16 =
    // 40.
    udp.Transport = Ports(5000, 53, 4 + 8);
    DatagramFields tcp;
    tcp.Source = "10.1.1.1";
    tcp.Destination = "10.1.1.2";
    tcp.Transport = Ports(443, 51000, 16);
    DatagramFields icmp;
    icmp.Protocol = 1;
    // An all-zero ICMP message has type 0, an echo reply. The --detail test and the icmp=respuesta
    // filter rely on that.
    icmp.Transport = QByteArray(16, '\0');
    // Copying udp keeps its protocol and addresses; only the ports and the length differ. The IP
    // header still declares 20 + 4 + 72 = 96 bytes, and the listing shows that length although far
    // fewer are captured.
    DatagramFields cut = udp;
    cut.Transport = Ports(6000, 7000, 72);
    // An Ethernet header is 14 bytes: the 12 address bytes of Macs, then the type, 0800 for IPv4.
    const QByteArray cutFrame = Macs + QByteArray::fromHex("0800") + BuildDatagram(cut);

    // The order of the frames fixes their times and row numbers. ARP (0806) and IPv6 (86dd) take
    // indexes 1 and 2, so the listing jumps from second 09 to second 12. The TCP frame carries a
    // VLAN tag (8100) before its type. A length of -1 keeps the frame whole; 14 + 22 keeps the
    // Ethernet header, the 20-byte IP header and the two bytes of the UDP source port.
    QVERIFY(WriteCapture(
        capturePath,
        {{Macs + QByteArray::fromHex("0800") + BuildDatagram(udp), -1},
         {Macs + QByteArray::fromHex("0806") + QByteArray(28, '\0'), -1},
         {Macs + QByteArray::fromHex("86dd6000000000003b40") + QByteArray(32, '\0'), -1},
         {Macs + QByteArray::fromHex("810000070800") + BuildDatagram(tcp), -1},
         {Macs + QByteArray::fromHex("0800") + BuildDatagram(icmp), -1},
         {cutFrame, 14 + 22}}));
}

void TestConsoleMode::version()
{
    const TProgramRun run = RunProgram({QStringLiteral("--version")});
    QCOMPARE(run.ExitCode, 0);
    // The whole output is compared, line feed included, so a new version number has to be written
    // here too.
    QCOMPARE(run.Out, QByteArray("Vantrel Quilvane 1.0.1.150\n"));
}

void TestConsoleMode::listsCaptureFile()
{
    const TProgramRun run
        = RunProgram({QStringLiteral("--list"), QStringLiteral("--read"), capturePath});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QCOMPARE(run.Out, SmallFileListing);
    // The count goes to standard error, which leaves standard output holding nothing but rows. It
    // counts datagrams that made a row, 4 of the 6 frames.
    QCOMPARE(run.Err, QByteArray("4 datagramas leídos\n"));
}

// With --ipv6 the file's IPv6 frame is a line too, in the same columns: its addresses as
// RFC 5952 writes them, its payload length of 0 read as the 40 bytes received; ARP still none.
void TestConsoleMode::listsIPv6WhenAsked()
{
    const TProgramRun run = RunProgram({QStringLiteral("--list"), QStringLiteral("--read"),
                                        capturePath, QStringLiteral("--ipv6")});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QList<QByteArray> lines = SmallFileListing.split('\n');
    // The IPv6 frame has index 2, hence second 11 and a place between the rows of seconds 09 and
    // 12. Its next header is 3b (59, no next header), so the protocol and port columns stay empty.
    lines.insert(1, "07:08:11:010\t::\t::\t\t40\t\t");
    // split leaves an empty last element after the final line feed, and join turns it back into
    // that line feed.
    QCOMPARE(run.Out, lines.join('\n'));
    QCOMPARE(run.Err, QByteArray("5 datagramas leídos\n"));
}

void TestConsoleMode::badInvocations_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Part of what standard error has to contain. Exit code 2 goes with arguments that are wrong
    // in themselves, 1 with a source that cannot be opened or found.
    QTest::addColumn<QString>("message");
    const QString file = dir.filePath(QStringLiteral("small.pcap"));
    QTest::newRow("no source") << QStringList{"--list"} << 2 << "indique exactamente uno";
    QTest::newRow("both sources") << QStringList{"--list", "--read", file, "--interface",
                                                 "127.0.0.1"}
                                  << 2 << "indique exactamente uno";
    QTest::newRow("no --list") << QStringList{"--read", file} << 2 << "falta --list";
    // --read comes last, so there is no argument left to be its value.
    QTest::newRow("missing value")
        << QStringList{"--list", "--read"} << 2 << "falta el valor de --read";
    QTest::newRow("unknown argument")
        << QStringList{"--list", "--bogus"} << 2 << "argumento desconocido: --bogus";
    QTest::newRow("count with a file") << QStringList{"--list", "--read", file, "--count", "2"} << 2
                                       << "--count solo vale con --interface";
    QTest::newRow("count 0") << QStringList{"--list", "--interface", "127.0.0.1", "--count", "0"}
                             << 2 << "--count necesita un número entero positivo";
    QTest::newRow("count not a number")
        << QStringList{"--list", "--interface", "127.0.0.1", "--count", "many"} << 2
        << "--count necesita un número entero positivo";
    QTest::newRow("missing file") << QStringList{"--list", "--read", dir.filePath("absent.pcap")}
                                  << 1 << "no se puede leer";
    // small.pcap.txt does not exist yet when this table is built; badInvocations writes it before
    // it runs the program.
    QTest::newRow("not a capture file")
        << QStringList{"--list", "--read", file + ".txt"} << 1 << "no se puede leer";
    QTest::newRow("a directory") << QStringList{"--list", "--read", dir.path()} << 1
                                 << "no se puede leer";
    // This address and the IPv4 one in the last row come from ranges reserved for documentation,
    // so no machine should own them. They parse well and fail at the search for an interface,
    // unlike the next two rows, which fail earlier and get another message.
    QTest::newRow("IPv6 address not owned")
        << QStringList{"--list", "--interface", "2001:db8::9"} << 1
        << "ninguna interfaz de esta máquina tiene la dirección 2001:db8::9";
    QTest::newRow("IPv6 zone of no interface")
        << QStringList{"--list", "--interface", "fe80::1%vqnosuch0"} << 1
        << "no se encuentra la dirección fe80::1%vqnosuch0";
    // A label over 63 characters: the resolver refuses it without asking a name server.
    QTest::newRow("name that never resolves")
        << QStringList{"--list", "--interface", QString(70, u'x') + ".invalid"} << 1
        << "no se encuentra la dirección xxx";
    QTest::newRow("an export it does not know")
        << QStringList{"--list", "--read", file, "--export", "xml"} << 2
        << "--export solo sabe «json», no «xml»";
    QTest::newRow("detail and export together")
        << QStringList{"--list", "--read", file, "--detail", "--export", "json"} << 2
        << "--detail y --export json no van juntos";
    // "udp" is a term the filter knows, so the message has to name the word that is wrong and not
    // the whole text.
    QTest::newRow("a display filter it cannot read")
        << QStringList{"--list", "--read", file, "--show", "udp upd"} << 2
        << "--show no entiende «upd»";
    QTest::newRow("address not owned")
        << QStringList{"--list", "--interface", "203.0.113.9"} << 1
        << "ninguna interfaz de esta máquina tiene la dirección 203.0.113.9";
}

void TestConsoleMode::badInvocations()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Written again for each row although one row reads it, so that row also works when it is run
    // alone.
    QFile notCapture(dir.filePath(QStringLiteral("small.pcap.txt")));
    QVERIFY(notCapture.open(QIODevice::WriteOnly));
    notCapture.write("this is not a capture file\n");
    notCapture.close();
    const TProgramRun run = RunProgram(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
    // A refused invocation prints nothing on standard output, where a reader of the rows could
    // mistake a message for data.
    QVERIFY(run.Out.isEmpty());
}

void TestConsoleMode::damagedCaptureFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QStringList>("messages"); // each is part of what standard error says

    DatagramFields tcp;
    tcp.Transport = Ports(1025, 80, 16);
    const QByteArray ethernet = Macs + QByteArray::fromHex("0800") + BuildDatagram(tcp);
    const QString path = dir.filePath(QStringLiteral("damaged.pcap"));
    // Two equal records let the rows below spoil the second one while the first stays readable.
    QVERIFY(WriteCapture(path, {{ethernet, -1}, {ethernet, -1}}));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray two = written.readAll();
    // Offset of the second record: a 24-byte file header, a 16-byte record header and a frame of
    // 12 + 2 + 20 + 4 + 16 = 54 bytes put it at 94.
    const int secondRecord = PcapFileHeaderSize + PcapRecordHeaderSize + int(ethernet.size());
    const QByteArray firstRow = "07:08:09:010\t10.0.0.1\t10.0.0.2\tTCP\t40\t1025\t80\n";

    QTest::newRow("empty file") << QByteArray() << 1 << QByteArray()
                                << QStringList{"no se puede leer"};
    QTest::newRow("file header cut short")
        << two.left(10) << 1 << QByteArray() << QStringList{"no se puede leer"};
    // A file header with no records is a valid, empty capture, so the program succeeds with a
    // count of 0.
    QTest::newRow("file header only")
        << two.left(PcapFileHeaderSize) << 0 << QByteArray() << QStringList{"0 datagramas leídos"};
    // Keeps 9 of the 16 header bytes. The row already read is still printed and counted, and the
    // exit code tells that the file broke off.
    QTest::newRow("second record's header cut short")
        << two.left(secondRecord + 9) << 1 << firstRow
        << QStringList{"error al leer", "1 datagrama leído"};
    // The record header is whole and announces 54 bytes, but only the 14 of the Ethernet header
    // follow.
    QTest::newRow("second record's bytes cut short")
        << two.left(secondRecord + PcapRecordHeaderSize + 14) << 1 << firstRow
        << QStringList{"error al leer", "1 datagrama leído"};
    QByteArray overlong = two.left(secondRecord + PcapRecordHeaderSize);
    // The captured length is the third 4-byte field of the record header, hence offset 8. Read as
    // little-endian, these bytes are 2147483647, a size the program must refuse and not try to
    // read or allocate.
    overlong.replace(secondRecord + 8, 4, QByteArray::fromHex("ffffff7f")); // captured length
    QTest::newRow("record longer than any capture")
        << overlong << 1 << firstRow << QStringList{"error al leer", "1 datagrama leído"};

    // Writes one frame under the given link type and returns the file's bytes. QVERIFY cannot be
    // used in a lambda that returns a value, so a failure gives empty contents; the row then
    // fails, as an empty file yields neither the link type message nor exit code 0.
    const auto otherType = [&](int linkType, const QByteArray &frame) {
        const QString other = dir.filePath(QStringLiteral("other.pcap"));
        // The rows that call this share one path, so the previous capture is removed first.
        QFile::remove(other);
        if (!WriteCapture(other, {{frame, -1}}, linkType))
            return QByteArray();
        QFile file(other);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTest::newRow("link type it does not read")
        << otherType(DLT_USER0, ethernet) << 1 << QByteArray()
        << QStringList{"no se puede leer", "tipo de enlace no admitido: 147"};
    const QByteArray ipv6 = QByteArray::fromHex("6000000000003b40") + QByteArray(32, '\0');
    QTest::newRow("IPv6 link type") << otherType(DLT_IPV6, ipv6) << 1 << QByteArray()
                                    << QStringList{"tipo de enlace no admitido: 229"};
    // The link type is one the program reads, so this is a success with no rows, unlike the same
    // packet under the IPv6 link type above.
    QTest::newRow("Ethernet with IPv6 alone")
        << otherType(DLT_EN10MB, Macs + QByteArray::fromHex("86dd") + ipv6) << 0 << QByteArray()
        << QStringList{"0 datagramas leídos"};
}

// Whatever the file holds, the program ends without crashing: the rows it could read, then
// a message and a non-zero exit where the file stopped making sense.
void TestConsoleMode::damagedCaptureFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, messages);
    const QString path = dir.filePath(QStringLiteral("input.pcap"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write would damage the file in a way the row does not describe, so the size is
    // checked before the run.
    QCOMPARE(file.write(contents), contents.size());
    file.close();

    const TProgramRun run = RunProgram({QStringLiteral("--list"), QStringLiteral("--read"), path});
    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(run.Out, rows);
    // The messages are searched for one by one because an error and the count of rows read can
    // both be on standard error.
    for (const QString &message : messages)
        QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
}

void TestConsoleMode::listsLiveCapture()
{
    if (!HaveCaptureRights())
        QSKIP("live capture needs root or CAP_NET_RAW; run ./test.sh as root to include it");
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    QVERIFY(sender.IsOpen() && receiver.IsOpen());
    // Sends until the program has listed its five rows, at most 100 datagrams.
    const auto send = [&](const std::function<bool()> &running) {
        for (int i = 0; i < 100 && running(); ++i) {
            sender.SendTo("127.0.0.1", receiver.Port(), QByteArray("console"));
            QTest::qWait(50);
        }
    };
    // RunProgram calls `send` while the program runs; without that traffic a quiet loopback might
    // never give the five rows.
    const TProgramRun run
        = RunProgram({"--list", "--interface", "127.0.0.1", "--count", "5"}, send);
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    // Six tabs separate seven columns, and they are there even when a row has no ports.
    for (const QByteArray &line : lines)
        QCOMPARE(line.count('\t'), 6);
    // The time cannot be foreseen, so only the end of the line is compared. The length is 20 + 8 +
    // 7 = 35 for IP header, UDP header and "console".
    const QByteArray ours = "\t127.0.0.1\t127.0.0.1\tUDP\t35\t" + QByteArray::number(sender.Port())
                            + '\t' + QByteArray::number(receiver.Port());
    // This capture has no filter, so other loopback traffic may take some of the five rows; one
    // row of ours is enough.
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QByteArray &line) { return line.endsWith(ours); }),
             run.Out.constData());
    // The text after the comma is left out of the comparison, which ends at the number received.
    QVERIFY2(run.Err.startsWith("vantrel-quilvane: capturando en lo (127.0.0.1)\n"
                                "5 datagramas recibidos, "),
             run.Err.constData());
}

void TestConsoleMode::filtersWhatItReads_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QList<int>>("rows"); // which of the small file's four rows
    QTest::addColumn<QString>("message");
    // Row 3 counts although its UDP header is cut: the protocol is in the IP header, which was
    // captured whole.
    QTest::newRow("udp") << "udp" << 0 << QList<int>{0, 3} << "2 datagramas leídos";
    QTest::newRow("a port") << "port 53" << 0 << QList<int>{0} << "1 datagrama leído";
    // As in tcpdump, a filter reads an Ethernet frame's own type: the VLAN-tagged TCP row is
    // not "ip" to it.
    QTest::newRow("tagged frame") << "tcp" << 0 << QList<int>{} << "0 datagramas leídos";
    QTest::newRow("a host") << "host 10.0.0.2" << 0 << QList<int>{2} << "1 datagrama leído";
    QTest::newRow("nothing") << "port 9" << 0 << QList<int>{} << "0 datagramas leídos";
    // "ip and (arp)" can take nothing, and libpcap says so: the filter cannot widen "ip".
    QTest::newRow("arp") << "arp" << 1 << QList<int>{}
                         << "el filtro «arp» no es válido: expression rejects all packets";
    // Put between brackets after "ip and", this text would read "ip and (udp) or (arp)", which is
    // well formed and lets ARP through. The row requires it to be refused, so the text has to be
    // valid by itself.
    QTest::newRow("unbalanced, to escape the brackets")
        << "udp) or (arp" << 1 << QList<int>{} << "el filtro «udp) or (arp» no es válido";
    QTest::newRow("syntax error") << "udp port" << 1 << QList<int>{}
                                  << "el filtro «udp port» no es válido: ";
}

void TestConsoleMode::filtersWhatItReads()
{
    QFETCH(QString, filter);
    QFETCH(int, exitCode);
    QFETCH(QList<int>, rows);
    QFETCH(QString, message);
    const QList<QByteArray> lines = SmallFileListing.split('\n');
    const TProgramRun run = RunProgram({QStringLiteral("--list"), QStringLiteral("--read"),
                                        capturePath, QStringLiteral("--filter"), filter});
    QCOMPARE(run.ExitCode, exitCode);
    // With no rows the expected output is empty, so the failing filters are also checked to print
    // nothing.
    QByteArray expected;
    for (const int row : rows)
        expected += lines[row] + '\n';
    QCOMPARE(run.Out, expected);
    QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
}

// `--read -`: lines come out as the stream brings their datagrams, not at its end.
void TestConsoleMode::readsStandardInputAsItComes()
{
    QFile file(capturePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    const QByteArray firstLine = SmallFileListing.left(SmallFileListing.indexOf('\n') + 1);

    // The test needs to write standard input in two parts and look at the output in between, so it
    // drives the process itself and does not use RunProgram.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The expected times are in UTC, so the program must not take the time zone of the machine.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VQ_PROGRAM), {"--list", "--read", "-"});
    QVERIFY(program.waitForStarted());
    // The file header and the first record: the first frame is an Ethernet UDP datagram.
    std::uint32_t captured = 0;
    // The captured length sits 8 bytes into the record header. memcpy reads it in the machine's
    // byte order and needs no alignment. For the first frame it is 14 + 36 = 50, so the first part
    // ends at 24 + 16 + 50 = 90.
    std::memcpy(&captured, stream.constData() + PcapFileHeaderSize + 8, 4);
    const int firstRecordEnd = PcapFileHeaderSize + PcapRecordHeaderSize + int(captured);
    program.write(stream.left(firstRecordEnd));
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    // Output may arrive in pieces, so it is gathered until a whole line's worth is there or 5
    // seconds have passed.
    while (out.size() < firstLine.size() && waited.elapsed() < 5000) {
        program.waitForReadyRead(50);
        out += program.readAllStandardOutput();
    }
    // Standard input is still open here, so a program that held its lines back until the end of
    // the stream would fail at this point.
    QCOMPARE(out, firstLine);
    program.write(stream.mid(firstRecordEnd));
    // The end of input is what lets the program finish. QProcess closes the channel after the
    // bytes already queued are written.
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(10000));
    out += program.readAllStandardOutput();
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(out, SmallFileListing);
    QCOMPARE(program.readAllStandardError(), QByteArray("4 datagramas leídos\n"));
}

// A live capture with a filter lists only its traffic.
void TestConsoleMode::filtersLiveCapture()
{
    if (!HaveCaptureRights())
        QSKIP("live capture needs root or CAP_NET_RAW; run ./test.sh as root to include it");
    // Declared before the run because the sending lambda refers to it.
    const TWantedAndOther traffic;
    QVERIFY(traffic.IsOpen());
    const TProgramRun run
        = RunProgram({"--list", "--interface", "127.0.0.1", "--count", "3", "--filter",
                      QStringLiteral("udp dst port %1").arg(traffic.Wanted.Port())},
                     traffic.Sending());
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // The destination port is the last column, so the end of each line tells which stream it came
    // from.
    for (const QByteArray &line : lines)
        QVERIFY2(line.endsWith('\t' + QByteArray::number(traffic.Wanted.Port())), line.constData());
}

void TestConsoleMode::showsWhatTheDisplayFilterShows_data()
{
    QTest::addColumn<QString>("show");
    QTest::addColumn<QList<int>>("rows"); // which of the small file's four rows
    QTest::addColumn<QString>("summary");
    QTest::newRow("udp") << "udp" << QList<int>{0, 3} << "4 datagramas leídos, 2 mostrados";
    // Row 1 is the VLAN-tagged TCP datagram. The display filter works on decoded rows and sees it,
    // while the capture filter "tcp" finds nothing.
    QTest::newRow("not udp") << "not udp" << QList<int>{1, 2} << "4 datagramas leídos, 2 mostrados";
    QTest::newRow("or") << "port=53 or icmp" << QList<int>{0, 2}
                        << "4 datagramas leídos, 2 mostrados";
    // The summary has the singular "mostrado" for one row and the plural for 0, so both forms are
    // covered.
    QTest::newRow("one") << "src=10.1.1.1" << QList<int>{1} << "4 datagramas leídos, 1 mostrado";
    QTest::newRow("none") << "port=9" << QList<int>{} << "4 datagramas leídos, 0 mostrados";
    // Terms on decoded fields: the file's datagrams carry no checksums, every one is "bad".
    QTest::newRow("bad") << "bad" << QList<int>{0, 1, 2, 3} << "4 datagramas leídos, 4 mostrados";
    QTest::newRow("icmp by name") << "icmp=respuesta" << QList<int>{2}
                                  << "4 datagramas leídos, 1 mostrado";
    QTest::newRow("ttl and a protocol")
        << "ttl=64 and udp" << QList<int>{0, 3} << "4 datagramas leídos, 2 mostrados";
}

// --show takes the window's display filter; the summary says how many it showed.
void TestConsoleMode::showsWhatTheDisplayFilterShows()
{
    QFETCH(QString, show);
    QFETCH(QList<int>, rows);
    QFETCH(QString, summary);
    const QList<QByteArray> lines = SmallFileListing.split('\n');
    const TProgramRun run = RunProgram({"--list", "--read", capturePath, "--show", show});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QByteArray expected;
    for (const int row : rows)
        expected += lines[row] + '\n';
    QCOMPARE(run.Out, expected);
    // Compared whole: the first number stays 4 whatever is shown, since a display filter hides
    // rows and does not stop them from being read.
    QCOMPARE(QString::fromUtf8(run.Err), summary + u'\n');
}

// --detail: each line, then its fields indented by level, as the detail pane shows them.
void TestConsoleMode::printsEachTreeAfterItsLine()
{
    // The filter leaves rows 2 and 3, so the output is the ICMP line, its tree, the cut UDP line
    // and its tree.
    const TProgramRun run
        = RunProgram({"--list", "--read", capturePath, "--detail", "--show", "icmp or port=6000"});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    const QList<QByteArray> lines = SmallFileListing.split('\n');
    const QList<QByteArray> out = run.Out.split('\n');
    QCOMPARE(out.first(), lines[2]);
    // The ICMP row's tree, up to the next row's line.
    const qsizetype next = out.indexOf(lines[3]);
    // -1 would mean that the second line is missing, and 1 that the first line has no tree under
    // it.
    QVERIFY2(next > 1, run.Out.constData());
    const QList<QByteArray> tree = out.mid(1, next - 1);
    // Every tree line is indented by at least four spaces, which is how a reader tells it from a
    // row; deeper levels add four more.
    for (const QByteArray &line : tree)
        QVERIFY2(line.startsWith("    "), line.constData());
    for (const char *expected : {"    Protocolo de Internet versión 4: 10.0.0.1 → 10.0.0.2",
                                 "        Tiempo de vida: 64", "        Protocolo: 1 (ICMP)",
                                 "    Protocolo de mensajes de control de Internet (ICMP): "
                                 "respuesta de eco",
                                 "        Tipo: 0 (respuesta de eco)"})
        QVERIFY2(tree.contains(QByteArray(expected)), expected);
    // The row cut after its source port: its UDP header is missing, and the tree says so.
    const QList<QByteArray> cutTree = out.mid(next + 1);
    QVERIFY2(cutTree.contains("        Puerto de origen: 6000"), run.Out.constData());
    // The heading and the note about the missing bytes have to be on the same line, so both are
    // tested on one line and not on the whole output.
    QVERIFY2(std::any_of(cutTree.begin(), cutTree.end(),
                         [](const QByteArray &line) {
                             return line.startsWith("    Protocolo de datagramas de usuario (UDP)")
                                    && line.contains("[la cabecera UDP sigue más allá");
                         }),
             run.Out.constData());
}

// --export json: one object a line, with the row's texts and the fields by tshark's names.
void TestConsoleMode::exportsJsonLines()
{
    const TProgramRun run = RunProgram({"--list", "--read", capturePath, "--export", "json"});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QList<QByteArray> rows = SmallFileListing.split('\n');
    rows.removeLast(); // after the last line feed
    const QList<QByteArray> out = run.Out.trimmed().split('\n');
    QCOMPARE(out.size(), rows.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        QJsonParseError error;
        // Invalid text gives an empty object, so the parse error is checked before any field is
        // looked at.
        const QJsonObject object = QJsonDocument::fromJson(out[i], &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, out[i].constData());
        QStringList columns;
        for (const QJsonValue &column : object.value("vq.columns").toArray())
            columns << column.toString();
        // Joined with tabs, the columns give the plain listing's line again, empty port columns
        // included.
        QCOMPARE(columns.join(u'\t'), QString::fromUtf8(rows[i]));
        QCOMPARE(object.value("ip.ttl").toString(), QStringLiteral("64"));
        // The fraction has nine digits, so the microseconds 010203 end in three zeros. Rows 1 to 3
        // come from frames 3 to 5, hence i + 2: row 1 is 3 seconds after row 0.
        QCOMPARE(object.value("frame.time_epoch").toString(),
                 QStringLiteral("%1.010203000").arg(1714979289 + (i == 0 ? 0 : i + 2)));
    }
    const QJsonObject udp = QJsonDocument::fromJson(out[0]).object();
    QCOMPARE(udp.value("udp.srcport").toString(), QStringLiteral("5000"));
    QCOMPARE(udp.value("udp.dstport").toString(), QStringLiteral("53"));
    // Built with no checksums and a UDP length of 0: the header checksum is the problem named.
    QCOMPARE(udp.value("vq.info").toString(), QStringLiteral("suma de control incorrecta"));
    QCOMPARE(udp.value("ip.checksum.status").toString(), QStringLiteral("0"));
    QCOMPARE(udp.value("udp.length").toString(), QStringLiteral("0"));
    const QJsonObject cut = QJsonDocument::fromJson(out[3]).object();
    QCOMPARE(cut.value("udp.srcport").toString(), QStringLiteral("6000"));
    // The second port was not captured, so the key is absent, not empty or zero.
    QVERIFY(!cut.contains("udp.dstport"));
}

// --show on a live capture, with --count counting what it shows.
void TestConsoleMode::showsInALiveCapture()
{
    if (!HaveCaptureRights())
        QSKIP("live capture needs root or CAP_NET_RAW; run ./test.sh as root to include it");
    const TWantedAndOther traffic;
    QVERIFY(traffic.IsOpen());
    // The capture filter takes both streams and only --show tells them apart, so datagrams to the
    // other port reach the display filter and must neither be printed nor counted towards the 2.
    const TProgramRun run = RunProgram(
        {"--list", "--interface", "127.0.0.1", "--count", "2", "--filter",
         QStringLiteral("udp port %1 or udp port %2")
             .arg(traffic.Wanted.Port())
             .arg(traffic.Other.Port()),
         "--show", QStringLiteral("dport=%1").arg(traffic.Wanted.Port()), "--export", "json"},
        traffic.Sending());
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    for (const QByteArray &line : lines) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QCOMPARE(object.value("udp.dstport").toString(), QString::number(traffic.Wanted.Port()));
        // The UDP length covers the 8-byte header and the 6 bytes of "wanted"; "other" would give
        // 13.
        QCOMPARE(object.value("udp.length").toString(), QStringLiteral("14"));
    }
    QVERIFY2(run.Err.contains(" mostrados\n"), run.Err.constData());
}

// The guiless main creates a QCoreApplication, enough for QProcess and the timed waits, so the
// tests need no display. The .moc file is included below because the Q_OBJECT class is defined in
// a .cpp file.
QTEST_GUILESS_MAIN(TestConsoleMode)
#include "tst_consolemode.moc"
