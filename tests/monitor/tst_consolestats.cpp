// SPDX-License-Identifier: MIT
// The console mode's traffic tables (--stats), run as a user runs the program: the same lines,
// in the same order, as tshark's conversation and endpoint tables for crafted and real files;
// protocols against tshark's own fields; the tables after the listing; a capture's tables at its
// end (root only); the arguments it refuses.
#include "capturerights.h"
#include "craftedtraffic.h"
#include "programrun.h"
#include "tsharkfilerows.h"
#include "tsharktables.h"
#include "udpendpoint.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cmath>

namespace {

// Runs the built program with --stats and checks the text it writes, mostly for capture files and
// once for live loopback traffic. RunProgram() starts it in UTC and can call a function while it
// runs; TablesOf() turns its output into rows of fields that the tests index by column.
// sameLinesAsTshark() holds those rows against what tshark says of the same file, and the other
// tests use expected text of their own. Where tshark, a host name or the right to capture is
// lacking, the test is skipped.
TProgramRun RunProgram(const QStringList &arguments,
                       const std::function<void(const std::function<bool()> &)> &whileRunning = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return RunToEnd(QStringLiteral(VQ_PROGRAM), arguments, environment, 60000, whileRunning);
}

// The tables of the program's output: each title with its lines, split into fields; the line of
// column names is checked and left out.
using TTable = QList<QStringList>;

// The caller passes an empty problem and must check it before using the tables; with several
// faults the last one found stays. Titles serve as keys, so they have to match the program's
// output to the letter.
QHash<QString, TTable> TablesOf(const QByteArray &output, QString &problem)
{
    QHash<QString, TTable> tables;
    // A blank line parts one table from the next. Output with nothing in it still gives one block,
    // which has too few lines and is reported as a problem, so silence never passes for a result.
    const QStringList blocks = QString::fromUtf8(output).split(QStringLiteral("\n\n"));
    for (const QString &block : blocks) {
        QStringList lines = block.split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() < 2) {
            problem = QStringLiteral("a table without its title and columns: ") + block;
            continue;
        }
        const QString title = lines.takeFirst();
        // Empty fields are kept when splitting at tabs, both here and for the rows, so a blank
        // cell still counts as a column and the ones after it keep their index.
        const int columns = int(lines.takeFirst().split(u'\t').size());
        // The entry is made before any row is read. A table that has only its title and column
        // names is therefore present with no rows, and can be told from one that was not printed.
        TTable &table = tables[title];
        for (const QString &line : lines) {
            table << line.split(u'\t');
            if (table.last().size() != columns)
                problem = QStringLiteral("a line of %1 fields under %2 columns: %3")
                              .arg(table.last().size())
                              .arg(columns)
                              .arg(line);
        }
    }
    return tables;
}

// The name is fixed, so each call writes the same file anew and returns the same path.
QString CraftedFile(const QTemporaryDir &folder)
{
    const QString file = folder.filePath(QStringLiteral("crafted.pcap"));
    WriteCraftedTrafficFile(file);
    return file;
}

} // namespace

class TestConsoleStats : public QObject
{
    Q_OBJECT

private slots:
    void sameLinesAsTshark_data();
    void sameLinesAsTshark();
    void tablesAfterTheListing();
    void namesInTheTables();
    void refusedArguments_data();
    void refusedArguments();
    void tablesOfACapture();

private:
    // Holds the crafted file for all tests and is removed, with what is in it, when the test
    // object goes.
    QTemporaryDir folder_;
};

void TestConsoleStats::sameLinesAsTshark_data()
{
    // The rows come from a shared helper and must have the columns "file" and "tsharkArguments".
    // The file may also be the word "absent", or empty to ask for the crafted file.
    AddTsharkFileRows();
}

void TestConsoleStats::sameLinesAsTshark()
{
    QFETCH(QString, file);
    QFETCH(QStringList, tsharkArguments);
    if (file == QLatin1String("absent"))
        QSKIP("the shared capture files (" VQ_CAPTURES_DIR ") are not beside this checkout");
    if (!TsharkInstalled())
        QSKIP("tshark is not installed: nothing to compare with");
    if (file.isEmpty())
        file = CraftedFile(folder_);
    const TProgramRun run = RunProgram({"--stats", "conv,endpoints,proto", "--read", file});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QString problem;
    const QHash<QString, TTable> tables = TablesOf(run.Out, problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // All three tables are expected even when the file has nothing to count in them.
    QCOMPARE(tables.size(), 3);
    const TSharkTables tshark = RunTshark(file, QStringLiteral("ip"), tsharkArguments);
    QVERIFY2(tshark.Ran, qPrintable(tshark.Error));

    // Conversations, line by line in tshark's order: A, B, A to B, B to A, in all, start and
    // duration. tshark's start counts from the file's first frame, ours from the first datagram
    // counted: both from their earliest conversation.
    const TTable &conversations = tables.value(QStringLiteral("Conversaciones IPv4"));
    QCOMPARE(conversations.size(), tshark.Conversations.size());
    // 1e300 is larger than any start, so the first conversation always replaces it. If there are
    // none it stays, which is why the check for zero below is made only for a table with rows.
    double theirOrigin = 1e300;
    double ourOrigin = 1e300;
    for (int i = 0; i < conversations.size(); ++i) {
        theirOrigin = std::min(theirOrigin, tshark.Conversations[i].Start);
        // Fields 2 to 7 are frames and bytes from A to B, from B to A and in all; 8 is the start
        // and 9 the duration.
        ourOrigin = std::min(ourOrigin, conversations[i][8].toDouble());
    }
    if (!conversations.isEmpty())
        QCOMPARE(ourOrigin, 0.0);
    for (int i = 0; i < conversations.size(); ++i) {
        const QStringList &ours = conversations[i];
        const TSharkConversation &theirs = tshark.Conversations[i];
        const QString where = QStringLiteral("line %1: %2").arg(i).arg(ours.join(u' '));
        QVERIFY2(ours[0] == theirs.A && ours[1] == theirs.B, qPrintable(where));
        QVERIFY2(ours[2].toULongLong() == theirs.FramesAToB, qPrintable(where));
        QVERIFY2(SameBytes(ours[3].toULongLong(), theirs.BytesAToB), qPrintable(where));
        QVERIFY2(ours[4].toULongLong() == theirs.FramesBToA, qPrintable(where));
        QVERIFY2(SameBytes(ours[5].toULongLong(), theirs.BytesBToA), qPrintable(where));
        QVERIFY2(ours[6].toULongLong() == theirs.Frames, qPrintable(where));
        QVERIFY2(SameBytes(ours[7].toULongLong(), theirs.Bytes), qPrintable(where));
        // Only the distance from the earliest start is compared. If tshark says 0.5 and 2.0, its
        // origin is 0.5 and our starts must be 0 and 1.5. A difference of 0.000001 passes and one
        // of 0.000002 does not.
        QVERIFY2(std::abs(ours[8].toDouble() - (theirs.Start - theirOrigin)) <= 1.5e-6,
                 qPrintable(where));
        // The margin is half a unit of the fourth decimal, plus a little for floating point:
        // 1.23449 matches 1.2345, and 1.2344 does not.
        QVERIFY2(std::abs(ours[9].toDouble() - theirs.Duration) <= 0.00005 + 1e-9,
                 qPrintable(where));
    }

    // Endpoints, line by line, every count exact.
    const TTable &endpoints = tables.value(QStringLiteral("Extremos IPv4"));
    QCOMPARE(endpoints.size(), tshark.Endpoints.size());
    for (int i = 0; i < endpoints.size(); ++i) {
        const TSharkEndpoint &t = tshark.Endpoints[i];
        // Only the address and the six counts are compared; columns after the seventh are left
        // out.
        QCOMPARE(endpoints[i].mid(0, 7),
                 (QStringList{t.Address, QString::number(t.Packets), QString::number(t.Bytes),
                              QString::number(t.TxPackets), QString::number(t.TxBytes),
                              QString::number(t.RxPackets), QString::number(t.RxBytes)}));
    }

    // Protocols: every datagram counted once, under the number tshark reads in its outer
    // header, with its frame's bytes.
    const TTable &protocols = tables.value(QStringLiteral("Protocolos IPv4"));
    quint64 counted = 0;
    QHash<QString, QPair<quint64, quint64>> ours;
    for (const QStringList &line : protocols) {
        counted += line[2].toULongLong();
        // Field 1 is the protocol's number and field 0 its name. The number is the key because
        // tshark's ip.proto gives numbers too.
        ours.insert(line[1], {line[2].toULongLong(), line[3].toULongLong()});
    }
    // Each datagram belongs to one conversation and has one protocol, so both tables must add up
    // to the same count. This needs nothing from tshark's fields and holds before they are read.
    quint64 inConversations = 0;
    for (const TSharkConversation &c : tshark.Conversations)
        inConversations += c.Frames;
    QCOMPARE(counted, inConversations);
    // Turning reassembly off makes tshark judge every fragment by its own header. occurrence=f
    // keeps the first header only: an ICMP error that quotes a UDP datagram would otherwise give
    // "1,17" as its protocol. The ip.src filter drops frames without an IPv4 source.
    const TProgramRun fields
        = RunToEnd(QStringLiteral("tshark"),
                   QStringList{"-n", "-r", file, "-o", "ip.defragment:FALSE", "-T", "fields", "-E",
                               "occurrence=f", "-e", "ip.proto", "-e", "frame.len", "-Y", "ip.src"}
                       + tsharkArguments,
                   QProcessEnvironment::systemEnvironment(), 60000);
    QVERIFY(fields.ExitCode == 0);
    QHash<QString, QPair<quint64, quint64>> theirs;
    quint64 theirCount = 0;
    for (const QString &line : QString::fromUtf8(fields.Out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        // A protocol met for the first time starts from a pair of zeros.
        auto &entry = theirs[parts.value(0)];
        ++entry.first;
        entry.second += parts.value(1).toULongLong();
        ++theirCount;
    }
    // By now the conversations and endpoints have been compared, so only the last comparison is
    // left out when the two counts of tshark differ.
    if (theirCount != inConversations)
        QSKIP("tshark's fields name datagrams its own tables leave out (a header cut short)");
    // Whole hashes are compared, so a protocol that only one side has fails just as a wrong count
    // does.
    QCOMPARE(ours, theirs);
}

void TestConsoleStats::tablesAfterTheListing()
{
    const QString file = CraftedFile(folder_);
    const TProgramRun listing = RunProgram({"--list", "--read", file});
    const TProgramRun tables = RunProgram({"--stats", "conv", "--read", file});
    const TProgramRun both = RunProgram({"--list", "--stats", "conv", "--read", file});
    QCOMPARE(both.ExitCode, 0);
    // Asking for both must give the very bytes of the two separate runs with one '\n' between
    // them, so neither option may change what the other prints.
    QCOMPARE(both.Out, listing.Out + '\n' + tables.Out);
    QVERIFY(tables.Out.startsWith("Conversaciones IPv4\nDirección A\tDirección B\t"));
    // --show: the tables count what it lets through.
    const TProgramRun shown = RunProgram({"--stats", "proto", "--show", "udp", "--read", file});
    QCOMPARE(shown.ExitCode, 0);
    QString problem;
    const QHash<QString, TTable> protocols = TablesOf(shown.Out, problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const TTable udp = protocols.value(QStringLiteral("Protocolos IPv4"));
    QCOMPARE(udp.size(), 1);
    // With --show udp a single protocol is left: number 17, with five datagrams.
    QCOMPARE(udp[0].mid(0, 3), (QStringList{"UDP", "17", "5"}));
    // Two of the crafted datagrams have headers that count nowhere; every one is read.
    QCOMPARE(tables.Err, QByteArray("2 datagramas sin cabecera IPv4 legible, fuera de las tablas\n"
                                    "12 datagramas leídos\n"));
}

// -N: 127.0.0.1 by the name the system's hosts table gives it, 53 by its service.
void TestConsoleStats::namesInTheTables()
{
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&loopback), sizeof loopback, host,
                    sizeof host, nullptr, 0, NI_NAMEREQD)
        != 0)
        QSKIP("this system gives 127.0.0.1 no name");
    // The port goes in network byte order, hence htons. The result belongs to the C library and is
    // not freed; it is null on a system that lists no service for 53/udp, and the port check is
    // then left out.
    servent *domain = getservbyport(htons(53), "udp");
    const QString file = CraftedFile(folder_);
    const TProgramRun run = RunProgram({"-N", "--stats", "endpoints,ports", "--read", file});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QString problem;
    const QHash<QString, TTable> tables = TablesOf(run.Out, problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList addresses;
    for (const QStringList &line : tables.value(QStringLiteral("Extremos IPv4")))
        addresses << line[0];
    QVERIFY2(addresses.contains(QString::fromLocal8Bit(host)), qPrintable(addresses.join(u' ')));
    // The name has to replace the number, not stand in another line beside it.
    QVERIFY(!addresses.contains(QStringLiteral("127.0.0.1")));
    if (domain) {
        bool named = false;
        // Field 0 is the transport and field 2 the port of side A, so one UDP line with the
        // service's name there is enough.
        for (const QStringList &line : tables.value(QStringLiteral("Conversaciones TCP y UDP")))
            named
                = named
                  || (line[0] == QLatin1String("UDP") && line[2] == QLatin1String(domain->s_name));
        QVERIFY(named);
    }
}

void TestConsoleStats::refusedArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // One good name does not save the list, and the message quotes just the name that is wrong.
    QTest::newRow("unknown table") << QStringList{"--stats", "conv,hosts", "--read", "x.pcap"}
                                   << "--stats toma conv, ports, endpoints o proto, no «hosts»";
    QTest::newRow("no table") << QStringList{"--stats", "", "--read", "x.pcap"}
                              << "falta el valor de --stats";
    // -N only changes how output is written, so with neither --list nor --stats there is still
    // nothing to print.
    QTest::newRow("names alone") << QStringList{"-N", "--read", "x.pcap"} << "falta --list";
    // --stats can stand in for --list, but it needs a source to read from just the same.
    QTest::newRow("stats with no source")
        << QStringList{"--stats", "proto"} << "indique exactamente uno";
}

void TestConsoleStats::refusedArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const TProgramRun run = RunProgram(arguments);
    QCOMPARE(run.ExitCode, 2);
    // Nothing may reach standard output, so a script that reads the tables gets no half result
    // along with exit code 2.
    QVERIFY(run.Out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
}

// A live capture's tables come at its end: five datagrams to a port of the test's own on
// loopback, each frame 14 + 20 + 8 + 12 bytes long.
void TestConsoleStats::tablesOfACapture()
{
    if (!HaveCaptureRights())
        QSKIP("capturing needs root or CAP_NET_RAW; run ./test.sh as root to include it");
    UdpEndpoint receiver("127.0.0.1");
    UdpEndpoint sender("127.0.0.1");
    QVERIFY(receiver.IsOpen() && sender.IsOpen());
    // Both ports are in the filter, so other programs' loopback traffic cannot add to the five
    // datagrams expected.
    const QString filter = QStringLiteral("udp and src port %1 and dst port %2")
                               .arg(sender.Port())
                               .arg(receiver.Port());
    const TProgramRun run = RunProgram(
        {"--stats", "conv,ports", "--interface", "127.0.0.1", "--count", "5", "--filter", filter},
        [&](const std::function<bool()> &running) {
            // The capture is open once it says where it captures; until then sends may be lost,
            // so the sends go on (bounded) until the count ends it.
            for (int round = 0; round < 200 && running(); ++round) {
                // 12 bytes of data make a frame of 14 + 20 + 8 + 12 = 54 bytes, and five of them
                // the 270 expected below. More than five may be sent; --count 5 decides how many
                // are counted.
                sender.SendTo("127.0.0.1", receiver.Port(), QByteArray(12, 'v'));
                // 200 rounds of 25 ms bound the sending to some five seconds, and running() ends
                // it sooner once the program has its five.
                QTest::qWait(25);
            }
        });
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    QString problem;
    const QHash<QString, TTable> tables = TablesOf(run.Out, problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const TTable conversations = tables.value(QStringLiteral("Conversaciones IPv4"));
    QCOMPARE(conversations.size(), 1);
    // Both ends have the same address, yet all traffic counts as A to B and the way back stays at
    // zero. The start and duration, fields 8 and 9, differ from run to run and are left out.
    QCOMPARE(conversations[0].mid(0, 8),
             (QStringList{"127.0.0.1", "127.0.0.1", "5", "270", "0", "0", "5", "270"}));
    const TTable ports = tables.value(QStringLiteral("Conversaciones TCP y UDP"));
    QCOMPARE(ports.size(), 1);
    // Here the ports tell the ends apart: side A is the sender.
    QCOMPARE(ports[0].mid(0, 7),
             (QStringList{"UDP", "127.0.0.1", QString::number(sender.Port()), "127.0.0.1",
                          QString::number(receiver.Port()), "5", "270"}));
}

// An application object without a user interface is enough: it gives qWait() its event loop and
// needs no display.
QTEST_GUILESS_MAIN(TestConsoleStats)
#include "tst_consolestats.moc"
