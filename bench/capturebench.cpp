// SPDX-License-Identifier: MIT
// Floods 127.0.0.1 with small UDP datagrams (32 bytes, sendmmsg at full speed) from a second
// thread while the main window captures them offscreen, and prints what it cost: rows made
// against datagrams sent, kernel drops, wall time, heap and resident memory per row (the bytes
// themselves go to the list's spill file) and the longest stall of the event loop; and the
// traffic totals kept meanwhile (datagrams counted, their heap).
//
//   capturebench [DATAGRAMS] [--follow] [--statistics] [--sort COLUMN] [--ipv6]
//                                            (default 1000000; needs root or CAP_NET_RAW)
//
// With --ipv6 the flood goes over ::1 (52-byte datagrams) and the window captures on ::1.
//
// With --follow, "Seguir" is on: the list scrolls to its newest row with every batch. With
// --statistics the "Estadísticas" window is open (refreshing twice a second) during the flood;
// with --sort the list is sorted by the column (0..6) and each batch goes to its place.
#include "benchmemory.h"
#include "capture/capturesession.h"
#include "packets/packetlistmodel.h"
#include "packets/traffickeeper.h"
#include "platform/shell.h"
#include "udpflood.h"
#include "window/mainwindow.h"
#include "window/trafficstatistics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Rows that hold one of the flood's datagrams (IPv4's, or IPv6's of 52 bytes), found by their
// ports.
int CountFloodRows(const TPacketListModel &rows,
                   std::uint16_t sourcePort,
                   std::uint16_t destinationPort,
                   bool ipv6)
{
    const std::uint32_t size
        = udpflood::DatagramSize(ipv6 ? udpflood::Family::IPv6 : udpflood::Family::IPv4);
    const std::uint32_t ports = ipv6 ? 40 : 20;
    int count = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const PacketCopy copy = rows.Packet(row);
        if (copy.Length == size && copy.Bytes[ipv6 ? 6 : 9] == 17
            && (copy.Bytes[ports] << 8 | copy.Bytes[ports + 1]) == sourcePort
            && (copy.Bytes[ports + 2] << 8 | copy.Bytes[ports + 3]) == destinationPort)
            ++count;
    }
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    TCaptureSession::SetHelperProgram(QStringLiteral(VQ_HELPER_PROGRAM));
    int total = 1000000;
    bool follow = false;
    bool statistics = false;
    int sortColumn = -1;
    bool ipv6 = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--follow") == 0)
            follow = true;
        else if (std::strcmp(argv[i], "--ipv6") == 0)
            ipv6 = true;
        else if (std::strcmp(argv[i], "--statistics") == 0)
            statistics = true;
        else if (std::strcmp(argv[i], "--sort") == 0 && i + 1 < argc)
            sortColumn = std::atoi(argv[++i]);
        else
            total = std::atoi(argv[i]);
    }
    if (total <= 0 || sortColumn > 6) {
        std::fprintf(stderr,
                     "usage: capturebench [DATAGRAMS] [--follow] [--statistics] [--sort COLUMN] "
                     "[--ipv6]\n");
        return 2;
    }

    const udpflood::Family family = ipv6 ? udpflood::Family::IPv6 : udpflood::Family::IPv4;
    std::uint16_t senderPort = 0;
    std::uint16_t receiverPort = 0;
    const auto bound = [family](std::uint16_t &port) {
        return udpflood::BoundSocket(family, port);
    };
    const int sender = bound(senderPort);
    const int receiver = bound(receiverPort);
    if (sender < 0 || receiver < 0) {
        std::perror("socket");
        return 1;
    }

    TformMenuPrincipal window;
    window.show();
    window.findChild<QCheckBox *>(QStringLiteral("FollowCheck"))->setChecked(follow);
    if (statistics)
        window.Statistics()->Open();
    if (sortColumn >= 0)
        window.PacketList()->sort(sortColumn, Qt::AscendingOrder);
    QApplication::processEvents();
    window.findChild<QComboBox *>(QStringLiteral("ComboBox1"))
        ->setEditText(ipv6 ? QStringLiteral("::1") : QStringLiteral("127.0.0.1"));
    window.Button1Click();
    if (!window.Capturing()) {
        std::fprintf(stderr,
                     "capturebench: the capture did not start (root or CAP_NET_RAW needed)\n");
        return 1;
    }
    TPacketListModel &rows = *window.PacketList();
    const std::size_t heapBefore = HeapInUse();
    const double residentBefore = ResidentMiB();
    ResetPeak();

    // The event loop's stalls: how late a 10 ms timer fires.
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart() - 10); });
    sinceTick.start();
    ticker.start(10);

    std::atomic<int> sent{0};
    std::atomic<bool> sending{true};
    QElapsedTimer wall;
    wall.start();
    std::thread flood([&] {
        sent = udpflood::Send(family, sender, receiverPort, total);
        sending = false;
    });

    // Runs the window until every datagram has its row, or until nothing new arrived for 2 s.
    int made = 0;
    QElapsedTimer idle;
    idle.start();
    int lastCount = -1;
    while (sending || idle.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (rows.rowCount() != lastCount) {
            lastCount = rows.rowCount();
            idle.restart();
        }
        if (!sending && rows.rowCount() >= sent) {
            made = CountFloodRows(rows, senderPort, receiverPort, ipv6);
            if (made >= sent)
                break;
        }
    }
    const qint64 wallMs = wall.elapsed();
    flood.join();
    made = CountFloodRows(rows, senderPort, receiverPort, ipv6);
    const std::uint64_t drops = window.KernelDrops();
    ticker.stop();
    QApplication::processEvents(); // let the list lay out its last rows before measuring
    const std::size_t heapAfter = HeapInUse();
    const int allRows = rows.rowCount();
    const double perRow = allRows > 0 ? double(heapAfter - heapBefore) / allRows : 0;
    const double storePerRow = allRows > 0 ? double(rows.AllocatedBytes()) / allRows : 0;
    const double residentAfter = ResidentMiB();
    const double residentPeak = PeakResidentMiB();
    const double spillMiB = double(rows.Store().Spill().FileSize()) / (1 << 20);
    const TTrafficTotals &totals = window.Statistics()->Keeper().Totals();
    window.Button2Click();
    close(sender);
    close(receiver);

    const std::uint32_t datagramSize = udpflood::DatagramSize(family);
    std::printf("flood                 %s\n", ipv6 ? "IPv6, ::1" : "IPv4, 127.0.0.1");
    std::printf("following the newest  %s\n", follow ? "yes" : "no");
    std::printf("statistics window     %s\n", statistics ? "open" : "closed");
    std::printf("sorted by column      %d\n", sortColumn);
    std::printf("datagrams sent        %d\n", sent.load());
    std::printf("rows made (flood)     %d  (all rows %d)\n", made, allRows);
    std::printf("lost                  %d\n", sent.load() - made);
    std::printf("kernel drops          %llu\n", static_cast<unsigned long long>(drops));
    std::printf("wall time             %lld ms\n", static_cast<long long>(wallMs));
    std::printf("heap per row          %.1f bytes for %u-byte datagrams (%.1f above; rows' own "
                "store %.1f)\n",
                perRow, datagramSize, perRow - datagramSize, storePerRow);
    std::printf("resident memory       %.1f MiB, %.1f before the capture, peak %.1f (%.1f bytes a "
                "row); spill file %.1f MiB\n",
                residentAfter, residentBefore, residentPeak,
                allRows > 0 ? (residentAfter - residentBefore) * (1 << 20) / allRows : 0.0,
                spillMiB);
    std::printf("longest stall         %lld ms\n", static_cast<long long>(longestStallMs));
    std::printf("totals kept           %llu datagrams in %zu conversations (%zu with ports), "
                "%zu bytes of heap\n",
                static_cast<unsigned long long>(totals.Total().Datagrams),
                totals.Conversations().size(), totals.PortConversations().size(),
                totals.AllocatedBytes());
    const bool counted = totals.Total().Datagrams == std::uint64_t(allRows);
    const bool met = made == sent && counted && perRow <= datagramSize + 64 && longestStallMs <= 100
                     && residentPeak < 1024;
    std::printf("targets (no loss, every row counted, <= bytes + 64 per row, stall <= 100 ms, "
                "under 1 GiB resident): %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 3;
}
