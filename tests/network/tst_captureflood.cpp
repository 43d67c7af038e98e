// SPDX-License-Identifier: MIT
// Capture under a flood: datagrams of every IPv4 total length from 20 to 65,535 bytes, sent
// over loopback and through a veth pair into a network namespace of the test's own, while
// "Iniciar escaneo", "Detener" and "Limpiar lista" are pressed and rows are clicked. Each of
// the flood's rows must be the exact copy of a datagram sent during its capture session, and
// per session the rows plus the kernel's drops must account for every datagram sent. The
// interface going away in the middle of a flood must end the capture cleanly. With a keep
// limit, the rows kept are the newest, whole, and so is the file they are saved to; a disk
// that fills under the spill file stops the capture with the reason and keeps the rows so far.
// Needs root (raw sockets and capture rights); every send is bounded in count and time and
// goes to loopback or the test's own namespace.
#include "capture/capturesession.h"
#include "capturerights.h"
#include "floodledger.h"
#include "floodpattern.h"
#include "floodsender.h"
#include "floodsinks.h"
#include "helperprocesses.h"
#include "hexeditorprobe.h"
#include "hexviewtesting.h"
#include "packetrows.h"
#include "packets/packetlistmodel.h"
#include "platform/messagebox.h"
#include "rawcapturefile.h"
#include "testnetwork.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Per transport: the whole flood goes out within this time, or the test fails.
constexpr std::chrono::seconds FloodLimit{240};
// The longest wait for datagrams already sent to become rows or drops.
constexpr int SettleMs = 20000;
constexpr int ClickEveryMs = 50;
const QString InterfaceGone
    = QStringLiteral("La captura se ha detenido: la interfaz ya no está disponible.");

std::uint32_t Inet(const QByteArray &dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted.constData(), &address);
    return address.s_addr;
}

// An address in a loopback subnet that no other traffic uses, chosen by the process id; the
// flood goes from host 1 to host 2.
QByteArray LoopbackAddress(int host)
{
    const int subnet = 1 + int(QCoreApplication::applicationPid() % 250);
    return QByteArrayLiteral("127.86.") + QByteArray::number(subnet) + '.'
           + QByteArray::number(host);
}

// Datagrams the kernel's input queues dropped before any capture saw them, all CPUs together;
// they explain a shortfall on loopback, where the capture sees arrivals only.
quint64 BacklogDrops()
{
    QFile file(QStringLiteral("/proc/net/softnet_stat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    quint64 drops = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1)
            drops += fields[1].toULongLong(nullptr, 16);
    }
    return drops;
}

// Counts the window's socket messages, to see that a closed capture posts none.
class SocketMessageCounter : public QObject
{
public:
    explicit SocketMessageCounter(QObject *window) { window->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == TWindowMessage::EventType()
            && static_cast<TWindowMessage *>(event)->Msg == WM_SOCKET_EVENT)
            ++Count;
        return false;
    }
};

} // namespace

class TestCaptureFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loopbackOverflowCountsEachLostDatagramOnce();
    void floodOverLoopback();
    void floodThroughVeth();
    void interfaceRemovedDuringFlood();
    void keepLimitKeepsTheNewestWhole_data();
    void keepLimitKeepsTheNewestWhole();
    void diskThatFillsStopsTheCapture();

private:
    // One flood in progress: what is sent, who sends it, and the rows checked so far.
    struct Flood
    {
        Flood(const QByteArray &source,
              const QByteArray &destination,
              std::uint16_t port,
              std::uint32_t seed)
            : Pattern(Inet(source), Inet(destination), 47000, port, seed)
            , Sender(Pattern, FloodLimit)
            , Ledger(Pattern)
        {}
        FloodPattern Pattern;
        FloodSender Sender;
        FloodLedger Ledger;
    };

    void RunFlood(const QString &startText, Flood &flood);
    void SendWhileIdle(Flood &flood, int end);
    void QuietSession(const QString &startText, Flood &flood, int end, QList<int> clearsAt);
    void StoppedSession(const QString &startText, Flood &flood, int stopAt);
    void Settle(Flood &flood, int sent);
    void CheckBalance(const char *what, const Flood &flood, int sent, quint64 drops, bool exact);
    void Take(Flood &flood, int sentEnd);
    void PumpAndClick(Flood &flood, QElapsedTimer &sinceClick);
    void ClickFloodRow(const Flood &flood);
    void Start(const QString &text, const QString &filter = QString());
    void Press(const char *button);
    // Every row is one of the flood's datagrams, whole, in the order sent; their sequences.
    QList<int> CheckFloodRows(const Flood &flood);
    void VerifyIdle();
    quint64 Drops() const;

    OwnTempDir tempDir_;
    std::unique_ptr<TformMenuPrincipal> window_;
    TPacketListModel *rows_ = nullptr;
    TPacketListView *list_ = nullptr;
    THexEditor *hex_ = nullptr;
    QStringList messages_;
    quint64 backlogAtStart_ = 0;
    QRandomGenerator random_{20240611};
    int clicks_ = 0;
};

void TestCaptureFlood::initTestCase()
{
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    if (!HaveCaptureRights())
        QSKIP("the flood needs root (capture rights and raw sockets); run ./test.sh as root");
    const int raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
    if (raw < 0)
        QSKIP("the flood is sent through a raw socket, which needs root or CAP_NET_RAW");
    close(raw);
    QVERIFY(tempDir_.IsValid());
}

void TestCaptureFlood::init()
{
    messages_.clear();
    clicks_ = 0;
    SetMessageHook([this](const QString &text) { messages_ << text; });
    window_ = std::make_unique<TformMenuPrincipal>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    rows_ = window_->PacketList();
    list_ = window_->findChild<TPacketListView *>(QStringLiteral("ListView1"));
    hex_ = window_->findChild<THexEditor *>(QStringLiteral("HexEditor1"));
    QVERIFY(list_ && hex_);
    backlogAtStart_ = BacklogDrops();
}

void TestCaptureFlood::cleanup()
{
    window_.reset();
    SetMessageHook({});
}

// Types the text into the chooser (and the capture filter) and presses "Iniciar escaneo".
void TestCaptureFlood::Start(const QString &text, const QString &filter)
{
    QLineEdit *edit = window_->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->lineEdit();
    edit->setText(text);
    window_->findChild<QLineEdit *>(QStringLiteral("CaptureFilterEdit"))->setText(filter);
    Press("Button1");
    QVERIFY2(window_->Capturing(), qPrintable(QStringLiteral("no capture on ") + text));
}

void TestCaptureFlood::Press(const char *button)
{
    QTest::mouseClick(window_->findChild<QPushButton *>(QString::fromLatin1(button)),
                      Qt::LeftButton);
}

void TestCaptureFlood::VerifyIdle()
{
    QVERIFY(!window_->Capturing());
    QVERIFY(window_->findChild<QPushButton *>(QStringLiteral("Button1"))->isEnabled());
    QVERIFY(!window_->findChild<QPushButton *>(QStringLiteral("Button2"))->isEnabled());
}

quint64 TestCaptureFlood::Drops() const
{
    return window_->KernelDrops();
}

void TestCaptureFlood::Take(Flood &flood, int sentEnd)
{
    QVERIFY2(flood.Ledger.TakeRows(*rows_, sentEnd), qPrintable(flood.Ledger.Failure()));
}

// Clicks a row of the flood and checks that the hex view shows its datagram.
void TestCaptureFlood::ClickFloodRow(const Flood &flood)
{
    const int count = rows_->rowCount();
    if (count == 0)
        return;
    int row = random_.bounded(count);
    for (int tries = 0; tries < 64; ++tries, row = (row + 1) % count) {
        const PacketCopy copy = rows_->Packet(row);
        if (flood.Pattern.SequenceOf(copy.Bytes, copy.Length))
            break;
    }
    const QModelIndex index = rows_->index(row, 1);
    list_->scrollTo(index);
    const QRect rect = list_->visualRect(index);
    if (!list_->viewport()->rect().contains(rect.center()))
        return;
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(list_->SelectedRow(), row);
    const PacketCopy copy = rows_->Packet(row);
    QCOMPARE(hex_->DataSize(), int(copy.Length));
    QVERIFY2(WorkFileBytes(*hex_) == BytesOf(copy),
             qPrintable(QStringLiteral("the hex view does not show row %1").arg(row)));
    QCOMPARE(hex_->SelStart(), 0);
    ++clicks_;
}

// Lets the window run for a moment, checks the new rows and now and then clicks one.
void TestCaptureFlood::PumpAndClick(Flood &flood, QElapsedTimer &sinceClick)
{
    QTest::qWait(10);
    Take(flood, flood.Sender.Next() + 1); // the datagram being sent may already be a row
    if (QTest::currentTestFailed() || sinceClick.elapsed() < ClickEveryMs)
        return;
    ClickFloodRow(flood);
    sinceClick.restart();
}

// Sends up to `end` while no capture runs: none of it may become a row.
void TestCaptureFlood::SendWhileIdle(Flood &flood, int end)
{
    const int before = rows_->rowCount();
    flood.Sender.SendUpTo(end);
    while (!flood.Sender.Paused())
        QTest::qWait(10);
    QVERIFY2(!flood.Sender.Ended(), strerror(flood.Sender.Error()));
    QTest::qWait(300); // time for anything still on its way to land
    QCOMPARE(rows_->rowCount(), before);
}

// Waits until the datagrams sent are all rows or drops, or SettleMs have passed.
void TestCaptureFlood::Settle(Flood &flood, int sent)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < SettleMs) {
        Take(flood, flood.Sender.Next());
        if (QTest::currentTestFailed()
            || flood.Ledger.SessionRows() + qint64(Drops()) >= qint64(sent))
            return;
        QTest::qWait(20);
    }
}

// Rows plus drops against the datagrams sent in the session: equal when `exact`, otherwise
// (Stop pressed in the middle of the flood) at most the count sent. Drops of other traffic
// count with the flood's; only when such traffic showed up (rows of it, or frames of other
// kinds left out) can they explain an excess.
void TestCaptureFlood::CheckBalance(
    const char *what, const Flood &flood, int sent, quint64 drops, bool exact)
{
    const qint64 rows = flood.Ledger.SessionRows();
    const int foreign = flood.Ledger.SessionForeignRows();
    const qint64 accounted = rows + qint64(drops);
    const QString figures = QStringLiteral("%1: %2 sent, %3 rows, %4 drops, %5 rows of other "
                                           "traffic, %6 input-queue drops on the machine")
                                .arg(QLatin1String(what))
                                .arg(sent)
                                .arg(rows)
                                .arg(drops)
                                .arg(foreign)
                                .arg(BacklogDrops() - backlogAtStart_);
    qInfo("%s%s", qPrintable(figures),
          exact ? ""
                : qPrintable(QStringLiteral("; %1 in flight when the capture closed")
                                 .arg(qint64(sent) - accounted)));
    if (exact)
        QVERIFY2(accounted >= sent,
                 qPrintable(QStringLiteral("datagrams lost without a drop count; ") + figures));
    // Frames of other kinds (IPv6 while it is off, ARP) reach the kernel's buffer too, and the
    // status line counts those it saw: other traffic as much as foreign rows are.
    const bool otherKinds = window_->StatusText().contains(QStringLiteral("sin mostrar"));
    if (accounted > sent && (foreign > 0 || otherKinds)) {
        qWarning("more rows and drops than datagrams sent, explained by other traffic's drops");
        return;
    }
    QVERIFY2(accounted <= sent,
             qPrintable(QStringLiteral("more rows and drops than datagrams sent; ") + figures));
}

// A capture session with the flood running: cleared at the given points, clicked throughout,
// and stopped once the sender has paused and everything it sent is a row or a drop.
void TestCaptureFlood::QuietSession(const QString &startText,
                                    Flood &flood,
                                    int end,
                                    QList<int> clearsAt)
{
    Start(startText);
    if (QTest::currentTestFailed())
        return;
    const int first = flood.Sender.Next();
    flood.Ledger.BeginSession(first);
    flood.Sender.SendUpTo(end);
    QElapsedTimer sinceClick;
    sinceClick.start();
    for (bool paused = false; !paused && !QTest::currentTestFailed();) {
        paused = flood.Sender.Paused();
        PumpAndClick(flood, sinceClick);
        if (!clearsAt.isEmpty() && flood.Sender.Next() >= clearsAt.front()) {
            clearsAt.removeFirst();
            // Every row is checked before "Limpiar lista" takes it away.
            Take(flood, flood.Sender.Next() + 1);
            Press("Button3");
            QCOMPARE(rows_->rowCount(), 0);
            flood.Ledger.ListCleared();
        }
    }
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!flood.Sender.Ended(), strerror(flood.Sender.Error()));
    const int sent = end - first;
    Settle(flood, sent);
    const quint64 drops = Drops();
    Take(flood, end);
    Press("Button2");
    VerifyIdle();
    CheckBalance("session", flood, sent, drops, true);
}

// A capture session stopped while the flood runs on. Datagrams in flight at Stop, taken in by
// the kernel but not yet by the window, go with the capture, as a read event queued at Stop
// does; so rows plus drops may fall short of the datagrams sent, but never exceed them.
void TestCaptureFlood::StoppedSession(const QString &startText, Flood &flood, int stopAt)
{
    Start(startText);
    if (QTest::currentTestFailed())
        return;
    const int first = flood.Sender.Next();
    flood.Ledger.BeginSession(first);
    flood.Sender.SendUpTo(FloodPattern::Count);
    QElapsedTimer sinceClick;
    sinceClick.start();
    while (!QTest::currentTestFailed() && flood.Sender.Next() < stopAt && !flood.Sender.Paused())
        PumpAndClick(flood, sinceClick);
    if (QTest::currentTestFailed())
        return;
    const quint64 drops = Drops();
    Press("Button2");
    // Read after Stop: every datagram the capture can have seen was sent before this point.
    const int sentEnd = flood.Sender.Next() + 1;
    VerifyIdle();
    const int rowsAtStop = rows_->rowCount();
    Take(flood, sentEnd);
    while (!flood.Sender.Paused()) // the rest of the flood goes out while Idle
        QTest::qWait(10);
    QTest::qWait(300);
    QCOMPARE(rows_->rowCount(), rowsAtStop);
    CheckBalance("stopped mid-flood", flood, sentEnd - first, drops, false);
}

// The whole flood in sessions: sent while Idle, captured with "Limpiar lista" pressed in
// between, captured again, and stopped in the middle; every size goes out once.
void TestCaptureFlood::RunFlood(const QString &startText, Flood &flood)
{
    QVERIFY(flood.Sender.IsOpen());
    const struct
    {
        int IdleEnd;
        int SessionEnd;
        QList<int> ClearsAt;
    } sessions[] = {{300, 22000, {11000}}, {22300, 44000, {29000, 36500}}};
    for (const auto &session : sessions) {
        SendWhileIdle(flood, session.IdleEnd);
        if (!QTest::currentTestFailed())
            QuietSession(startText, flood, session.SessionEnd, session.ClearsAt);
        if (QTest::currentTestFailed())
            return;
    }
    SendWhileIdle(flood, 44300);
    if (!QTest::currentTestFailed())
        StoppedSession(startText, flood, 55000);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!flood.Sender.Ended(), strerror(flood.Sender.Error()));
    QCOMPARE(flood.Sender.Next(), FloodPattern::Count);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
    QVERIFY2(clicks_ > 0, "no row was clicked while the flood ran");
    qInfo("%d rows of the flood checked, %d of them clicked", flood.Ledger.TotalRows(), clicks_);
}

// On loopback every datagram passes the capture twice, leaving and arriving; only the arrival
// is shown, so only a lost arrival may count as a drop.
void TestCaptureFlood::loopbackOverflowCountsEachLostDatagramOnce()
{
    const QByteArray destination = LoopbackAddress(2);
    FloodSinks sinks(destination.constData());
    QVERIFY(sinks.IsOpen());
    Flood flood(LoopbackAddress(1), destination, sinks.UdpPort(), 0);
    QVERIFY(flood.Sender.IsOpen());
    // 800 datagrams of 64,736 bytes and more: far beyond the capture's 32 MiB buffer.
    constexpr int Burst = 800;
    flood.Sender.SkipTo(FloodPattern::Count - Burst);
    Start(QStringLiteral("127.0.0.1"));
    flood.Ledger.BeginSession(FloodPattern::Count - Burst);
    // The helper drains the kernel's buffer on its own, however busy the window is, and may
    // keep up with the burst on a quiet machine. Stopped while the burst goes out, it reads
    // nothing, so the buffer overflows whatever the machine's load.
    const QList<qint64> helpers = ProcessesRunning(QStringLiteral(VQ_HELPER_PROGRAM));
    QCOMPARE(helpers.size(), 1);
    const pid_t helper = pid_t(helpers.first());
    QCOMPARE(kill(helper, SIGSTOP), 0);
    const auto resume = qScopeGuard([helper] { kill(helper, SIGCONT); });
    flood.Sender.SendUpTo(FloodPattern::Count);
    QVERIFY(flood.Sender.WaitUntilPaused(60000));
    QVERIFY2(!flood.Sender.Ended(), strerror(flood.Sender.Error()));
    QCOMPARE(kill(helper, SIGCONT), 0);
    Settle(flood, Burst);
    const quint64 drops = Drops();
    Take(flood, FloodPattern::Count);
    QVERIFY2(drops > 0, "the burst did not overflow the capture's buffer: nothing was tested");
    CheckBalance("burst", flood, Burst, drops, true);
    // The status line counts them too, within a second.
    const QString counts = CaptureCountsText(quint64(rows_->rowCount()), drops);
    QTRY_VERIFY2_WITH_TIMEOUT(window_->StatusText().endsWith(counts),
                              qPrintable(window_->StatusText() + QStringLiteral(" / ") + counts),
                              1500);
    Press("Button2");
}

void TestCaptureFlood::floodOverLoopback()
{
    const QByteArray destination = LoopbackAddress(2);
    FloodSinks sinks(destination.constData());
    QVERIFY(sinks.IsOpen());
    Flood flood(LoopbackAddress(1), destination, sinks.UdpPort(), 7);
    RunFlood(QStringLiteral("127.0.0.1"), flood);
}

// The veth pair's MTU is raised to its maximum, 65,535, so that every size crosses whole, as
// on loopback, instead of in fragments whose later parts carry no sequence number.
void TestCaptureFlood::floodThroughVeth()
{
    TestNetwork network;
    if (!network.IsUp())
        QSKIP(qPrintable(QStringLiteral("cannot make a network namespace: ") + network.Error()));
    QVERIFY2(network.SetMtu(FloodPattern::MaxSize) && network.PinFarNeighbour(),
             qPrintable(network.Error()));
    FloodSinks sinks(network.FarAddress().constData(), network.Namespace());
    QVERIFY(sinks.IsOpen());
    Flood flood(network.LocalAddress(), network.FarAddress(), sinks.UdpPort(), 11);
    RunFlood(QString::fromLatin1(network.LocalAddress()), flood);
}

// The veth end deleted while the flood runs: the capture ends by itself into Idle with the
// message that says why, and then stays quiet; the rows it made are all intact.
void TestCaptureFlood::interfaceRemovedDuringFlood()
{
    TestNetwork network;
    if (!network.IsUp())
        QSKIP(qPrintable(QStringLiteral("cannot make a network namespace: ") + network.Error()));
    QVERIFY2(network.SetMtu(FloodPattern::MaxSize) && network.PinFarNeighbour(),
             qPrintable(network.Error()));
    FloodSinks sinks(network.FarAddress().constData(), network.Namespace());
    QVERIFY(sinks.IsOpen());
    Flood flood(network.LocalAddress(), network.FarAddress(), sinks.UdpPort(), 13);
    QVERIFY(flood.Sender.IsOpen());
    Start(QString::fromLatin1(network.LocalAddress()));
    flood.Ledger.BeginSession(0);
    flood.Sender.SendUpTo(FloodPattern::Count);
    QElapsedTimer sinceClick;
    sinceClick.start();
    while (!QTest::currentTestFailed() && flood.Sender.Next() < 5000 && !flood.Sender.Paused())
        PumpAndClick(flood, sinceClick);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!flood.Sender.Ended(), strerror(flood.Sender.Error()));

    const quint64 drops = Drops();
    QVERIFY(network.RemoveLink());
    QTRY_VERIFY_WITH_TIMEOUT(!window_->Capturing(), 10000);
    VerifyIdle();
    QCOMPARE(messages_, QStringList{InterfaceGone});
    // The sends fail once the route has gone with the interface.
    QVERIFY(flood.Sender.WaitUntilPaused(10000));
    Take(flood, flood.Sender.Next() + 1);
    CheckBalance("interface removed", flood, flood.Sender.Next() + 1, drops, false);
    // A closed capture posts no more read events.
    SocketMessageCounter counter(window_.get());
    QTest::qWait(500);
    QCOMPARE(counter.Count, 0);
    QVERIFY(flood.Ledger.SessionRows() > 0);
}

QList<int> TestCaptureFlood::CheckFloodRows(const Flood &flood)
{
    QList<int> sequences;
    std::vector<std::uint8_t> expected(FloodPattern::MaxSize);
    for (int row = 0; row < rows_->rowCount(); ++row) {
        const PacketCopy copy = rows_->Packet(row);
        const std::optional<int> sequence = flood.Pattern.SequenceOf(copy.Bytes, copy.Length);
        if (!sequence) {
            QTest::qFail(qPrintable(QStringLiteral("row %1 is not the flood's").arg(row)), __FILE__,
                         __LINE__);
            return sequences;
        }
        const int size = flood.Pattern.Build(*sequence, expected.data());
        if (copy.Length != std::uint32_t(size)
            || std::memcmp(copy.Bytes, expected.data(), std::size_t(size)) != 0
            || (!sequences.isEmpty() && *sequence <= sequences.last())) {
            QTest::qFail(qPrintable(QStringLiteral("row %1: datagram %2 not whole or out of "
                                                   "order")
                                        .arg(row)
                                        .arg(*sequence)),
                         __FILE__, __LINE__);
            return sequences;
        }
        sequences.append(*sequence);
    }
    return sequences;
}

void TestCaptureFlood::keepLimitKeepsTheNewestWhole_data()
{
    QTest::addColumn<quint64>("rows");
    QTest::addColumn<quint64>("bytes");
    QTest::newRow("the newest 1,500 rows") << quint64(1500) << quint64(0);
    QTest::newRow("the newest 24 MiB") << quint64(0) << (quint64(24) << 20);
}

// A limit through a flood of large and small datagrams: the rows kept are the newest, each
// whole and in order, within the limit; rows kept, rows the limit dropped and the kernel's
// drops account for every datagram sent; the file saved from them holds the same datagrams,
// and "Limpiar lista" leaves a list that takes rows again.
void TestCaptureFlood::keepLimitKeepsTheNewestWhole()
{
    QFETCH(quint64, rows);
    QFETCH(quint64, bytes);
    const QByteArray destination = LoopbackAddress(2);
    FloodSinks sinks(destination.constData());
    QVERIFY(sinks.IsOpen());
    Flood flood(LoopbackAddress(1), destination, sinks.UdpPort(), 17);
    QVERIFY(flood.Sender.IsOpen());
    window_->SetKeepLimit({rows, bytes});
    // Other traffic on loopback (other suites') is left out by the capture itself.
    Start(QStringLiteral("127.0.0.1"),
          QStringLiteral("dst host ") + QString::fromLatin1(destination));
    if (QTest::currentTestFailed())
        return;
    constexpr int Sent = 4000;
    flood.Sender.SendUpTo(Sent);
    QVERIFY(flood.Sender.WaitUntilPaused(60000));
    QVERIFY2(!flood.Sender.Ended(), strerror(flood.Sender.Error()));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < SettleMs
           && quint64(rows_->TotalRows()) + rows_->DroppedByLimit() + Drops() < quint64(Sent))
        QTest::qWait(20);
    const quint64 drops = Drops();
    Press("Button2");
    VerifyIdle();
    const QList<int> sequences = CheckFloodRows(flood);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(quint64(sequences.size()) + rows_->DroppedByLimit() + drops, quint64(Sent));
    QVERIFY(rows_->DroppedByLimit() > 0);
    if (rows != 0)
        QVERIFY(quint64(rows_->TotalRows()) <= rows);
    if (bytes != 0)
        QVERIFY(rows_->Store().StoredBytes() <= bytes);
    // The newest: without kernel drops, the last ones sent, one after another.
    if (drops == 0) {
        QCOMPARE(sequences.last(), Sent - 1);
        QCOMPARE(sequences.first(), Sent - int(sequences.size()));
    }
    const QString saved = QDir(QDir::tempPath()).filePath(QStringLiteral("kept.pcap"));
    QVERIFY(window_->SaveCaptureFile(saved, false));
    const CaptureContents file = ReadCaptureFile(saved);
    QVERIFY2(file.Error.isEmpty(), qPrintable(file.Error));
    QCOMPARE(file.Records.size(), sequences.size());
    std::vector<std::uint8_t> expected(FloodPattern::MaxSize);
    for (int i = 0; i < sequences.size(); ++i) {
        const int size = flood.Pattern.Build(sequences[i], expected.data());
        QVERIFY2(file.Records[i].Bytes
                     == QByteArray(reinterpret_cast<const char *>(expected.data()), size),
                 qPrintable(QStringLiteral("saved record %1").arg(i)));
    }
    QFile::remove(saved);
    Press("Button3");
    QCOMPARE(rows_->rowCount(), 0);
    QCOMPARE(rows_->DroppedByLimit(), quint64(0));
    QCOMPARE(rows_->Store().Spill().FileSize(), std::uint64_t(0));
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
}

// The spill file on a file system of 4 MiB that the flood fills: the capture stops by itself,
// saying why in the message box and on the status line, and every row made before stays whole.
void TestCaptureFlood::diskThatFillsStopsTheCapture()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0,
                "size=4m,mode=0700")
        != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    const auto unmount = qScopeGuard(
        [&mountPoint] { ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH); });
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(mountPoint.path()));
    const auto restore = qScopeGuard([&oldTemp] { qputenv("TMPDIR", oldTemp); });

    const QByteArray destination = LoopbackAddress(2);
    FloodSinks sinks(destination.constData());
    QVERIFY(sinks.IsOpen());
    Flood flood(LoopbackAddress(1), destination, sinks.UdpPort(), 19);
    QVERIFY(flood.Sender.IsOpen());
    Start(QStringLiteral("127.0.0.1"),
          QStringLiteral("dst host ") + QString::fromLatin1(destination));
    if (QTest::currentTestFailed())
        return;
    flood.Sender.SendUpTo(2000); // some 60 MiB
    QTRY_VERIFY_WITH_TIMEOUT(!window_->Capturing(), SettleMs);
    VerifyIdle();
    const QString reason = QStringLiteral("La entrada de datagramas se ha detenido: no se pueden "
                                          "escribir los datagramas en el archivo temporal de la "
                                          "lista en %1: no queda espacio en el disco.")
                               .arg(mountPoint.path());
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].startsWith(reason), qPrintable(messages_[0]));
    QVERIFY2(window_->StatusText().startsWith(reason), qPrintable(window_->StatusText()));
    QVERIFY(flood.Sender.WaitUntilPaused(60000));
    const QList<int> sequences = CheckFloodRows(flood);
    QVERIFY(!sequences.isEmpty());
    QCOMPARE(rows_->TotalRows(), int(sequences.size()));
}

QTEST_MAIN(TestCaptureFlood)
#include "tst_captureflood.moc"
