// SPDX-License-Identifier: MIT
// Live capture through the main window, as a user starts it: loopback traffic, a network
// namespace of the test's own, failures to start, and Stop racing a queued read event.
// Needs root or CAP_NET_RAW; every send loop is bounded and goes to loopback or the
// test's own namespace.
#include "capture/capturesession.h"
#include "capturerights.h"
#include "helperprocesses.h"
#include "modaldialogs.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "testnetwork.h"
#include "udpendpoint.h"
#include "window/mainwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Works the real main window with simulated keys and clicks, then judges it by its list rows,
// status line, message boxes and the helper processes left running. Each test gets a fresh window,
// and most go through the same path: type an address and press Start, send datagrams, let the
// event loop run until the rows appear, press Stop. The path of the helper program is a setting
// shared by the whole process, so it must be in place before a capture starts. Two tests run this
// same program again with fewer rights; the parent then reads the verdict from the child's printed
// text and exit code.
constexpr int RowTimeoutMs = 5000;

// Records the window's socket messages as they are dispatched.
class MessageRecorder : public QObject
{
public:
    // One message as it was at dispatch. Capturing is read from the window at that moment, not
    // later, so a test can tell a message delivered during the capture from one delivered after
    // Stop.
    struct Seen
    {
        std::uintptr_t WParam;
        std::intptr_t LParam;
        bool Capturing;
    };
    // The window is borrowed, not owned. Tests keep the recorder as a local, so it goes before
    // cleanup destroys the window, and Qt drops a destroyed object from the filters of the one it
    // watched.
    explicit MessageRecorder(TformMenuPrincipal *window)
        : window_(window)
    {
        window->installEventFilter(this);
    }
    QList<Seen> Messages;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is compared before the cast, because static_cast checks nothing and other kinds
        // of event pass through here too.
        if (event->type() == TWindowMessage::EventType()) {
            const auto *message = static_cast<TWindowMessage *>(event);
            if (message->Msg == WM_SOCKET_EVENT)
                Messages.append({message->WParam, message->LParam, window_->Capturing()});
        }
        // Returning false hands the event on to the window. Returning true would swallow the read
        // events, and the window would never act on them.
        return false;
    }

private:
    TformMenuPrincipal *window_;
};

// Adds the bytes as big-endian 16-bit words in ones' complement and returns the inverted sum. The
// result is a host-order number, so the caller stores its high byte first. The checksum field must
// be zero during the call. The bytes 08 00 00 01 add up to 0x0801 and give 0xF7FE; empty input
// gives 0xFFFF.
std::uint16_t InternetChecksum(const QByteArray &bytes)
{
    // The carries gather in the upper half of 32 bits and are folded in at the end. The 40-byte
    // echo adds only 20 words, far from overflowing.
    std::uint32_t sum = 0;
    // The condition i + 1 < size stops before a last byte that has no partner, so an odd length is
    // never read past its end.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        sum += std::uint32_t(std::uint8_t(bytes[i]) << 8 | std::uint8_t(bytes[i + 1]));
    // A byte left over counts as the high half of a word whose low half is zero: a final 0x70 adds
    // 0x7000.
    if (bytes.size() % 2)
        sum += std::uint32_t(std::uint8_t(bytes.back()) << 8);
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, and that
    // becomes 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

} // namespace

// QtTest runs the private slots as tests, apart from initTestCase, init, cleanup and the _data
// function, which it calls around them. The helpers stand under plain private so that they are not
// run as tests. A failed QVERIFY inside a helper returns from the helper alone: the test is marked
// as failed but carries on with its next line.
class TestLiveCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loopbackUdp();
    void loopbackTcp();
    void loopbackIcmp();
    void largeDatagramIsCopiedWhole();
    void burstArrivesInFewInsertions();
    void namespaceTrafficBothWaysAndNoLoopback();
    void interfaceRemovedEndsCapture();
    void interfaceDownAndUpAgain();
    void startFailuresStayIdle_data();
    void startFailuresStayIdle();
    void startWithoutCaptureRights();
    void stopWithQueuedReadEventMakesNoRow();
    void startStopStartCapturesAgain();
    void startWithoutHelperStaysIdle();
    void helperEndedFromOutsideEndsCapture();
    void windowHoldsNoCapabilityWhileCapturing();
    void statusLineAndChooserWhileCapturing();
    void captureFilterShowsOnlyItsTraffic();
    void badCaptureFilterIsRefusedWithItsReason();
    void followKeepsTheNewestRowInView();
    void capturedRowsAreAskedAbout();

private:
    void Start(const QString &text);
    void VerifyIdle();
    QPushButton *Button(const char *name);

    // Held by pointer so that init and cleanup decide when the window is built and destroyed,
    // around each test.
    std::unique_ptr<TformMenuPrincipal> window;
    // The texts that reach the message hook, in order. Tests compare the whole list, so an extra
    // or repeated message fails them as a missing one does.
    QStringList messages;
};

// A skip raised here skips all the tests of the class, so none of them has to check the rights of
// this process again.
void TestLiveCapture::initTestCase()
{
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    if (!HaveCaptureRights())
        QSKIP("live capture needs root or CAP_NET_RAW; run ./test.sh as root to include it");
}

// Runs before each test and each data row. The list is emptied and the hook set before the window
// is built, so a message shown while it is being built is recorded too and nothing is left over
// from the test before.
void TestLiveCapture::init()
{
    messages.clear();
    SetMessageHook([this](const QString &text) { messages << text; });
    window = std::make_unique<TformMenuPrincipal>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

// The window goes first, while the hook still stands, so a message raised during its destruction
// reaches the list. Several tests return with their capture running and leave it to this
// destruction.
void TestLiveCapture::cleanup()
{
    window.reset();
    SetMessageHook({});
}

// Finds a button by its object name. The result is null when the window has no such child, and
// callers use it unchecked, so renaming a button in the window means changing the names here.
QPushButton *TestLiveCapture::Button(const char *name)
{
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Types the text into the chooser and presses "Iniciar escaneo".
void TestLiveCapture::Start(const QString &text)
{
    QLineEdit *edit = window->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->lineEdit();
    // What the chooser already holds is selected and deleted before typing, so the new text
    // replaces it. With an empty text no key is typed and the field stays empty, which is the case
    // the "empty text" row needs.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    // Nothing is verified here, because the tests of failed starts come this way too. Callers look
    // at the window straight after the click, so the outcome of a start has to be settled by the
    // time the click returns.
    QTest::mouseClick(Button("Button1"), Qt::LeftButton);
}

// Checks the state at once, without waiting: both buttons and the helper process must already be
// in order when it is called. Helpers are looked up by program path, so another capture running
// the same helper at the same time would fail this check.
void TestLiveCapture::VerifyIdle()
{
    QVERIFY(!window->Capturing());
    QVERIFY(Button("Button1")->isEnabled());
    QVERIFY(!Button("Button2")->isEnabled());
    // Idle means no capture helper left running either.
    QVERIFY(ProcessesRunning(QStringLiteral(VQ_HELPER_PROGRAM)).isEmpty());
}

void TestLiveCapture::loopbackUdp()
{
    // Made before Start so that the first read event is recorded as well.
    MessageRecorder recorder(window.get());
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    QVERIFY(!Button("Button1")->isEnabled());
    QVERIFY(Button("Button2")->isEnabled());

    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    QVERIFY(sender.IsOpen() && receiver.IsOpen());
    QVERIFY(sender.SendTo("127.0.0.1", receiver.Port(), QByteArray("thirteen byte")));
    // The texts of a row after its time column: source, destination, protocol, size and the two
    // ports. The size is that of the whole datagram: 20 bytes of IPv4 header, 8 of UDP header and
    // 13 of payload make 41.
    const QStringList expected{"127.0.0.1",
                               "127.0.0.1",
                               "UDP",
                               "41",
                               QString::number(sender.Port()),
                               QString::number(receiver.Port())};
    TPacketListModel *rows = window->PacketList();
    QTRY_VERIFY_WITH_TIMEOUT(FindRow(rows, expected) >= 0, RowTimeoutMs);
    const int row = FindRow(rows, expected);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d$"))
                .match(RowTexts(*rows, row)[0])
                .hasMatch());
    const QByteArray copy = BytesOf(rows->Packet(row));
    QCOMPARE(copy.size(), 41);
    // 0x45 is version 4 with a header length of 5 words of 4 bytes, so 20 bytes and no options.
    QCOMPARE(copy.at(0), char(0x45)); // the copy starts at the IPv4 header
    QVERIFY(copy.endsWith("thirteen byte"));

    // Readiness arrived as message 1024 for the capture's handle with the read event.
    QVERIFY(!recorder.Messages.isEmpty());
    for (const MessageRecorder::Seen &seen : recorder.Messages) {
        // Compared before Stop is pressed, while the window still holds the handle of this
        // capture. The low 16 bits of LParam carry the event, as in Winsock's socket messages, so
        // the mask leaves the upper half out of the comparison.
        QCOMPARE(seen.WParam, std::uintptr_t(window->CaptureSocket()));
        QCOMPARE(seen.LParam & 0xFFFF, std::intptr_t(FD_READ));
    }
    QTest::mouseClick(Button("Button2"), Qt::LeftButton);
    VerifyIdle();
    QVERIFY(messages.isEmpty());
}

void TestLiveCapture::loopbackTcp()
{
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0, so the kernel picks a free one at bind. The first getsockname writes it
    // back into the same structure, which connect then uses.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(listen(listener, 1) == 0);
    QVERIFY(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    // The leading :: is needed because inside a QObject a plain connect names QObject::connect. No
    // accept is called: the kernel completes the handshake for a listening socket by itself, and
    // the handshake is all that this test looks for.
    QVERIFY(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    sockaddr_in clientAddress{};
    // getsockname reads the length as the room available and overwrites it with the size used, so
    // it is set again before the second call.
    length = sizeof clientAddress;
    QVERIFY(getsockname(client, reinterpret_cast<sockaddr *>(&clientAddress), &length) == 0);
    const QString serverPort = QString::number(ntohs(address.sin_port));
    const QString clientPort = QString::number(ntohs(clientAddress.sin_port));

    TPacketListModel *rows = window->PacketList();
    // The size is left empty in both lists, since it depends on the TCP options that the kernel
    // sends; it is compared with the length of the copy further down.
    const QStringList syn{"127.0.0.1", "127.0.0.1", "TCP", QString(), clientPort, serverPort};
    const QStringList synAck{"127.0.0.1", "127.0.0.1", "TCP", QString(), serverPort, clientPort};
    QTRY_VERIFY_WITH_TIMEOUT(FindRow(rows, syn) >= 0 && FindRow(rows, synAck) >= 0, RowTimeoutMs);
    const int row = FindRow(rows, syn);
    const QByteArray copy = BytesOf(rows->Packet(row));
    QVERIFY(copy.size() >= 40);
    QCOMPARE(RowTexts(*rows, row)[4], QString::number(copy.size()));
    // Byte 33 is the flags byte of TCP: 20 bytes of IPv4 header plus offset 13. The mask 0x12
    // keeps SYN (0x02) and ACK (0x10), so a result of 0x02 means SYN without ACK.
    QCOMPARE(std::uint8_t(copy[33]) & 0x12, 0x02); // the first row of the pair is the SYN
    close(client);
    close(listener);
}

void TestLiveCapture::loopbackIcmp()
{
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    // On a raw ICMP socket the kernel adds the IPv4 header but leaves the ICMP checksum to the
    // sender, so the message is built here in full.
    const int icmp = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    QVERIFY(icmp >= 0);
    // A random identifier tells this echo from any other ping crossing the loopback interface
    // during the test.
    const std::uint16_t id = std::uint16_t(QRandomGenerator::global()->generate());
    QByteArray echo(8 + 32, 'p');
    echo[0] = char(ICMP_ECHO);
    echo[1] = 0;
    // The checksum covers its own field, so the field must be zero while the sum is made; the
    // result is written into it afterwards.
    echo[2] = echo[3] = 0;
    echo[4] = char(id >> 8);
    echo[5] = char(id & 0xFF);
    echo[6] = 0;
    echo[7] = 1;
    const std::uint16_t checksum = InternetChecksum(echo);
    echo[2] = char(checksum >> 8);
    echo[3] = char(checksum & 0xFF);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(sendto(icmp, echo.constData(), std::size_t(echo.size()), 0,
                    reinterpret_cast<sockaddr *>(&loopback), sizeof loopback),
             ssize_t(echo.size()));
    close(icmp);

    TPacketListModel *rows = window->PacketList();
    const auto findEcho = [&](std::uint8_t type) {
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QByteArray copy = BytesOf(rows->Packet(row));
            // The offsets count from the IPv4 header: byte 9 is the protocol, byte 20 the ICMP
            // type and bytes 24 and 25 the identifier, which are bytes 4 and 5 of the message
            // sent. The size is tested first so that these reads stay inside the copy.
            if (copy.size() >= 28 && copy[9] == char(IPPROTO_ICMP) && std::uint8_t(copy[20]) == type
                && copy.mid(24, 2) == echo.mid(4, 2))
                return row;
        }
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findEcho(ICMP_ECHO) >= 0 && findEcho(ICMP_ECHOREPLY) >= 0,
                             RowTimeoutMs);
    // The reply carries the same data back, so both rows show 60 bytes: 20 of IPv4 header, 8 of
    // ICMP header and 32 of data. ICMP has no ports, so the last two columns are empty.
    for (const std::uint8_t type : {std::uint8_t(ICMP_ECHO), std::uint8_t(ICMP_ECHOREPLY)})
        QCOMPARE(RowTexts(*rows, findEcho(type)).mid(1),
                 (QStringList{"127.0.0.1", "127.0.0.1", "ICMP", "60", "", ""}));
}

void TestLiveCapture::largeDatagramIsCopiedWhole()
{
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    // The 28 bytes of IPv4 and UDP headers are taken off so that the datagram comes to exactly
    // 20000 bytes, with 19972 of payload. The payload is random, so a part that was lost, repeated
    // or moved would show in the comparison.
    QByteArray payload(20000 - 28, '\0');
    for (char &byte : payload)
        byte = char(QRandomGenerator::global()->generate());
    QVERIFY(sender.SendTo("127.0.0.1", receiver.Port(), payload));
    TPacketListModel *rows = window->PacketList();
    const QStringList expected{"127.0.0.1",
                               "127.0.0.1",
                               "UDP",
                               "20000",
                               QString::number(sender.Port()),
                               QString::number(receiver.Port())};
    QTRY_VERIFY_WITH_TIMEOUT(FindRow(rows, expected) >= 0, RowTimeoutMs);
    const QByteArray copy = BytesOf(rows->Packet(FindRow(rows, expected)));
    QCOMPARE(copy.size(), 20000);
    QVERIFY(copy.mid(28) == payload);
}

void TestLiveCapture::burstArrivesInFewInsertions()
{
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    TPacketListModel *rows = window->PacketList();
    // Attached before the first datagram is sent, so the count takes in every insertion of the
    // burst.
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    // 300 datagrams while the event loop does not run: they wait in the capture together.
    constexpr int Burst = 300;
    // Each payload is its own number in four digits, such as "0042" for the 43rd datagram, so the
    // order of arrival can be read from the copies.
    for (int i = 0; i < Burst; ++i)
        QVERIFY(sender.SendTo("127.0.0.1", receiver.Port(),
                              QByteArray::number(i).rightJustified(4, '0')));
    // Counts the rows by source port, column 5, because a capture on loopback may also hold the
    // traffic of other programs. It is worked out anew at each try of the wait below.
    const auto ours = [&] {
        int count = 0;
        for (int row = 0; row < rows->rowCount(); ++row) {
            count += RowTexts(*rows, row)[5] == QString::number(sender.Port()) ? 1 : 0;
        }
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(ours(), Burst, RowTimeoutMs);
    // Rows arrive in order of capture, and far fewer insertions than rows reach the view.
    QVERIFY2(inserted.count() <= 10, qPrintable(QString::number(inserted.count())));
    int expected = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (RowTexts(*rows, row)[5] != QString::number(sender.Port()))
            continue;
        // The payload begins after 28 bytes of headers. The counter moves on with rows of this
        // sender alone, so a datagram lost, doubled or out of order makes the numbers disagree
        // from that row on.
        QCOMPARE(BytesOf(rows->Packet(row)).mid(28),
                 QByteArray::number(expected).rightJustified(4, '0'));
        ++expected;
    }
}

void TestLiveCapture::namespaceTrafficBothWaysAndNoLoopback()
{
    TestNetwork network;
    if (!network.IsUp())
        QSKIP(qPrintable(QStringLiteral("cannot make a network namespace: ") + network.Error()));
    const QByteArray local = network.LocalAddress();
    const QByteArray far = network.FarAddress();

    Start(QString::fromLatin1(local));
    QVERIFY2(window->Capturing(), "the capture on the veth end did not start");
    UdpEndpoint near(local.constData());
    UdpEndpoint away(far.constData(), network.Namespace());
    // This pair sends over loopback in each round while the veth end is captured. Without that
    // traffic, finding no loopback rows at the end would prove nothing.
    UdpEndpoint loopSender("127.0.0.1");
    UdpEndpoint loopReceiver("127.0.0.1");
    QVERIFY(near.IsOpen() && away.IsOpen() && loopSender.IsOpen() && loopReceiver.IsOpen());

    TPacketListModel *rows = window->PacketList();
    // Both payloads, "outgoing" and "incoming", have 8 bytes, so both sizes are 28 + 8 = 36.
    const QStringList outgoing{
        QString::fromLatin1(local),   QString::fromLatin1(far),    "UDP", "36",
        QString::number(near.Port()), QString::number(away.Port())};
    const QStringList incoming{
        QString::fromLatin1(far),     QString::fromLatin1(local),  "UDP", "36",
        QString::number(away.Port()), QString::number(near.Port())};
    // The first datagram may wait for address resolution; a few tries, 100 ms apart.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QVERIFY(near.SendTo(far.constData(), away.Port(), QByteArray("outgoing")));
        QVERIFY(away.SendTo(local.constData(), near.Port(), QByteArray("incoming")));
        QVERIFY(loopSender.SendTo("127.0.0.1", loopReceiver.Port(), QByteArray("loopback")));
        // Waiting this way runs the event loop, which the window needs to turn read events into
        // rows. The tries end after about two seconds at most.
        QTest::qWait(100);
        if (FindRow(rows, outgoing) >= 0 && FindRow(rows, incoming) >= 0)
            break;
    }
    // The loop ends in the same way on success and when its tries run out, so both rows are looked
    // for again here.
    QVERIFY2(FindRow(rows, outgoing) >= 0, "no row for the datagram sent into the namespace");
    QVERIFY2(FindRow(rows, incoming) >= 0, "no row for the datagram from the namespace");
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QStringList texts = RowTexts(*rows, row);
        QVERIFY2(!texts[1].startsWith(u"127.") && !texts[2].startsWith(u"127."),
                 qPrintable(texts.join(u' ')));
    }
    // Stopped while the network still exists. The network is a local that goes when the test
    // returns, before cleanup, and losing the interface ends a capture in a different way.
    QTest::mouseClick(Button("Button2"), Qt::LeftButton);
    VerifyIdle();
}

void TestLiveCapture::interfaceRemovedEndsCapture()
{
    TestNetwork network;
    if (!network.IsUp())
        QSKIP(qPrintable(QStringLiteral("cannot make a network namespace: ") + network.Error()));
    Start(QString::fromLatin1(network.LocalAddress()));
    QVERIFY(window->Capturing());
    QVERIFY(network.RemoveLink());
    // The capture ends by itself into Idle and says why, instead of waiting on a dead socket.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Capturing(), RowTimeoutMs);
    VerifyIdle();
    // The whole list is compared, so the reason has to be given exactly once.
    QCOMPARE(messages, QStringList{QStringLiteral(
                           "La captura se ha detenido: la interfaz ya no está disponible.")});
}

void TestLiveCapture::interfaceDownAndUpAgain()
{
    TestNetwork network;
    if (!network.IsUp())
        QSKIP(qPrintable(QStringLiteral("cannot make a network namespace: ") + network.Error()));
    const QByteArray local = network.LocalAddress();
    const QByteArray far = network.FarAddress();
    MessageRecorder recorder(window.get());
    Start(QString::fromLatin1(local));
    QVERIFY(window->Capturing());
    QVERIFY(network.SetLinkUp(false));
    // Lets the events caused by the change itself pass before the messages are counted.
    QTest::qWait(200);
    // While the interface is down the capture stays, and stays quiet: no stream of read
    // events for a socket with nothing to read.
    const qsizetype before = recorder.Messages.size();
    // The count is taken over half a second. Up to two events are allowed; a descriptor that kept
    // reporting itself ready would bring far more.
    QTest::qWait(500);
    QVERIFY2(recorder.Messages.size() - before <= 2,
             qPrintable(QStringLiteral("%1 read events while the interface was down")
                            .arg(recorder.Messages.size() - before)));
    QVERIFY(window->Capturing());

    QVERIFY(network.SetLinkUp(true));
    UdpEndpoint near(local.constData());
    UdpEndpoint away(far.constData(), network.Namespace());
    QVERIFY(near.IsOpen() && away.IsOpen());
    const QStringList incoming{
        QString::fromLatin1(far),     QString::fromLatin1(local),  "UDP", "32",
        QString::number(away.Port()), QString::number(near.Port())};
    // The capture started before the interface went down is still the one in use: Start is not
    // pressed again. A datagram is sent each 100 ms, up to 30 times, and "back" gives a size of 28
    // + 4 = 32.
    for (int attempt = 0; attempt < 30 && FindRow(window->PacketList(), incoming) < 0; ++attempt) {
        QVERIFY(away.SendTo(local.constData(), near.Port(), QByteArray("back")));
        QTest::qWait(100);
    }
    QVERIFY2(FindRow(window->PacketList(), incoming) >= 0, "no rows after the interface came back");
    QVERIFY(messages.isEmpty());
}

void TestLiveCapture::startFailuresStayIdle_data()
{
    QTest::addColumn<QString>("text");
    // An empty list means that no message box may appear. Of these rows only the empty text
    // expects one.
    QTest::addColumn<QStringList>("expectedMessages");
    QTest::newRow("empty text") << QString()
                                << QStringList{QStringLiteral("Debe introducir una dirección IP.")};
    // A label longer than 63 characters cannot be put into a name query, so the resolver
    // answers "no such host" without asking any server.
    QTest::newRow("name that resolves to nothing")
        << QString(70, u'x') + QStringLiteral(".invalid") << QStringList();
    // The address comes from a block reserved for documentation, so no machine should have it on
    // an interface.
    QTest::newRow("address the machine does not own")
        << QStringLiteral("203.0.113.9") << QStringList();
    QTest::newRow("not an address") << QStringLiteral("300.1.2.3") << QStringList();
}

void TestLiveCapture::startFailuresStayIdle()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expectedMessages);
    Start(text);
    VerifyIdle();
    QCOMPARE(messages, expectedMessages);
    // A failed start leaves no handle behind; -1 stands for none.
    QCOMPARE(window->CaptureSocket(), -1);
}

void TestLiveCapture::startWithoutCaptureRights()
{
    const QString capsh = QStandardPaths::findExecutable(QStringLiteral("capsh"));
    if (capsh.isEmpty())
        QSKIP("capsh (Debian package libcap2-bin) is needed to drop the capture rights");
    // The child is this program without CAP_NET_RAW and CAP_NET_ADMIN in its bounding set, so
    // not even root gets them back; it presses Start and reports what it saw.
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // After "--", capsh passes the remaining arguments to a shell. The program's path arrives as
    // $0, in quotes, so a path with spaces stays one word. With exec the program takes the shell's
    // place, and its exit code is the one read below.
    child.start(capsh, {"--drop=cap_net_raw,cap_net_admin", "--", "-c",
                        "exec \"$0\" --no-rights-child", QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("NO-RIGHTS-CHILD: idle"), output.constData());
    // No message box, but the status line says why and what to do.
    QVERIFY2(output.contains("status: No se pudo iniciar la captura: sin permiso para capturar en "
                             "lo. Ejecute ./run.sh una vez como root, o: sudo setcap "
                             "cap_net_raw=ep "),
             output.constData());
}

void TestLiveCapture::stopWithQueuedReadEventMakesNoRow()
{
    MessageRecorder recorder(window.get());
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    // Kept before Stop, so that the descriptor can be tested after the window has let go of it.
    const int handle = window->CaptureSocket();
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    QVERIFY(sender.SendTo("127.0.0.1", receiver.Port(), QByteArray("late")));
    // Without letting the event loop run: wait until the capture has taken the datagram in,
    // which posts its read event, and press Stop before that event is dispatched.
    QElapsedTimer waited;
    waited.start();
    // Sleeps instead of calling qWait, because qWait would run the event loop and dispatch the
    // very event that has to stay queued. After two seconds the loop gives up and the check below
    // fails.
    while (window->StagedDatagrams() == 0 && waited.elapsed() < 2000)
        QThread::msleep(5);
    QVERIFY(window->StagedDatagrams() > 0);
    QTest::mouseClick(Button("Button2"), Qt::LeftButton);
    VerifyIdle();
    // F_GETFD fails with EBADF on a descriptor that is not open. Clearing errno first keeps an
    // older error from being taken for this one.
    errno = 0;
    QVERIFY2(fcntl(handle, F_GETFD) == -1 && errno == EBADF, "Stop left the capture open");

    // The queued event must still arrive, now after Stop; without it the test would not have
    // reached the case it is about. The wait after it gives further events, and a row made by
    // mistake, time to show.
    QTRY_VERIFY(!recorder.Messages.isEmpty());
    QTest::qWait(100);
    for (const MessageRecorder::Seen &seen : recorder.Messages)
        QVERIFY2(!seen.Capturing, "a read event was dispatched before Stop");
    const QStringList late{"127.0.0.1",
                           "127.0.0.1",
                           "UDP",
                           "32",
                           QString::number(sender.Port()),
                           QString::number(receiver.Port())};
    QCOMPARE(FindRow(window->PacketList(), late), -1);
}

void TestLiveCapture::startStopStartCapturesAgain()
{
    TPacketListModel *rows = window->PacketList();
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    for (int round = 0; round < 2; ++round) {
        Start(QStringLiteral("127.0.0.1"));
        QVERIFY(window->Capturing());
        const QByteArray payload = QByteArray("round ") + QByteArray::number(round);
        QVERIFY(sender.SendTo("127.0.0.1", receiver.Port(), payload));
        // "round 0" and "round 1" have 7 bytes each, so the size is 28 + 7 = 35, the value looked
        // for after the loop.
        const QStringList expected{"127.0.0.1",
                                   "127.0.0.1",
                                   "UDP",
                                   QString::number(28 + payload.size()),
                                   QString::number(sender.Port()),
                                   QString::number(receiver.Port())};
        QTRY_VERIFY_WITH_TIMEOUT(FindRow(rows, expected) >= 0, RowTimeoutMs);
        QTest::mouseClick(Button("Button2"), Qt::LeftButton);
        VerifyIdle();
    }
    // Rows stay across Stop and Start.
    QVERIFY(FindRow(rows, {"127.0.0.1", "127.0.0.1", "UDP", "35"}) >= 0);
}

// A helper that cannot be found or started: Start stays Idle, as without the right.
void TestLiveCapture::startWithoutHelperStaysIdle()
{
    TCaptureSession::SetHelperProgram(QStringLiteral("/nonexistent/vantrel-quilvane-capture"));
    Start(QStringLiteral("127.0.0.1"));
    // The path is shared by the whole process, so it is put back before the first check: a check
    // that failed earlier would return and leave the following tests without a helper.
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    VerifyIdle();
    QVERIFY(messages.isEmpty());
    QCOMPARE(window->CaptureSocket(), -1);
}

// The helper killed from outside: the capture ends in Idle and says so.
void TestLiveCapture::helperEndedFromOutsideEndsCapture()
{
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    const QList<qint64> helpers = ProcessesRunning(QStringLiteral(VQ_HELPER_PROGRAM));
    // Exactly one helper must be running before its process number is used, so that the signal
    // cannot go to the helper of another capture.
    QCOMPARE(helpers.size(), 1);
    // SIGKILL cannot be caught, so the helper ends without a chance to report anything; the window
    // has to notice the end by itself.
    QCOMPARE(::kill(pid_t(helpers.first()), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Capturing(), RowTimeoutMs);
    VerifyIdle();
    QCOMPARE(messages, QStringList{QStringLiteral(
                           "La captura se ha detenido: el programa de captura ha terminado.")});
}

// As a user runs it after ./run.sh: the window as an ordinary user with no capability, the
// helper file alone granted CAP_NET_RAW. The window captures, and holds no capability while
// it does.
void TestLiveCapture::windowHoldsNoCapabilityWhileCapturing()
{
    // The folders are named because setcap usually sits in an sbin folder, which is often missing
    // from a user's PATH. When folders are given, findExecutable searches those and not PATH.
    const QString setcap = QStandardPaths::findExecutable(QStringLiteral("setcap"),
                                                          {"/usr/sbin", "/sbin", "/usr/bin"});
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setcap.isEmpty() || setpriv.isEmpty())
        QSKIP("setcap (libcap2-bin) and setpriv (util-linux) are needed to run as a user");
    if (getuid() != 0)
        QSKIP("granting the helper its right and changing to another user needs root");
    // Everything the child needs, in a folder the user "nobody" may reach, read and write
    // (the suite's own temporary folder may sit below folders closed to other users).
    QTemporaryDir dir(QStringLiteral("/tmp/vq-nocapability-XXXXXX"));
    QVERIFY(dir.isValid());
    struct statvfs mount
    {
    };
    QVERIFY(statvfs(dir.path().toLocal8Bit().constData(), &mount) == 0);
    // On a nosuid mount the kernel ignores capabilities granted to a file, and on a noexec mount
    // it starts no program, so on either the test could not show what it is for.
    if ((mount.f_flag & (ST_NOSUID | ST_NOEXEC)) != 0)
        QSKIP("/tmp is mounted nosuid or noexec: a program there cannot be granted a right");
    const QString helper = dir.filePath(QStringLiteral("vantrel-quilvane-capture"));
    const QString program = dir.filePath(QStringLiteral("tst_livecapture"));
    // The right is granted to a copy, so the helper that was built stays without it. The grant
    // comes after the copying, because a capability belongs to the file itself and QFile::copy
    // does not carry it over.
    QVERIFY(QFile::copy(QStringLiteral(VQ_HELPER_PROGRAM), helper));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    // QTemporaryDir makes its folder for the owner alone, so it is opened here for the other user,
    // who has to enter it and write in it.
    QVERIFY(::chmod(dir.path().toLocal8Bit().constData(), 0777) == 0);
    QProcess grant;
    grant.start(setcap, {QStringLiteral("cap_net_raw=ep"), helper});
    QVERIFY(grant.waitForFinished() && grant.exitCode() == 0);

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit root's folders, where "nobody" may not write.
    environment.insert(QStringLiteral("TMPDIR"), dir.path());
    environment.insert(QStringLiteral("HOME"), dir.path());
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(dir.path());
    // Going from root to an ordinary user clears the process's permitted and effective
    // capabilities, so the only right left is the one on the helper file. What follows "--" is the
    // child's own command line, which main reads.
    child.start(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", program,
                          "--no-capability-child", helper});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    // The text has to match what RunNoCapabilityChild prints, to the letter.
    QVERIFY2(output.contains("NO-CAPABILITY-CHILD: captured, CapEff 0, CapPrm 0"),
             output.constData());
    QVERIFY(ProcessesRunning(helper).isEmpty());
}

// While a capture runs, the status line says where and since when, and counts the rows and
// the kernel's drops; the chooser and the capture filter name the capture under way, so they
// cannot be changed until it stops.
void TestLiveCapture::statusLineAndChooserWhileCapturing()
{
    auto *chooser = window->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("CaptureFilterEdit"));
    QVERIFY(filter);
    QCOMPARE(window->StatusText(), QStringLiteral("Detenido · 0 filas"));
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    QVERIFY(!chooser->isEnabled());
    QVERIFY(!filter->isEnabled());
    QVERIFY2(window->StatusText().startsWith(QStringLiteral("Capturando en lo (127.0.0.1) desde ")),
             qPrintable(window->StatusText()));
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    for (int i = 0; i < 3; ++i)
        QVERIFY(sender.SendTo("127.0.0.1", receiver.Port(), QByteArray("counted")));
    QTRY_VERIFY(window->PacketList()->rowCount() >= 3);
    // Built again at each try, since other loopback traffic may add rows while the status line
    // catches up. Both sides are then compared as they stand at that moment.
    const auto expectedTail = [this] {
        return CaptureCountsText(quint64(window->PacketList()->rowCount()), window->KernelDrops());
    };
    QTRY_VERIFY_WITH_TIMEOUT(window->StatusText().endsWith(expectedTail()), 1500);
    QTest::mouseClick(Button("Button2"), Qt::LeftButton);
    VerifyIdle();
    QVERIFY(chooser->isEnabled());
    QVERIFY(filter->isEnabled());
    QVERIFY2(window->StatusText().startsWith(QStringLiteral("Detenido · ")),
             qPrintable(window->StatusText()));
}

// "udp port P" beside the chooser: only that traffic becomes rows.
void TestLiveCapture::captureFilterShowsOnlyItsTraffic()
{
    // The sockets are opened before the capture starts, because the filter has to name the port
    // that the kernel gave to one of them.
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint wanted("127.0.0.1");
    UdpEndpoint other("127.0.0.1");
    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("CaptureFilterEdit"));
    QTest::keyClicks(filter, QStringLiteral("udp port %1").arg(wanted.Port()));
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    for (int i = 0; i < 5; ++i) {
        // The unwanted datagram goes out before the wanted one in each round, so when the fifth
        // wanted row is there, the unwanted ones had their turn.
        QVERIFY(sender.SendTo("127.0.0.1", other.Port(), QByteArray("not this one")));
        QVERIFY(sender.SendTo("127.0.0.1", wanted.Port(), QByteArray("this one")));
    }
    TPacketListModel *rows = window->PacketList();
    QTRY_COMPARE(rows->rowCount(), 5);
    // Reaching five rows is not enough: the count must still be five after a pause, in which a
    // late unwanted row would show.
    QTest::qWait(200);
    QCOMPARE(rows->rowCount(), 5);
    for (int row = 0; row < rows->rowCount(); ++row)
        QCOMPARE(RowTexts(*rows, row)[6], QString::number(wanted.Port()));
}

// A filter libpcap cannot read is marked as it is typed and refused at Start with libpcap's
// reason; mended, Start works.
void TestLiveCapture::badCaptureFilterIsRefusedWithItsReason()
{
    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("CaptureFilterEdit"));
    // "udp port" without a number is an unfinished expression. The keys typed further down go on
    // at the end of it and make it "udp port 53".
    QTest::keyClicks(filter, QStringLiteral("udp port"));
    QVERIFY2(filter->toolTip().contains(QStringLiteral("syntax error")),
             qPrintable(filter->toolTip()));
    Start(QStringLiteral("127.0.0.1"));
    VerifyIdle();
    QVERIFY(messages.isEmpty());
    QVERIFY2(window->StatusText().startsWith(
                 QStringLiteral("No se pudo iniciar la captura: el filtro de captura no es "
                                "válido (")),
             qPrintable(window->StatusText()));
    QVERIFY(window->StatusText().contains(QStringLiteral("syntax error")));
    QTest::keyClicks(filter, QStringLiteral(" 53"));
    QVERIFY(!filter->toolTip().contains(QStringLiteral("syntax error")));
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
}

// "Seguir": the newest row stays in view while rows arrive; a row chosen by the user holds
// the list where it is, and scrolling back to the end follows again.
void TestLiveCapture::followKeepsTheNewestRowInView()
{
    auto *follow = window->findChild<QCheckBox *>(QStringLiteral("FollowCheck"));
    QVERIFY(follow);
    QVERIFY(!follow->isChecked()); // the list stays where it is unless asked
    follow->setChecked(true);
    auto *list = window->findChild<QAbstractItemView *>(QStringLiteral("ListView1"));
    TPacketListModel *rows = window->PacketList();
    Start(QStringLiteral("127.0.0.1"));
    QVERIFY(window->Capturing());
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    const auto burst = [&](int count) {
        const int before = rows->rowCount();
        for (int i = 0; i < count; ++i)
            sender.SendTo("127.0.0.1", receiver.Port(), QByteArray::number(i));
        // Other traffic may add rows too, so at least that many new ones are awaited. The short
        // wait that follows gives the view time to scroll to them.
        QTRY_VERIFY(rows->rowCount() >= before + count);
        QTest::qWait(50);
    };
    const auto lastRowInView = [&] {
        const QRect last = list->visualRect(rows->index(rows->rowCount() - 1, 0));
        // A row that is partly visible counts as in view. The rectangle of a row scrolled away
        // lies outside the viewport, so the two do not meet.
        return list->viewport()->rect().intersects(last);
    };
    burst(500);
    QVERIFY(lastRowInView());
    burst(500);
    QVERIFY(lastRowInView());

    // A click on a row in view pauses following: the clicked row stays where it is.
    const QModelIndex clicked = list->indexAt(list->viewport()->rect().center());
    // An invalid index here would mean that the middle of the list shows no row, and the click
    // would choose nothing.
    QVERIFY(clicked.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(clicked).center());
    burst(500);
    QVERIFY(!lastRowInView());
    // It is not enough that the end is out of view: the chosen row must not have moved out of it
    // either.
    QVERIFY(list->viewport()->rect().contains(list->visualRect(clicked).center()));

    // Dragged back to the end: following again.
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    burst(500);
    QVERIFY(lastRowInView());
}

// Captured rows that were not saved are asked about before "Abrir…" and before the window
// closes; a capture started over them adds to them, asking nothing, as the classic list keeps
// its rows across Stop and Start.
void TestLiveCapture::capturedRowsAreAskedAbout()
{
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint wanted("127.0.0.1");
    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("CaptureFilterEdit"));
    QTest::keyClicks(filter, QStringLiteral("udp port %1").arg(wanted.Port()));
    // Starts a capture and sends the datagrams but does not wait for their rows; each use waits
    // afterwards. With the filter on a port of this test, the row counts can be compared exactly.
    const auto capture = [&](int datagrams) {
        Start(QStringLiteral("127.0.0.1"));
        QVERIFY(window->Capturing());
        for (int i = 0; i < datagrams; ++i)
            QVERIFY(sender.SendTo("127.0.0.1", wanted.Port(), QByteArray("keep me")));
    };
    TPacketListModel *rows = window->PacketList();
    capture(3);
    QTRY_COMPARE_WITH_TIMEOUT(rows->TotalRows(), 3, RowTimeoutMs);
    QTest::mouseClick(Button("Button2"), Qt::LeftButton);
    QVERIFY(window->HasUnsavedRows());

    QString question;
    {
        // Set up before the click, because a modal dialog holds the click until it is closed. The
        // text is taken from a message box alone, so another kind of dialog leaves the question
        // empty and fails the comparison below.
        const TModalAnswer answering([&question](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                question = box->text();
            ClickButton("CancelButton")(dialog);
        });
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("OpenButton")),
                          Qt::LeftButton);
        QCOMPARE(answering.Answered(), 1);
        QCOMPARE(answering.Unexpected(), 0);
    }
    QCOMPARE(question, QStringLiteral("La lista tiene 3 filas capturadas sin guardar."));
    // Cancelling must leave the rows as they were.
    QCOMPARE(rows->TotalRows(), 3);
    {
        // With no answers prepared, a dialog of any kind would be counted as unexpected. The two
        // new rows join the three kept ones and make five.
        const TModalAnswer answering(std::vector<TModalAnswer::TAnswer>{});
        capture(2);
        QTRY_COMPARE_WITH_TIMEOUT(rows->TotalRows(), 5, RowTimeoutMs);
        QCOMPARE(answering.Unexpected(), 0);
    }
    QTest::mouseClick(Button("Button2"), Qt::LeftButton);
    {
        const TModalAnswer answering(ClickButton("DiscardButton"));
        // close returns true only when the window accepts it, so this shows that discarding the
        // rows lets the window go.
        QVERIFY(window->close());
        QCOMPARE(answering.Answered(), 1);
    }
    QVERIFY(!window->isVisible());
}

namespace {

// The child of startWithoutCaptureRights: prints its verdict and returns the exit code.
int RunNoRightsChild()
{
    // If the rights had not been dropped, the start would succeed and say nothing about the case
    // under test, so the child fails with a text that explains it.
    if (HaveCaptureRights()) {
        std::puts("NO-RIGHTS-CHILD: still has capture rights");
        return 1;
    }
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    QStringList shown;
    // QtTest does not run in the child, so init has set no hook; the child sets its own to count
    // the messages.
    SetMessageHook([&](const QString &text) { shown << text; });
    TformMenuPrincipal window;
    window.show();
    auto *edit = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->lineEdit();
    edit->setText(QStringLiteral("127.0.0.1"));
    auto *start = window.findChild<QPushButton *>(QStringLiteral("Button1"));
    auto *stop = window.findChild<QPushButton *>(QStringLiteral("Button2"));
    QTest::mouseClick(start, Qt::LeftButton);
    const bool idle = !window.Capturing() && start->isEnabled() && !stop->isEnabled();
    std::printf("NO-RIGHTS-CHILD: %s, %lld messages\n", idle ? "idle" : "capturing",
                static_cast<long long>(shown.size()));
    std::printf("status: %s\n", window.StatusText().toUtf8().constData());
    // The hook refers to the local list, which ends with this function, so it is taken away before
    // returning.
    SetMessageHook({});
    return idle && shown.isEmpty() ? 0 : 1;
}

// The child of windowHoldsNoCapabilityWhileCapturing: captures a datagram of its own through
// the given helper and reports its own capabilities meanwhile.
int RunNoCapabilityChild(const QString &helper)
{
    TCaptureSession::SetHelperProgram(helper);
    TformMenuPrincipal window;
    window.show();
    window.findChild<QComboBox *>(QStringLiteral("ComboBox1"))
        ->lineEdit()
        ->setText(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    if (!window.Capturing()) {
        std::puts("NO-CAPABILITY-CHILD: the capture did not start");
        return 1;
    }
    UdpEndpoint sender("127.0.0.1");
    UdpEndpoint receiver("127.0.0.1");
    sender.SendTo("127.0.0.1", receiver.Port(), QByteArray("unprivileged"));
    // "unprivileged" has 12 bytes, so the size is 28 + 12 = 40.
    const QStringList ours{"127.0.0.1",
                           "127.0.0.1",
                           "UDP",
                           "40",
                           QString::number(sender.Port()),
                           QString::number(receiver.Port())};
    QElapsedTimer waited;
    waited.start();
    // The QTRY macros belong to a running test and there is none here, so the wait is written out:
    // qWait runs the event loop for 20 ms at a time until the row is there or the time is up.
    while (FindRow(window.PacketList(), ours) < 0 && waited.elapsed() < RowTimeoutMs)
        QTest::qWait(20);
    const bool captured = FindRow(window.PacketList(), ours) >= 0;
    // A mask that could not be read is printed as "?", so that it can never pass for a mask of
    // zero.
    const auto shown = [](std::optional<quint64> mask) {
        return mask ? QByteArray::number(*mask) : QByteArray("?");
    };
    // Read before the window is destroyed and without pressing Stop, so the masks are those of the
    // process that holds the window during the capture, not those of the helper.
    const QByteArray effective = shown(StatusMask(getpid(), "CapEff"));
    const QByteArray permitted = shown(StatusMask(getpid(), "CapPrm"));
    std::printf("NO-CAPABILITY-CHILD: %s, CapEff %s, CapPrm %s\n",
                captured ? "captured" : "nothing captured", effective.constData(),
                permitted.constData());
    return captured && effective == "0" && permitted == "0" ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object comes before the choice of mode, because both children show a window
    // too.
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--no-rights-child") == 0)
        return RunNoRightsChild();
    // The child needs the helper's path as a second argument; without one, the arguments go on to
    // QtTest like any others.
    if (argc > 2 && std::strcmp(argv[1], "--no-capability-child") == 0)
        return RunNoCapabilityChild(QString::fromLocal8Bit(argv[2]));
    TestLiveCapture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_livecapture.moc"
