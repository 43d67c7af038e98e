// SPDX-License-Identifier: MIT
// What a row of the packet list costs in resident memory, whatever its datagram's size: the
// window's list (shown offscreen) filled with 1,000,000 rows of 32-byte datagrams and with
// 500,000 of 1,400-byte ones, each way a list is filled: through the capture's intake (staged
// and committed in batches as a read event does; the bytes go to the spill file) and by opening
// a capture file of the same datagrams (read in place). Each case runs in a process of its own,
// so that none inherits another's freed memory; the figure is the growth of the resident set
// from the empty list to the full one, divided by the rows, beside what the rows' store counts.
//
//   bench_rowmemory                       all four cases (default sizes)
//   bench_rowmemory ROWS32 ROWS1400       the same with other counts
//
// Target: at most 40 bytes a row, plus a fixed cache (the spill file's write buffer and the
// read cache, 1 MiB each). Build in Release (build-bench): sanitizers bring their own allocator.
#include "benchlist.h"
#include "benchmemory.h"
#include "packets/packetlistmodel.h"
#include "platform/shell.h"
#include "udpflood.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>

namespace {

// A UDP datagram of the given size between two loopback ports, numbered.
std::vector<std::uint8_t> Datagram(int size, std::uint32_t number)
{
    std::vector<std::uint8_t> bytes = Ipv4Datagram(size, 17, {127, 0, 0, 1, 127, 0, 0, 1});
    bytes[20] = 0x9C;
    bytes[21] = 0x40;
    bytes[22] = 0x9C;
    bytes[23] = 0x41;
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(28 + i)] = std::uint8_t(number >> (24 - 8 * i));
    return bytes;
}

// One case, in this process: prints one line of figures; 0 when within the target.
int RunCase(const char *mode, int size, int rows)
{
    TformMenuPrincipal window;
    window.show();
    QApplication::processEvents();
    TPacketListModel &list = *window.PacketList();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.pcap"));
    const bool fromFile = std::strcmp(mode, "file") == 0;
    if (fromFile
        && !udpflood::WriteCapture(udpflood::Family::IPv4, QFile::encodeName(path).constData(),
                                   40000, 40001, rows, size)) {
        std::fprintf(stderr, "bench_rowmemory: cannot write %s\n", qPrintable(path));
        return 1;
    }
    malloc_trim(0);
    const double before = ResidentMiB();
    QElapsedTimer elapsed;
    elapsed.start();
    if (fromFile) {
        window.OpenCaptureFile(path);
        while (list.TotalRows() < rows || window.StatusText().startsWith(QLatin1String("Leyendo")))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    } else {
        std::vector<std::uint8_t> datagram = Datagram(size, 0);
        StageInBatches(list, rows, [&](int row) {
            datagram[31] = std::uint8_t(row);
            list.Stage(datagram.data(), std::uint32_t(datagram.size()),
                       1765000000LL * 1000000 + row);
        });
    }
    const qint64 fillMs = elapsed.elapsed();
    // A page of rows painted and a few rows read back, as a user would look at them.
    list.Packet(0);
    list.Packet(rows - 1);
    QApplication::processEvents();
    const double after = ResidentMiB();
    const double perRow = (after - before) * (1 << 20) / rows;
    const double storePerRow = double(list.AllocatedBytes()) / rows;
    const double spillMiB = double(list.Store().Spill().FileSize()) / (1 << 20);
    std::printf("%-9s %7d x %5d B  %8.1f MiB -> %8.1f MiB  %6.1f B/row  (store %5.1f B/row)  "
                "spill file %7.1f MiB  filled in %6lld ms\n",
                fromFile ? "file" : "captured", rows, size, before, after, perRow, storePerRow,
                spillMiB, static_cast<long long>(fillMs));
    std::fflush(stdout);
    return perRow <= 40.0 + 2.0 * (1 << 20) / rows ? 0 : 3;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0) {
        QApplication app(argc, argv);
        RegisterFontSubstitutes();
        return RunCase(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    const int small = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 500000;
    if (small <= 0 || large <= 0) {
        std::fprintf(stderr, "usage: bench_rowmemory [ROWS32 [ROWS1400]]\n");
        return 2;
    }
#if defined(__SANITIZE_ADDRESS__)
    std::printf("note: built with AddressSanitizer; the figures are its allocator's\n");
#endif
    std::printf("resident memory of the window's list, empty and full (target: 40 bytes a row "
                "plus a fixed 2 MiB)\n");
    std::fflush(stdout);
    int worst = 0;
    for (const char *mode : {"captured", "file"}) {
        for (const auto &[size, rows] : {std::pair{32, small}, std::pair{1400, large}}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--case"), QString::fromLatin1(mode), QString::number(size),
                         QString::number(rows)});
            child.waitForFinished(-1);
            worst = std::max(worst, child.exitCode());
        }
    }
    std::printf("target (at most 40 bytes a row plus the fixed cache, in every case): %s\n",
                worst == 0 ? "met" : "NOT met");
    return worst;
}
