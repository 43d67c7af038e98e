// SPDX-License-Identifier: MIT
// Floods 127.0.0.1 with small UDP datagrams from a second thread while the main window
// captures them, and prints what it cost: rows made against datagrams sent, kernel drops,
// wall time, heap per row and the longest stall of the event loop.
//
//   capturebench [DATAGRAMS]        (default 200000; needs root or CAP_NET_RAW)
#include "app/mainwindow.h"
#include "app/capturesession.h"
#include "app/packetlistmodel.h"
#include "platform/shell.h"

#include <QApplication>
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

constexpr int PayloadSize = 8;
constexpr std::uint32_t DatagramSize = 28 + PayloadSize;

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

int BoundUdpSocket(std::uint16_t &port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

// Rows that hold one of the flood's datagrams, found by their ports.
int CountFloodRows(const TPacketListModel &rows,
                   std::uint16_t sourcePort,
                   std::uint16_t destinationPort)
{
    int count = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const PacketCopy copy = rows.Packet(row);
        if (copy.Length == DatagramSize && copy.Bytes[9] == 17
            && (copy.Bytes[20] << 8 | copy.Bytes[21]) == sourcePort
            && (copy.Bytes[22] << 8 | copy.Bytes[23]) == destinationPort)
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
    const int total = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (total <= 0) {
        std::fprintf(stderr, "usage: capturebench [DATAGRAMS]\n");
        return 2;
    }

    std::uint16_t senderPort = 0;
    std::uint16_t receiverPort = 0;
    const int sender = BoundUdpSocket(senderPort);
    const int receiver = BoundUdpSocket(receiverPort);
    if (sender < 0 || receiver < 0) {
        std::perror("socket");
        return 1;
    }

    TformMenuPrincipal window;
    window.show();
    QApplication::processEvents();
    window.findChild<QComboBox *>(QStringLiteral("ComboBox1"))
        ->setEditText(QStringLiteral("127.0.0.1"));
    window.Button1Click();
    if (!window.Capturing()) {
        std::fprintf(stderr,
                     "capturebench: the capture did not start (root or CAP_NET_RAW needed)\n");
        return 1;
    }
    TPacketListModel &rows = *window.PacketList();
    const std::size_t heapBefore = HeapInUse();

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
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(receiverPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        char payload[PayloadSize] = {};
        for (int i = 0; i < total; ++i) {
            std::memcpy(payload, &i, sizeof i);
            if (sendto(sender, payload, sizeof payload, 0, reinterpret_cast<sockaddr *>(&to),
                       sizeof to)
                == PayloadSize)
                ++sent;
        }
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
            made = CountFloodRows(rows, senderPort, receiverPort);
            if (made >= sent)
                break;
        }
    }
    const qint64 wallMs = wall.elapsed();
    flood.join();
    made = CountFloodRows(rows, senderPort, receiverPort);
    const std::uint64_t drops = window.KernelDrops();
    ticker.stop();
    QApplication::processEvents(); // let the list lay out its last rows before measuring
    const std::size_t heapAfter = HeapInUse();
    const int allRows = rows.rowCount();
    const double perRow = allRows > 0 ? double(heapAfter - heapBefore) / allRows : 0;
    const double storePerRow = allRows > 0 ? double(rows.AllocatedBytes()) / allRows : 0;
    window.Button2Click();
    close(sender);
    close(receiver);

    std::printf("datagrams sent        %d\n", sent.load());
    std::printf("rows made (flood)     %d  (all rows %d)\n", made, allRows);
    std::printf("lost                  %d\n", sent.load() - made);
    std::printf("kernel drops          %llu\n", static_cast<unsigned long long>(drops));
    std::printf("wall time             %lld ms\n", static_cast<long long>(wallMs));
    std::printf("heap per row          %.1f bytes for %u-byte datagrams (%.1f above; rows' own "
                "store %.1f)\n",
                perRow, DatagramSize, perRow - DatagramSize, storePerRow);
    std::printf("longest stall         %lld ms\n", static_cast<long long>(longestStallMs));
    const bool met = made == sent && perRow <= DatagramSize + 64 && longestStallMs <= 100;
    std::printf("targets (no loss, <= bytes + 64 per row, stall <= 100 ms): %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 3;
}
