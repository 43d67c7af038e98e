// SPDX-License-Identifier: MIT
// The capture helper, vantrel-quilvane-capture, run as the window and the console run it: what
// it refuses before opening anything, what it writes while it captures, and how it ends.
// The cases that open a capture need root or CAP_NET_RAW and skip without.
#include "capture/captureprotocol.h"
#include "capture/capturesession.h"
#include "capture/helperprocess.h"
#include "capturerights.h"
#include "helperprocesses.h"
#include "programrun.h"
#include "udpendpoint.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <pcap/pcap.h>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Helper = QStringLiteral(VQ_HELPER_PROGRAM);

// The first 4 bytes of a pcap stream of microsecond time stamps, in this machine's order.
QByteArray PcapMagic()
{
    const std::uint32_t magic = 0xA1B2C3D4;
    return QByteArray(reinterpret_cast<const char *>(&magic), 4);
}

// Reads standard error until it holds `lines` counters' lines or the time is up.
QList<QByteArray> StatsLines(QProcess &helper, int lines, int timeoutMs)
{
    QByteArray errors;
    QElapsedTimer waited;
    waited.start();
    const auto stats = [&errors] {
        QList<QByteArray> found;
        for (const QByteArray &line : errors.split('\n')) {
            if (line.startsWith(CaptureProtocol::StatsPrefix))
                found << line;
        }
        return found;
    };
    while (stats().size() < lines && waited.elapsed() < timeoutMs) {
        helper.waitForReadyRead(50);
        errors += helper.readAllStandardError();
    }
    return stats();
}

} // namespace

class TestCaptureHelper : public QObject
{
    Q_OBJECT

private slots:
    void refusesBadArguments_data();
    void refusesBadArguments();
    void sessionRefusesFilterTextBeforeStarting_data();
    void sessionRefusesFilterTextBeforeStarting();
    void sessionWithoutHelperStaysIdle();
    void refusesBadFilter();
    void streamsAndReportsWhileRunning();
    void keepsKindsWholeAndCutsTheOthers_data();
    void keepsKindsWholeAndCutsTheOthers();
    void holdsNoCapabilityOnceOpen();
    void endsWhenItsReaderGoes();
    void endsOnSignals_data();
    void endsOnSignals();
    void endsOnFirstSignalWhenItsReaderDoesNotRead_data();
    void endsOnFirstSignalWhenItsReaderDoesNotRead();

private:
    bool CaptureRights();
};

bool TestCaptureHelper::CaptureRights()
{
    if (HaveCaptureRights())
        return true;
    QTest::qSkip("opening a capture needs root or CAP_NET_RAW; run ./test.sh as root", __FILE__,
                 __LINE__);
    return false;
}

void TestCaptureHelper::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    using P = CaptureProtocol::ExitStatus;
    const QByteArray usage = "usage: vantrel-quilvane-capture [--ipv6] INTERFACE [FILTER]";
    const QByteArray badName = "not an interface name";
    const QByteArray badFilter = "not a filter";
    QTest::newRow("no argument") << QStringList() << int(P::BadArguments) << usage;
    QTest::newRow("too many") << QStringList{"lo", "udp", "tcp"} << int(P::BadArguments) << usage;
    QTest::newRow("the switch alone") << QStringList{"--ipv6"} << int(P::BadArguments) << usage;
    QTest::newRow("the switch and too many")
        << QStringList{"--ipv6", "lo", "udp", "tcp"} << int(P::BadArguments) << usage;
    QTest::newRow("the switch twice")
        << QStringList{"--ipv6", "--ipv6", "lo"} << int(P::BadArguments) << badName;
    QTest::newRow("another switch")
        << QStringList{"--ipv4", "lo"} << int(P::BadArguments) << badName;
    QTest::newRow("a name beginning with '-'")
        << QStringList{"-lo"} << int(P::BadArguments) << badName;
    QTest::newRow("a name after the switch beginning with '-'")
        << QStringList{"--ipv6", "-lo"} << int(P::BadArguments) << badName;
    QTest::newRow("empty name") << QStringList{""} << int(P::BadArguments) << badName;
    QTest::newRow("16 characters")
        << QStringList{QString(16, u'a')} << int(P::BadArguments) << badName;
    QTest::newRow("slash") << QStringList{"lo/../eth0"} << int(P::BadArguments) << badName;
    QTest::newRow("colon (an alias)") << QStringList{"lo:0"} << int(P::BadArguments) << badName;
    QTest::newRow("blank") << QStringList{"l o"} << int(P::BadArguments) << badName;
    QTest::newRow("dot") << QStringList{"."} << int(P::BadArguments) << badName;
    QTest::newRow("control character") << QStringList{"lo\x01"} << int(P::BadArguments) << badName;
    QTest::newRow("not ASCII") << QStringList{"eñe0"} << int(P::BadArguments) << badName;
    QTest::newRow("the 'any' device")
        << QStringList{"any"} << int(P::NoSuchInterface) << QByteArray("no interface named any");
    QTest::newRow("no such interface") << QStringList{"vqnosuch0"} << int(P::NoSuchInterface)
                                       << QByteArray("no interface named vqnosuch0");
    QTest::newRow("empty filter") << QStringList{"lo", ""} << int(P::BadArguments) << badFilter;
    QTest::newRow("filter too long")
        << QStringList{"lo", QStringLiteral("udp or ").repeated(300) + QStringLiteral("tcp")}
        << int(P::BadArguments) << badFilter;
    QTest::newRow("filter with a line feed")
        << QStringList{"lo", "udp\nport 53"} << int(P::BadArguments) << badFilter;
}

// Each refusal is one line on standard error and its exit status, before anything is opened:
// no byte of a stream on standard output. Refusals need no rights.
void TestCaptureHelper::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    const TProgramRun run
        = RunToEnd(Helper, arguments, QProcessEnvironment::systemEnvironment(), 10000);
    QVERIFY(run.Finished);
    QCOMPARE(run.Status, QProcess::NormalExit);
    QCOMPARE(run.ExitCode, status);
    QCOMPARE(run.Out, QByteArray());
    QCOMPARE(run.Err.count('\n'), 1);
    QVERIFY2(run.Err.startsWith("vantrel-quilvane-capture: " + reason), run.Err.constData());
}

void TestCaptureHelper::sessionRefusesFilterTextBeforeStarting_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("NUL inside") << QStringLiteral("udp port 53") + QChar(0)
                                       + QStringLiteral(" or tcp");
    QTest::newRow("not ASCII") << QStringLiteral("host ñandú");
    QTest::newRow("tab") << QStringLiteral("udp\tport 53");
    QTest::newRow("too long") << QString(CaptureProtocol::MaxFilterLength + 1, u'x');
}

// A NUL would cut the filter short on its way to the helper, and other characters would change
// into other bytes: the session refuses them without starting anything.
void TestCaptureHelper::sessionRefusesFilterTextBeforeStarting()
{
    QFETCH(QString, filter);
    TCaptureSession::SetHelperProgram(Helper);
    TCaptureSession session;
    QVERIFY(!session.Start(QStringLiteral("127.0.0.1"), filter));
    QCOMPARE(session.Failure(), TCaptureFailure::FilterRefused);
    QVERIFY(ProcessesRunning(Helper).isEmpty());
}

void TestCaptureHelper::sessionWithoutHelperStaysIdle()
{
    TCaptureSession::SetHelperProgram(QStringLiteral("/nonexistent/vantrel-quilvane-capture"));
    TCaptureSession session;
    QVERIFY(!session.Start(QStringLiteral("127.0.0.1")));
    QCOMPARE(session.Failure(), TCaptureFailure::HelperMissing);
    QVERIFY2(session.FailureDetail().contains(QStringLiteral("/nonexistent")),
             qPrintable(session.FailureDetail()));
    TCaptureSession::SetHelperProgram(Helper);
}

void TestCaptureHelper::refusesBadFilter()
{
    if (!CaptureRights())
        return;
    for (const QString &filter : {QStringLiteral("udp port"), QStringLiteral("udp) or (arp")}) {
        QProcess helper;
        helper.start(Helper, {QStringLiteral("lo"), filter});
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), int(CaptureProtocol::FilterRefused));
        QCOMPARE(helper.readAllStandardOutput(), QByteArray());
        QVERIFY(helper.readAllStandardError().startsWith("vantrel-quilvane-capture: "));
    }
}

// The stream is a pcap stream of the loopback's IPv4 datagrams, flushed while they trickle;
// the counters come at once, then at least twice a second.
void TestCaptureHelper::streamsAndReportsWhileRunning()
{
    if (!CaptureRights())
        return;
    QProcess helper;
    helper.start(Helper, {QStringLiteral("lo"), QStringLiteral("udp")});
    QVERIFY(helper.waitForStarted());
    QVERIFY(!StatsLines(helper, 1, 5000).isEmpty());
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    QVERIFY(sender.SendTo("127.0.0.1", receiver.Port(), QByteArray("trickle")));
    QByteArray stream;
    QElapsedTimer waited;
    waited.start();
    while (!stream.contains("trickle") && waited.elapsed() < 2000) {
        helper.waitForReadyRead(20);
        stream += helper.readAllStandardOutput();
    }
    QVERIFY2(stream.contains("trickle"), "a single datagram was not flushed out");
    QVERIFY(stream.startsWith(PcapMagic()));
    QVERIFY(StatsLines(helper, 4, 3000).size() >= 4);
    helper.terminate();
    QVERIFY(helper.waitForFinished(5000));
}

void TestCaptureHelper::keepsKindsWholeAndCutsTheOthers_data()
{
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("IPv4, a filter") << false << true;
    QTest::newRow("IPv4, no filter") << false << false;
    QTest::newRow("IPv4 and IPv6, a filter") << true << true;
    QTest::newRow("IPv4 and IPv6, no filter") << true << false;
}

// What the kernel's program lets through, frame by frame: the kinds captured go whole; a frame
// of another kind that the filter takes (IPv6 without the switch) comes cut to LeftOutLength
// bytes, so that the reader can count it; what the filter refuses does not come at all.
void TestCaptureHelper::keepsKindsWholeAndCutsTheOthers()
{
    QFETCH(bool, ipv6);
    QFETCH(bool, filtered);
    if (!CaptureRights())
        return;
    UdpEndpoint sender4("127.0.0.1");
    UdpEndpoint sender6("::1");
    UdpEndpoint taken4("127.0.0.1");
    UdpEndpoint taken6("::1");
    UdpEndpoint refused6("::1");
    QVERIFY(sender4.IsOpen() && sender6.IsOpen() && taken4.IsOpen() && taken6.IsOpen()
            && refused6.IsOpen());
    QStringList arguments;
    if (ipv6)
        arguments << QString::fromLatin1(CaptureProtocol::IPv6Switch);
    arguments << QStringLiteral("lo");
    if (filtered)
        arguments
            << QStringLiteral("udp port %1 or udp port %2").arg(taken4.Port()).arg(taken6.Port());
    QProcess helper;
    helper.start(Helper, arguments);
    QVERIFY(helper.waitForStarted());
    QVERIFY(!StatsLines(helper, 1, 5000).isEmpty());

    const QByteArray payload(200, 'p');
    const QByteArray last = "last datagram of the helper's kinds test";
    QVERIFY(sender6.SendTo("::1", taken6.Port(), payload));
    QVERIFY(sender6.SendTo("::1", refused6.Port(), payload));
    QVERIFY(sender4.SendTo("127.0.0.1", taken4.Port(), last));
    QByteArray stream;
    QElapsedTimer waited;
    waited.start();
    while (!stream.contains(last) && waited.elapsed() < 3000) {
        helper.waitForReadyRead(20);
        stream += helper.readAllStandardOutput();
    }
    helper.terminate();
    QVERIFY(helper.waitForFinished(5000));
    stream += helper.readAllStandardOutput();
    QVERIFY2(stream.contains(last), "the last datagram did not come");

    // Each frame of ours by its destination port: its captured and its whole length.
    QMap<int, QPair<quint32, quint32>> frames;
    FILE *file = fmemopen(stream.data(), std::size_t(stream.size()), "rb");
    QVERIFY(file != nullptr);
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t *capture = pcap_fopen_offline(file, error);
    QVERIFY2(capture != nullptr, error);
    QCOMPARE(pcap_datalink(capture), DLT_EN10MB);
    pcap_pkthdr *header = nullptr;
    const unsigned char *frame = nullptr;
    while (pcap_next_ex(capture, &header, &frame) == 1) {
        const int type = header->caplen >= 14 ? frame[12] << 8 | frame[13] : 0;
        const quint32 portAt = type == 0x86DD ? 14 + 40 + 2 : 14 + 20 + 2;
        if ((type != 0x86DD && type != 0x0800) || header->caplen < portAt + 2)
            continue;
        const int port = frame[portAt] << 8 | frame[portAt + 1];
        if (port == taken4.Port() || port == taken6.Port() || port == refused6.Port())
            frames[port] = {header->caplen, header->len};
    }
    pcap_close(capture);

    const quint32 whole4 = 14 + 20 + 8 + quint32(last.size());
    const quint32 whole6 = 14 + 40 + 8 + quint32(payload.size());
    const quint32 cut = CaptureProtocol::LeftOutLength;
    QCOMPARE(frames.value(taken4.Port()), qMakePair(whole4, whole4));
    QCOMPARE(frames.value(taken6.Port()), qMakePair(ipv6 ? whole6 : cut, whole6));
    if (filtered)
        QVERIFY(!frames.contains(refused6.Port()));
    else
        QCOMPARE(frames.value(refused6.Port()), qMakePair(ipv6 ? whole6 : cut, whole6));
    QVERIFY(!CaptureProtocol::IsLeftOutFrame(whole4, whole4));
    QCOMPARE(CaptureProtocol::IsLeftOutFrame(frames.value(taken6.Port()).first, whole6), !ipv6);
}

// The right to capture is needed to open the capture and for nothing after.
void TestCaptureHelper::holdsNoCapabilityOnceOpen()
{
    if (!CaptureRights())
        return;
    QProcess helper;
    helper.start(Helper, {QStringLiteral("lo")});
    QVERIFY(helper.waitForStarted());
    QVERIFY(!StatsLines(helper, 1, 5000).isEmpty());
    QCOMPARE(StatusMask(helper.processId(), "CapEff"), std::optional<quint64>(0));
    helper.terminate();
    QVERIFY(helper.waitForFinished(5000));
}

// A reader that goes away ends the helper within moments, even with no traffic to write.
void TestCaptureHelper::endsWhenItsReaderGoes()
{
    if (!CaptureRights())
        return;
    THelperProcess helper;
    QVERIFY(helper.Start(Helper.toStdString(), {"lo", "udp port 9"}));
    const int output = helper.TakeOutput();
    const int errors = helper.TakeErrors();
    pollfd ready{errors, POLLIN, 0};
    QVERIFY2(poll(&ready, 1, 5000) == 1, "the capture did not open");
    ::close(output);
    QElapsedTimer waited;
    waited.start();
    const int status = helper.Wait(3000);
    ::close(errors);
    QVERIFY2(waited.elapsed() < 3000, "the helper went on after its reader had gone");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), int(CaptureProtocol::Ended));
    QVERIFY(ProcessesRunning(Helper).isEmpty());
}

void TestCaptureHelper::endsOnSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// Asked to end, it reports its counters a last time and ends normally.
void TestCaptureHelper::endsOnSignals()
{
    QFETCH(int, signal);
    if (!CaptureRights())
        return;
    QProcess helper;
    helper.start(Helper, {QStringLiteral("lo")});
    QVERIFY(helper.waitForStarted());
    const int before = int(StatsLines(helper, 1, 5000).size());
    QVERIFY(before >= 1);
    QCOMPARE(::kill(pid_t(helper.processId()), signal), 0);
    QVERIFY(helper.waitForFinished(3000));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), int(CaptureProtocol::Ended));
    QVERIFY(helper.readAllStandardError().startsWith(CaptureProtocol::StatsPrefix));
    QVERIFY(ProcessesRunning(Helper).isEmpty());
}

void TestCaptureHelper::endsOnFirstSignalWhenItsReaderDoesNotRead_data()
{
    endsOnSignals_data();
}

// The reader stops reading while datagrams keep coming: the pipe fills, and the helper waits in
// a write with more of the stream in hand. One signal ends it all the same, at once: what the
// reader did not take is dropped.
void TestCaptureHelper::endsOnFirstSignalWhenItsReaderDoesNotRead()
{
    QFETCH(int, signal);
    if (!CaptureRights())
        return;
    THelperProcess helper;
    QVERIFY(helper.Start(Helper.toStdString(), {"lo", "udp port 9"}));
    const int output = helper.TakeOutput();
    const int errors = helper.TakeErrors();
    const auto closeBoth = qScopeGuard([&] {
        ::close(output);
        ::close(errors);
    });
    pollfd opened{errors, POLLIN, 0};
    QVERIFY2(poll(&opened, 1, 5000) == 1, "the capture did not open");

    // More than the pipe and the helper's own output buffer hold together.
    const int pipeSize = fcntl(output, F_GETPIPE_SZ);
    QVERIFY(pipeSize > 0);
    UdpEndpoint sender("127.0.0.1");
    const QByteArray payload(60000, 'x');
    const int datagrams = 2 * pipeSize / payload.size() + 20;
    for (int i = 0; i < datagrams; ++i)
        QVERIFY(sender.SendTo("127.0.0.1", 9, payload));
    const auto waiting = [output] {
        int bytes = 0;
        return ::ioctl(output, FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(waiting() > pipeSize - int(payload.size()) - 100,
                              "the pipe did not fill", 5000);
    QTest::qWait(100); // the helper is now stuck in a write

    QCOMPARE(::kill(helper.Pid(), signal), 0);
    QElapsedTimer waited;
    waited.start();
    const int status = helper.Wait(3000);
    QVERIFY2(waited.elapsed() < 3000, "the helper went on writing after the signal");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), int(CaptureProtocol::Ended));
    QVERIFY(ProcessesRunning(Helper).isEmpty());
}

QTEST_GUILESS_MAIN(TestCaptureHelper)
#include "tst_capturehelper.moc"
