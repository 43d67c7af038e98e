// SPDX-License-Identifier: MIT
// IPv6 captured live, as a user meets it: TCP, UDP and ICMPv6 over ::1 in the window's rows,
// the IPv6 datagrams a capture of IPv4 alone leaves out counted on the status line until Ver ›
// Incluir IPv6 brings them in (and is remembered), a link-local address with its zone in the
// chooser (a veth pair in a namespace of the suite's own), and the console's --interface ::1
// and --ipv6. Needs root or CAP_NET_RAW; every send loop is bounded and goes to loopback or
// the suite's own veth pair, to ports of its own.
#include "capture/capturesession.h"
#include "capture/localaddresses.h"
#include "capturerights.h"
#include "consolerun.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "testnetwork.h"
#include "udpendpoint.h"
#include "window/addressitemdelegate.h"
#include "window/includeipv6.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int RowTimeoutMs = 5000;

sockaddr_in6 Loopback6(std::uint16_t port = 0)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    return address;
}

// An ICMPv6 echo request to the address (with its zone, for a link-local or multicast one);
// the kernel fills the checksum in. False when it could not be sent.
bool SendEcho6(const sockaddr_in6 &to, std::uint16_t identifier, const QByteArray &data)
{
    const int fd = socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6);
    if (fd < 0)
        return false;
    QByteArray echo(8, '\0');
    echo[0] = char(ICMP6_ECHO_REQUEST);
    echo[4] = char(identifier >> 8);
    echo[5] = char(identifier & 0xFF);
    echo[7] = 1;
    echo += data;
    const bool sent = sendto(fd, echo.constData(), std::size_t(echo.size()), 0,
                             reinterpret_cast<const sockaddr *>(&to), sizeof to)
                      == echo.size();
    close(fd);
    return sent;
}

} // namespace

class TestIpv6Capture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loopbackUdpTcpAndIcmpv6();
    void ipv6LeftOutUntilIncluded();
    void linkLocalAddressWithItsZone();
    void consoleOnTheIPv6Loopback();
    void consoleIPv6AloneOnRequest();

private:
    void Start(const QString &text, const QString &filter = QString());
    void Stop();
    QAction *IncludeIPv6() const;

    std::unique_ptr<TformMenuPrincipal> window_;
};

void TestIpv6Capture::initTestCase()
{
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    if (!HaveCaptureRights())
        QSKIP("live capture needs root or CAP_NET_RAW; run ./test.sh as root to include it");
    // The suite's settings are its own, whoever runs it.
    QStandardPaths::setTestModeEnabled(true);
}

void TestIpv6Capture::init()
{
    QSettings().remove(QLatin1String(TIncludeIPv6::SettingKey));
    SetMessageHook([](const QString &text) { QFAIL(qPrintable(text)); });
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestIpv6Capture::cleanup()
{
    window_.reset();
    SetMessageHook({});
    QSettings().remove(QLatin1String(TIncludeIPv6::SettingKey));
}

void TestIpv6Capture::Start(const QString &text, const QString &filter)
{
    auto *chooser = window_->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    chooser->setEditText(text);
    window_->findChild<QLineEdit *>(QStringLiteral("CaptureFilterEdit"))->setText(filter);
    QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY2(window_->Capturing(), qPrintable(window_->StatusText()));
}

void TestIpv6Capture::Stop()
{
    QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    QVERIFY(!window_->Capturing());
}

QAction *TestIpv6Capture::IncludeIPv6() const
{
    return window_->findChild<QAction *>(QStringLiteral("ActionIncludeIPv6"));
}

// "::1" captures on lo, IPv6 included: each kind of datagram is a row in the list's columns,
// addresses as RFC 5952 writes them, "Tamaño" the 40 bytes of the header and the payload.
void TestIpv6Capture::loopbackUdpTcpAndIcmpv6()
{
    QVERIFY(!IncludeIPv6()->isChecked()); // the address alone turns IPv6 on
    Start(QStringLiteral("::1"));
    QVERIFY2(window_->StatusText().startsWith(QStringLiteral("Capturando en lo (::1) desde ")),
             qPrintable(window_->StatusText()));

    UdpEndpoint sender("::1");
    UdpEndpoint receiver("::1");
    QVERIFY(sender.IsOpen() && receiver.IsOpen());
    const QByteArray payload("an IPv6 datagram");
    QVERIFY(sender.SendTo("::1", receiver.Port(), payload));

    const int listener = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int client = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address = Loopback6();
    socklen_t length = sizeof address;
    QVERIFY(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(listen(listener, 1) == 0);
    QVERIFY(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    QVERIFY(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    sockaddr_in6 clientAddress{};
    length = sizeof clientAddress;
    QVERIFY(getsockname(client, reinterpret_cast<sockaddr *>(&clientAddress), &length) == 0);
    const QString serverPort = QString::number(ntohs(address.sin6_port));
    const QString clientPort = QString::number(ntohs(clientAddress.sin6_port));

    const std::uint16_t id = std::uint16_t(QRandomGenerator::global()->generate());
    QVERIFY(SendEcho6(Loopback6(), id, QByteArray(24, 'e')));

    TPacketListModel *rows = window_->PacketList();
    const QStringList udp{"::1",
                          "::1",
                          "UDP",
                          QString::number(40 + 8 + payload.size()),
                          QString::number(sender.Port()),
                          QString::number(receiver.Port())};
    const QStringList syn{"::1", "::1", "TCP", QString(), clientPort, serverPort};
    const QStringList synAck{"::1", "::1", "TCP", QString(), serverPort, clientPort};
    const QStringList echo{"::1", "::1", "ICMPv6", QString::number(40 + 8 + 24), "", ""};
    const auto echoRow = [&](const char *info) {
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (RowTexts(*rows, row).mid(1) == echo
                && rows->data(rows->index(row, TPacketListModel::InfoColumn))
                       .toString()
                       .startsWith(QString::fromUtf8(info)
                                   + QStringLiteral(" id 0x%1").arg(id, 4, 16, QLatin1Char('0'))))
                return row;
        }
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(FindRow(rows, udp) >= 0 && FindRow(rows, syn) >= 0
                                 && FindRow(rows, synAck) >= 0 && echoRow("solicitud de eco") >= 0
                                 && echoRow("respuesta de eco") >= 0,
                             RowTimeoutMs);
    const QByteArray copy = BytesOf(rows->Packet(FindRow(rows, udp)));
    QCOMPARE(std::uint8_t(copy.at(0)) >> 4, 6); // the copy starts at the IPv6 header
    // The owner of an IPv6 flow is found as an IPv4 one's: this suite sent it.
    const QString owner
        = QStringLiteral("tst_ipv6capture (%1)").arg(QCoreApplication::applicationPid());
    QTRY_COMPARE_WITH_TIMEOUT(
        rows->data(rows->index(FindRow(rows, udp), TPacketListModel::ProcessColumn)).toString(),
        owner, RowTimeoutMs);
    QVERIFY(copy.endsWith(payload));
    const QByteArray synCopy = BytesOf(rows->Packet(FindRow(rows, syn)));
    QCOMPARE(RowTexts(*rows, FindRow(rows, syn))[4], QString::number(synCopy.size()));
    QCOMPARE(std::uint8_t(synCopy[40 + 13]) & 0x12, 0x02);
    close(client);
    close(listener);
    Stop();
}

// A capture of IPv4 alone counts the IPv6 datagrams its filter takes and says how to see them;
// Ver › Incluir IPv6 brings them in from the next capture on, and is remembered.
void TestIpv6Capture::ipv6LeftOutUntilIncluded()
{
    UdpEndpoint sender("::1");
    UdpEndpoint receiver("::1");
    QVERIFY(sender.IsOpen() && receiver.IsOpen());
    const QString filter = QStringLiteral("udp port %1").arg(receiver.Port());
    const QStringList row{"::1",
                          "::1",
                          "UDP",
                          "52",
                          QString::number(sender.Port()),
                          QString::number(receiver.Port())};
    TPacketListModel *rows = window_->PacketList();

    Start(QStringLiteral("127.0.0.1"), filter);
    constexpr int Sent = 3;
    for (int i = 0; i < Sent; ++i)
        QVERIFY(sender.SendTo("::1", receiver.Port(), QByteArray("left")));
    QTRY_VERIFY2_WITH_TIMEOUT(window_->StatusText().endsWith(QStringLiteral(
                                  " · 3 datagramas IPv6 sin mostrar (Ver › Incluir IPv6)")),
                              qPrintable(window_->StatusText()), RowTimeoutMs);
    QCOMPARE(rows->TotalRows(), 0);

    IncludeIPv6()->trigger();
    QVERIFY(IncludeIPv6()->isChecked());
    QVERIFY2(window_->StatusText().endsWith(QStringLiteral(
                 " · 3 datagramas IPv6 sin mostrar (se mostrarán desde la próxima captura)")),
             qPrintable(window_->StatusText()));
    Stop();

    Start(QStringLiteral("127.0.0.1"), filter);
    QVERIFY(sender.SendTo("::1", receiver.Port(), QByteArray("seen")));
    QTRY_VERIFY_WITH_TIMEOUT(FindRow(rows, row) >= 0, RowTimeoutMs);
    QVERIFY2(!window_->StatusText().contains(QStringLiteral("sin mostrar")),
             qPrintable(window_->StatusText()));
    Stop();

    // The next window finds it on.
    window_ = std::make_unique<TformMenuPrincipal>();
    QVERIFY(IncludeIPv6()->isChecked());
    IncludeIPv6()->trigger();
    window_ = std::make_unique<TformMenuPrincipal>();
    QVERIFY(!IncludeIPv6()->isChecked());
}

// The far end of a veth pair, up, gets a link-local address: the chooser lists it with its zone
// and interface, and a capture chosen by it runs on that interface and shows its IPv6 traffic.
void TestIpv6Capture::linkLocalAddressWithItsZone()
{
    const TestNetwork network(TestNetwork::TFamilies::IPv4AndIPv6);
    if (!network.IsUp())
        QSKIP(qPrintable(QStringLiteral("no test network: ") + network.Error()));
    const QString link = network.LocalLink();
    const auto linkLocal = [&link]() -> QString {
        for (const LocalIPv6Address &address : LocalIPv6Addresses()) {
            if (address.Interface == link && address.ScopeId != 0)
                return IPv6Text(address);
        }
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!linkLocal().isEmpty(), 10000);
    const QString address = linkLocal();
    QVERIFY2(address.startsWith(QStringLiteral("fe80::")) && address.endsWith(u'%' + link),
             qPrintable(address));

    auto *chooser = window_->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QTRY_VERIFY_WITH_TIMEOUT(chooser->findText(address) >= 0, 5000); // the watcher's refresh
    const int item = chooser->findText(address);
    QVERIFY(item > chooser->findText(QStringLiteral("127.0.0.1")));
    QCOMPARE(TAddressItemDelegate::DisplayText(chooser->model()->index(item, 0)),
             QStringLiteral("%1 (%2)").arg(address, link));
    chooser->setCurrentIndex(item);
    QTest::mouseClick(window_->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY2(window_->Capturing(), qPrintable(window_->StatusText()));
    QVERIFY2(window_->StatusText().startsWith(
                 QStringLiteral("Capturando en %1 (%2) desde ").arg(link, address)),
             qPrintable(window_->StatusText()));

    // An echo to every node of the link, sent out of this end: its row names the link-local
    // source and the multicast destination.
    sockaddr_in6 allNodes{};
    allNodes.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "ff02::1", &allNodes.sin6_addr);
    allNodes.sin6_scope_id = if_nametoindex(link.toLatin1().constData());
    const std::uint16_t id = std::uint16_t(QRandomGenerator::global()->generate());
    TPacketListModel *rows = window_->PacketList();
    const QStringList echo{address.section(u'%', 0, 0), "ff02::1", "ICMPv6", "56", "", ""};
    // Until duplicate address detection is done (a second or two), the address cannot be a
    // source: sends fail until then.
    int sent = 0;
    for (int i = 0; i < 40 && FindRow(rows, echo) < 0; ++i) {
        sent += SendEcho6(allNodes, id, QByteArray(8, 'l')) ? 1 : 0;
        QTest::qWait(250);
    }
    QVERIFY2(sent > 0, "the echo could not be sent on the link");
    QVERIFY2(FindRow(rows, echo) >= 0, "no row of the echo sent on the link");
    Stop();
}

// --interface ::1 lists IPv6 lines in the same seven columns.
void TestIpv6Capture::consoleOnTheIPv6Loopback()
{
    UdpEndpoint sender("::1");
    UdpEndpoint receiver("::1");
    QVERIFY(sender.IsOpen() && receiver.IsOpen());
    const auto send = [&](const std::function<bool()> &running) {
        for (int i = 0; i < 100 && running(); ++i) {
            sender.SendTo("::1", receiver.Port(), QByteArray("console six"));
            QTest::qWait(50);
        }
    };
    const TProgramRun run = RunProgram({"--list", "--interface", "::1", "--count", "3", "--filter",
                                        QStringLiteral("udp port %1").arg(receiver.Port())},
                                       send);
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    const QByteArray ours = "\t::1\t::1\tUDP\t59\t" + QByteArray::number(sender.Port()) + '\t'
                            + QByteArray::number(receiver.Port());
    for (const QByteArray &line : lines)
        QVERIFY2(line.endsWith(ours), line.constData());
    QVERIFY2(run.Err.startsWith("vantrel-quilvane: capturando en lo (::1)\n"
                                "3 datagramas recibidos, "),
             run.Err.constData());
}

// On an IPv4 address, IPv6 is listed with --ipv6 only; without it, the summary says how many
// IPv6 datagrams were left out and how to list them.
void TestIpv6Capture::consoleIPv6AloneOnRequest()
{
    UdpEndpoint sender4("127.0.0.1");
    UdpEndpoint receiver4("127.0.0.1");
    UdpEndpoint sender6("::1");
    UdpEndpoint receiver6("::1");
    QVERIFY(sender4.IsOpen() && receiver4.IsOpen() && sender6.IsOpen() && receiver6.IsOpen());
    const QString filter
        = QStringLiteral("udp port %1 or udp port %2").arg(receiver4.Port()).arg(receiver6.Port());
    const auto send = [&](const std::function<bool()> &running) {
        for (int i = 0; i < 100 && running(); ++i) {
            sender6.SendTo("::1", receiver6.Port(), QByteArray("six"));
            sender4.SendTo("127.0.0.1", receiver4.Port(), QByteArray("four"));
            QTest::qWait(50);
        }
    };
    for (const bool ipv6 : {false, true}) {
        QStringList arguments{"--list", "--interface", "127.0.0.1", "--count",
                              "4",      "--filter",    filter};
        if (ipv6)
            arguments << QStringLiteral("--ipv6");
        const TProgramRun run = RunProgram(arguments, send);
        QVERIFY2(run.ExitCode == 0, run.Err.constData());
        const QList<QByteArray> lines = run.Out.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        const int sixes = int(std::count_if(lines.begin(), lines.end(), [](const QByteArray &line) {
            return line.contains("\t::1\t::1\tUDP\t");
        }));
        if (ipv6) {
            QVERIFY2(sixes >= 1, run.Out.constData());
        } else {
            QCOMPARE(sixes, 0);
            QVERIFY2(run.Err.contains(" IPv6 (--ipv6 los lista)"), run.Err.constData());
        }
    }
}

QTEST_MAIN(TestIpv6Capture)
#include "tst_ipv6capture.moc"
