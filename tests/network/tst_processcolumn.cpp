// SPDX-License-Identifier: MIT
// The column "Proceso" during a live capture through the main window, with programs the test
// starts and names: both ends of a TCP connection, a UDP exchange, another user's socket, ICMP,
// a process that ends while its datagrams wait in the pipe, the pcapng round trip; and the
// console's --process, with the owners helper naming short-lived processes.
// Needs root (capture, another user, the helper's eBPF programs); traffic on loopback only, to
// ports of this suite's own, every sender bounded in count and time.
#include "capture/capturesession.h"
#include "capturerights.h"
#include "helperprocesses.h"
#include "owners/ownerevents.h"
#include "owners/ownertracker.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "programrun.h"
#include "window/mainwindow.h"
#include "window/openportsdialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/ip_icmp.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int RowTimeoutMs = 8000;
// This suite's ports, apart from the other suites'.
constexpr int TcpPort = 47411;
constexpr int UdpPort = 47412;
constexpr int NobodyPort = 47413;
constexpr int BurstPort = 47414;
constexpr int ShortPort = 47415;
constexpr int ListenPort = 47416;
constexpr int BoundPort = 47417;
constexpr int WindowShortPort = 47418;
constexpr std::uint16_t IcmpId = 0x4761;

// A workload program that serves for the whole of a test: ended when the test leaves it.
class TServerPeer : public QProcess
{
public:
    ~TServerPeer() override
    {
        kill();
        waitForFinished();
    }
};

// Whether a socket is bound to the port of 127.0.0.1 as /proc/net/tcp or /proc/net/udp lists
// it: listening (state 0A) for TCP, unconnected (07) for UDP.
bool Bound(bool tcp, int port)
{
    QFile table(tcp ? QStringLiteral("/proc/net/tcp") : QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local
        = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == (tcp ? "0A" : "07"))
            return true;
    }
    return false;
}

} // namespace

class TestProcessColumn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void tcpBothEnds();
    void udpExchange();
    void anotherUsersSocket();
    void icmpHasNoOwner();
    void endedProcessKeepsItsName();
    void pcapngBringsTheColumnBack();
    void consoleNamesShortLivedProcesses();
    void openPortsListsServers();
    void windowHelperNamesShortLivedProcesses();

private:
    // Starts the workload program under the name, with its arguments; its PID.
    qint64 StartPeer(QProcess &process,
                     const QString &name,
                     const QStringList &arguments,
                     const QString &asUser = QString());
    void StartCapture(const QString &filter);
    // A server ("tcp": vqt-tcpserver, "udp": vqt-udpecho) once its port is bound, the capture of
    // the protocol's port, then a client (vqt-tcpchat, vqt-udpchat) sending `count` requests 100 ms
    // apart; the two PIDs, -1 for one that did not start.
    std::pair<qint64, qint64>
    StartExchange(TServerPeer &server, QProcess &client, const char *protocol, int port, int count);
    // The rows with the port as source or destination, and their column "Proceso".
    QStringList Owners(int sourcePort, int destinationPort) const;
    bool AllNamed(int sourcePort, int destinationPort, const QString &text) const;
    // The owners helper finds the cgroup v2 hierarchy among the mounts; one is mounted for the
    // suite where the machine has none, and taken away at its end.
    void EnsureCgroupV2();
    QTemporaryDir cgroup;
    bool cgroupMounted = false;

    QTemporaryDir programs;
    std::unique_ptr<TformMenuPrincipal> window;
};

void TestProcessColumn::initTestCase()
{
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    if (!HaveCaptureRights() || geteuid() != 0)
        QSKIP("the column's live tests need root (capture, another user's socket); run "
              "./test.sh as root to include them");
    // Another user runs one of the programs: the folder of their names must be open to all.
    QVERIFY(programs.isValid());
    QCOMPARE(chmod(QFile::encodeName(programs.path()).constData(), 0755), 0);
    for (const char *name : {"vqt-tcpserver", "vqt-tcpchat", "vqt-udpecho", "vqt-udpchat",
                             "vqt-burst", "vqt-udpclient", "vqt-udpserver"})
        QVERIFY(QFile::link(QStringLiteral(VQ_OWNER_PEER), programs.filePath(QLatin1String(name))));
}

void TestProcessColumn::EnsureCgroupV2()
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(mounts.open(QIODevice::ReadOnly));
    if (mounts.readAll().contains(" - cgroup2 "))
        return;
    QVERIFY2(mount("none", QFile::encodeName(cgroup.path()).constData(), "cgroup2", 0, nullptr)
                 == 0,
             strerror(errno));
    cgroupMounted = true;
}

void TestProcessColumn::init()
{
    window = std::make_unique<TformMenuPrincipal>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestProcessColumn::cleanup()
{
    window.reset();
}

void TestProcessColumn::cleanupTestCase()
{
    if (cgroupMounted)
        umount(QFile::encodeName(cgroup.path()).constData());
}

qint64 TestProcessColumn::StartPeer(QProcess &process,
                                    const QString &name,
                                    const QStringList &arguments,
                                    const QString &asUser)
{
    const QString program = programs.filePath(name);
    if (asUser.isEmpty()) {
        process.start(program, arguments);
    } else {
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=") + asUser,
                                  QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), program}
                          + arguments);
    }
    if (!process.waitForStarted(5000))
        return -1;
    return process.processId();
}

void TestProcessColumn::StartCapture(const QString &filter)
{
    window->findChild<QLineEdit *>(QStringLiteral("CaptureFilterEdit"))->setText(filter);
    QLineEdit *edit = window->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->lineEdit();
    edit->setText(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(window->Capturing());
}

std::pair<qint64, qint64> TestProcessColumn::StartExchange(
    TServerPeer &server, QProcess &client, const char *protocol, int port, int count)
{
    const bool tcp = std::strcmp(protocol, "tcp") == 0;
    const qint64 serverPid = StartPeer(
        server, tcp ? QStringLiteral("vqt-tcpserver") : QStringLiteral("vqt-udpecho"),
        {tcp ? QStringLiteral("tcp-server") : QStringLiteral("udp-echo"), QString::number(port)});
    if (serverPid <= 0)
        return {serverPid, -1};
    if (!QTest::qWaitFor([&] { return Bound(tcp, port); }, 5000))
        return {serverPid, -1};
    StartCapture(QStringLiteral("%1 port %2").arg(QLatin1String(protocol)).arg(port));
    const qint64 clientPid
        = StartPeer(client, tcp ? QStringLiteral("vqt-tcpchat") : QStringLiteral("vqt-udpchat"),
                    {tcp ? QStringLiteral("tcp-chat") : QStringLiteral("udp-chat"),
                     QString::number(port), QString::number(count), QStringLiteral("100")});
    return {serverPid, clientPid};
}

QStringList TestProcessColumn::Owners(int sourcePort, int destinationPort) const
{
    const TPacketListModel &rows = *window->PacketList();
    QStringList owners;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QStringList texts = RowTexts(rows, row);
        if ((sourcePort < 0 || texts[PacketTexts::SourcePort] == QString::number(sourcePort))
            && (destinationPort < 0
                || texts[PacketTexts::DestinationPort] == QString::number(destinationPort)))
            owners << rows.ProcessText(row);
    }
    return owners;
}

bool TestProcessColumn::AllNamed(int sourcePort, int destinationPort, const QString &text) const
{
    const QStringList owners = Owners(sourcePort, destinationPort);
    return !owners.isEmpty() && owners.count(text) == owners.size();
}

// Both ends of a connection between two named programs, each by its own PID.
void TestProcessColumn::tcpBothEnds()
{
    TServerPeer server;
    QProcess client;
    const auto [serverPid, clientPid] = StartExchange(server, client, "tcp", TcpPort, 5);
    QVERIFY(serverPid > 0);
    QVERIFY(clientPid > 0);
    QVERIFY(client.waitForFinished(10000));
    const QString clientText = QStringLiteral("vqt-tcpchat (%1)").arg(clientPid);
    const QString serverText = QStringLiteral("vqt-tcpserver (%1)").arg(serverPid);
    QTRY_VERIFY2_WITH_TIMEOUT(AllNamed(-1, TcpPort, clientText),
                              qPrintable(Owners(-1, TcpPort).join(u'|')), RowTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(AllNamed(TcpPort, -1, serverText),
                              qPrintable(Owners(TcpPort, -1).join(u'|')), RowTimeoutMs);
    // 5 requests and answers, the handshake and the close: every row has its owner.
    QVERIFY(Owners(-1, TcpPort).size() >= 7);
}

void TestProcessColumn::udpExchange()
{
    TServerPeer echo;
    QProcess chat;
    const auto [echoPid, chatPid] = StartExchange(echo, chat, "udp", UdpPort, 5);
    QVERIFY(echoPid > 0);
    QVERIFY(chatPid > 0);
    // Asked while the sender still runs: its socket is in the table.
    QTRY_VERIFY_WITH_TIMEOUT(Owners(-1, UdpPort).size() == 5, RowTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(
        AllNamed(-1, UdpPort, QStringLiteral("vqt-udpchat (%1)").arg(chatPid)),
        qPrintable(Owners(-1, UdpPort).join(u'|')), RowTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(
        AllNamed(UdpPort, -1, QStringLiteral("vqt-udpecho (%1)").arg(echoPid)),
        qPrintable(Owners(UdpPort, -1).join(u'|')), RowTimeoutMs);
    QVERIFY(chat.waitForFinished(10000));
    QCOMPARE(window->PacketList()->UnownedRows(), std::uint64_t(0));
}

// Another user's socket: the monitor may not look into that user's processes, and names the
// user alone.
void TestProcessColumn::anotherUsersSocket()
{
    TServerPeer sink;
    QVERIFY(StartPeer(sink, QStringLiteral("vqt-udpserver"),
                      {QStringLiteral("udp-server"), QString::number(NobodyPort)})
            > 0);
    StartCapture(QStringLiteral("udp dst port %1").arg(NobodyPort));
    QProcess chat;
    QVERIFY(StartPeer(chat, QStringLiteral("vqt-udpchat"),
                      {QStringLiteral("udp-chat"), QString::number(NobodyPort), QStringLiteral("5"),
                       QStringLiteral("150")},
                      QStringLiteral("nobody"))
            > 0);
    QTRY_VERIFY_WITH_TIMEOUT(Owners(-1, NobodyPort).size() == 5, RowTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(AllNamed(-1, NobodyPort, QStringLiteral("usuario nobody")),
                              qPrintable(Owners(-1, NobodyPort).join(u'|')), RowTimeoutMs);
    QVERIFY(chat.waitForFinished(10000));
    QCOMPARE(chat.exitCode(), 0);
}

// An echo request and its answer: no socket of this machine owns ICMP, so the column stays
// empty and the rows are not counted as rows without an owner.
void TestProcessColumn::icmpHasNoOwner()
{
    StartCapture(QStringLiteral("icmp and icmp[4:2] == %1").arg(IcmpId));
    const int raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    QVERIFY(raw >= 0);
    const auto closeRaw = qScopeGuard([raw] { close(raw); });
    icmphdr echo{};
    echo.type = ICMP_ECHO;
    echo.un.echo.id = htons(IcmpId);
    echo.un.echo.sequence = htons(1);
    // The checksum of an 8-byte header with no payload.
    std::uint32_t sum = 0;
    const auto *words = reinterpret_cast<const std::uint16_t *>(&echo);
    for (int i = 0; i < 4; ++i)
        sum += words[i];
    sum = (sum >> 16) + (sum & 0xFFFF);
    echo.checksum = std::uint16_t(~(sum + (sum >> 16)));
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(sendto(raw, &echo, sizeof echo, 0, reinterpret_cast<sockaddr *>(&loopback),
                    sizeof loopback),
             ssize_t(sizeof echo));
    TPacketListModel &rows = *window->PacketList();
    QTRY_COMPARE_WITH_TIMEOUT(rows.rowCount(), 2, RowTimeoutMs); // the request and the reply
    QTest::qWait(300);
    for (int row = 0; row < rows.rowCount(); ++row) {
        QCOMPARE(RowTexts(rows, row)[PacketTexts::Protocol], QStringLiteral("ICMP"));
        QCOMPARE(rows.FlowOfRow(row), TOwnerTracker::NoFlow);
        QCOMPARE(rows.ProcessText(row), QString());
    }
    QCOMPARE(rows.UnownedRows(), std::uint64_t(0));
}

// A process sends one datagram (looked up while it runs), then a burst, and ends before the
// capture has read the burst: the burst's rows carry its name all the same.
void TestProcessColumn::endedProcessKeepsItsName()
{
    StartCapture(QStringLiteral("udp dst port %1").arg(BurstPort));
    QProcess burst;
    constexpr int Burst = 200;
    const qint64 pid = StartPeer(
        burst, QStringLiteral("vqt-burst"),
        {QStringLiteral("udp-burst"), QString::number(BurstPort), QString::number(Burst)});
    QVERIFY(pid > 0);
    const QString name = QStringLiteral("vqt-burst (%1)").arg(pid);
    QTRY_VERIFY_WITH_TIMEOUT(AllNamed(-1, BurstPort, name), RowTimeoutMs);
    // The capture helper is held while the burst goes out and the process ends, so that the
    // burst is still in the pipe, unread, when its socket is gone.
    const QList<qint64> helpers = ProcessesRunning(QStringLiteral(VQ_HELPER_PROGRAM));
    QCOMPARE(helpers.size(), 1);
    const pid_t helper = pid_t(helpers.first());
    QCOMPARE(kill(helper, SIGSTOP), 0);
    const auto resume = qScopeGuard([helper] { kill(helper, SIGCONT); });
    burst.write("go\n");
    QVERIFY(burst.waitForFinished(10000));
    QCOMPARE(burst.exitCode(), 0);
    QCOMPARE(kill(helper, SIGCONT), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Owners(-1, BurstPort).size(), Burst + 1, RowTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(AllNamed(-1, BurstPort, name),
                              qPrintable(Owners(-1, BurstPort).join(u'|')), RowTimeoutMs);
}

// "Guardar…" as pcapng keeps each row's owner as its comment, which tshark shows; opening the
// file brings the column back.
void TestProcessColumn::pcapngBringsTheColumnBack()
{
    TServerPeer echo;
    QProcess chat;
    const auto [echoPid, chatPid] = StartExchange(echo, chat, "udp", UdpPort, 3);
    QVERIFY(echoPid > 0);
    QVERIFY(chatPid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(Owners(-1, -1).size() == 6 && !Owners(-1, -1).contains(QString()),
                             RowTimeoutMs);
    QVERIFY(chat.waitForFinished(10000));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    const QStringList before = Owners(-1, -1);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("owners.pcapng"));
    QVERIFY(window->SaveCaptureFile(path, false));

    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (!tshark.isEmpty()) {
        const TProgramRun run
            = RunToEnd(tshark,
                       {QStringLiteral("-r"), path, QStringLiteral("-T"), QStringLiteral("fields"),
                        QStringLiteral("-e"), QStringLiteral("frame.comment")},
                       QProcessEnvironment::systemEnvironment(), 30000);
        QVERIFY(run.Finished);
        QStringList comments = QString::fromUtf8(run.Out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(comments.size(), 6);
        QCOMPARE(
            comments.count(QStringLiteral("proceso vqt-udpchat (%1), usuario root").arg(chatPid)),
            3);
        QCOMPARE(
            comments.count(QStringLiteral("proceso vqt-udpecho (%1), usuario root").arg(echoPid)),
            3);
    }
    QVERIFY(window->OpenCaptureFile(path));
    QTRY_COMPARE_WITH_TIMEOUT(window->PacketList()->TotalRows(), 6, RowTimeoutMs);
    QCOMPARE(Owners(-1, -1), before);
    // The console lists the same owners from the file.
    const TProgramRun listed = RunToEnd(
        QStringLiteral(VQ_PROGRAM),
        {QStringLiteral("--list"), QStringLiteral("--read"), path, QStringLiteral("--process")},
        QProcessEnvironment::systemEnvironment(), 30000);
    QVERIFY(listed.Finished);
    QCOMPARE(listed.ExitCode, 0);
    QStringList lastFields;
    for (const QByteArray &line : listed.Out.split('\n')) {
        if (!line.isEmpty())
            lastFields << QString::fromUtf8(line.split('\t').value(7));
    }
    QCOMPARE(lastFields, before);
    if (tshark.isEmpty())
        QSKIP("tshark is not installed: the file's comments were not checked by it");
}

// The console's --process-helper names every one of 30 processes that each send one datagram
// and end at once, which no read of the socket table after the fact could.
void TestProcessColumn::consoleNamesShortLivedProcesses()
{
#ifndef VQ_OWNERS_HELPER
    QSKIP("the owners helper was not built (libbpf-dev and clang are needed)");
#else
    EnsureCgroupV2();
    TServerPeer sink;
    QVERIFY(StartPeer(sink, QStringLiteral("vqt-udpserver"),
                      {QStringLiteral("udp-server"), QString::number(ShortPort)})
            > 0);
    QProcess console;
    console.start(QStringLiteral(VQ_PROGRAM),
                  {QStringLiteral("--list"), QStringLiteral("--interface"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("--process-helper"),
                   QStringLiteral("--filter"), QStringLiteral("udp dst port %1").arg(ShortPort)});
    QVERIFY(console.waitForStarted(5000));
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += console.readAllStandardError()).contains("capturando en"),
                             10000);
    QVERIFY2(!errors.contains("sin el programa auxiliar"), errors.constData());
    constexpr int Clients = 30;
    QList<qint64> pids;
    for (int i = 0; i < Clients; ++i) {
        QProcess client;
        pids << StartPeer(client, QStringLiteral("vqt-udpclient"),
                          {QStringLiteral("udp-client"), QString::number(ShortPort)});
        QVERIFY(client.waitForFinished(5000));
    }
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += console.readAllStandardOutput()).count('\n') >= Clients,
                             RowTimeoutMs);
    console.terminate();
    QVERIFY(console.waitForFinished(5000));
    out += console.readAllStandardOutput();
    const QList<QByteArray> lines = out.split('\n');
    int named = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 8)
            continue;
        for (const qint64 pid : pids)
            named += fields[7] == QStringLiteral("vqt-udpclient (%1)").arg(pid).toUtf8() ? 1 : 0;
    }
    QCOMPARE(named, Clients);
#endif
}

// "Puertos abiertos" lists a listening server by its program and PID, another user's bound UDP
// socket by its user alone, and drops a port that closes while it is shown.
void TestProcessColumn::openPortsListsServers()
{
    TServerPeer server;
    const qint64 serverPid = StartPeer(server, QStringLiteral("vqt-tcpserver"),
                                       {QStringLiteral("tcp-server"), QString::number(ListenPort)});
    QVERIFY(serverPid > 0);
    TServerPeer sink;
    QVERIFY(StartPeer(sink, QStringLiteral("vqt-udpserver"),
                      {QStringLiteral("udp-server"), QString::number(BoundPort)},
                      QStringLiteral("nobody"))
            > 0);
    window->findChild<QAction *>(QStringLiteral("OpenPortsAction"))->trigger();
    auto *dialog = window->findChild<TOpenPortsDialog *>(QStringLiteral("OpenPortsDialog"));
    QVERIFY(dialog != nullptr && dialog->isVisible());
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("OpenPortsTable"));
    const auto rowOf = [table](const char *protocol, int port) {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == QLatin1String(protocol)
                && table->item(row, 2)->text() == QString::number(port)) {
                for (int column = 0; column < table->columnCount(); ++column)
                    texts << table->item(row, column)->text();
            }
        }
        return texts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(rowOf("TCP", ListenPort),
                              (QStringList{"TCP", "127.0.0.1", QString::number(ListenPort),
                                           "vqt-tcpserver", QString::number(serverPid), "root"}),
                              3000);
    QTRY_COMPARE_WITH_TIMEOUT(
        rowOf("UDP", BoundPort),
        (QStringList{"UDP", "127.0.0.1", QString::number(BoundPort), "", "", "nobody"}), 3000);
    // The columns fill the table's width, the last one taking what the others leave.
    QCOMPARE(table->horizontalHeader()->length(), table->viewport()->width());
    server.kill();
    QVERIFY(server.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf("TCP", ListenPort).isEmpty(), 3 * TOpenPortsDialog::RefreshMs);
    QVERIFY(!rowOf("UDP", BoundPort).isEmpty());
}

// "Captura › Nombrar los procesos breves" starts the owners helper for the window: processes
// that send one datagram and end at once are named in the column.
void TestProcessColumn::windowHelperNamesShortLivedProcesses()
{
#ifndef VQ_OWNERS_HELPER
    QSKIP("the owners helper was not built (libbpf-dev and clang are needed)");
#else
    EnsureCgroupV2();
    TOwnerEvents::SetHelperProgram(QStringLiteral(VQ_OWNERS_HELPER));
    auto *helper = window->findChild<QAction *>(QStringLiteral("OwnersHelperAction"));
    QVERIFY(helper != nullptr && helper->isCheckable());
    helper->trigger();
    QVERIFY2(helper->isChecked(), qPrintable(window->StatusText()));
    TServerPeer sink;
    QVERIFY(StartPeer(sink, QStringLiteral("vqt-udpserver"),
                      {QStringLiteral("udp-server"), QString::number(WindowShortPort)})
            > 0);
    StartCapture(QStringLiteral("udp dst port %1").arg(WindowShortPort));
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        QProcess client;
        const qint64 pid
            = StartPeer(client, QStringLiteral("vqt-udpclient"),
                        {QStringLiteral("udp-client"), QString::number(WindowShortPort)});
        QVERIFY(client.waitForFinished(5000));
        names << QStringLiteral("vqt-udpclient (%1)").arg(pid);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Owners(-1, WindowShortPort), names, RowTimeoutMs);
    QCOMPARE(window->PacketList()->UnownedRows(), std::uint64_t(0));
    // Turned off again: the helper ends.
    helper->trigger();
    QVERIFY(!helper->isChecked());
    QTRY_VERIFY(ProcessesRunning(QStringLiteral(VQ_OWNERS_HELPER)).isEmpty());
#endif
}

QTEST_MAIN(TestProcessColumn)
#include "tst_processcolumn.moc"
