// SPDX-License-Identifier: MIT
// The packet list's memory: fills the window's list with a million rows through the capture's
// intake (staged and committed in batches as a read event does), presses "Limpiar lista", and
// prints the process's memory at each step: resident set (RSS) and the C allocator's figures
// (mallinfo2). Fill and clear run twice, since the allocator may serve a second fill from
// what the first one freed.
//
//   bench_listmemory [ROWS]        (default 1000000; no root needed)
//
// Build without sanitizers for figures that mean anything: AddressSanitizer brings its own
// allocator, which keeps freed memory in quarantine.
#include "benchlist.h"
#include "benchmemory.h"
#include "packets/packetlistmodel.h"
#include "platform/shell.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <malloc.h>

namespace {

// Row sizes repeated in turn: an ACK, a small segment, a name query, the classic minimum MTU
// and a full Ethernet frame; 453.6 bytes on average.
constexpr int Sizes[] = {40, 60, 92, 576, 1500};

struct Memory
{
    double RssMiB = 0;
    double HeapInUseMiB = 0; // allocated and not freed
    // Address space the allocator has obtained, and the free part of it; pages it gives back
    // to the system (malloc_trim) stay counted here but leave the RSS.
    double HeapHeldMiB = 0;
    double HeapFreeHeldMiB = 0;
};

Memory Measure()
{
    Memory memory;
    memory.RssMiB = ResidentMiB();
    const struct mallinfo2 info = mallinfo2();
    constexpr double MiB = 1 << 20;
    memory.HeapInUseMiB = double(info.uordblks + info.hblkhd) / MiB;
    memory.HeapHeldMiB = double(info.arena + info.hblkhd) / MiB;
    memory.HeapFreeHeldMiB = double(info.fordblks) / MiB;
    return memory;
}

void Print(const char *step, const Memory &memory)
{
    std::printf("%-34s %10.1f %12.1f %12.1f %12.1f\n", step, memory.RssMiB, memory.HeapInUseMiB,
                memory.HeapHeldMiB, memory.HeapFreeHeldMiB);
}

// IPv4 datagrams of the given size, UDP from 10.0.0.1 to 10.0.0.2, the payload numbered.
std::vector<std::uint8_t> Datagram(int size, int number)
{
    std::vector<std::uint8_t> bytes = Ipv4Datagram(size, 17, {10, 0, 0, 1, 10, 0, 0, 2});
    for (std::size_t i = 28; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(number + int(i));
    return bytes;
}

// Stages the rows as the intake does, one batch per pass of the event loop.
qint64 Fill(TPacketListModel &list, int rows)
{
    std::vector<std::vector<std::uint8_t>> datagrams;
    for (int i = 0; i < int(std::size(Sizes)); ++i)
        datagrams.push_back(Datagram(Sizes[i], i));
    QElapsedTimer elapsed;
    elapsed.start();
    const std::int64_t start = 1700000000LL * 1000000;
    StageInBatches(list, rows, [&](int row) {
        const std::vector<std::uint8_t> &datagram = datagrams[std::size_t(row) % datagrams.size()];
        list.Stage(datagram.data(), std::uint32_t(datagram.size()), start + row,
                   std::uint32_t(datagram.size()));
    });
    return elapsed.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: bench_listmemory [ROWS]\n");
        return 2;
    }
#if defined(__SANITIZE_ADDRESS__)
    std::printf("note: built with AddressSanitizer; the figures are its allocator's\n");
#endif

    TformMenuPrincipal window;
    window.show();
    QApplication::processEvents();
    TPacketListModel &list = *window.PacketList();
    auto *clear = window.findChild<QPushButton *>(QStringLiteral("Button3"));

    std::printf("%d rows of %.1f bytes on average, twice\n\n", rows,
                double(Sizes[0] + Sizes[1] + Sizes[2] + Sizes[3] + Sizes[4]) / 5);
    std::printf("%-34s %10s %12s %12s %12s\n", "step (MiB)", "RSS", "heap in use", "heap held",
                "free held");
    const Memory before = Measure();
    Print("window shown, list empty", before);
    Memory cleared;
    for (int round = 1; round <= 2; ++round) {
        const qint64 fillMs = Fill(list, rows);
        const Memory full = Measure();
        Print(round == 1 ? "rows in the list" : "rows in the list again", full);
        std::printf("%-34s %.1f bytes per row (the rows' store %.1f); filled in %lld ms\n", "",
                    (full.HeapInUseMiB - before.HeapInUseMiB) * (1 << 20) / rows,
                    double(list.AllocatedBytes()) / rows, static_cast<long long>(fillMs));
        QElapsedTimer clearing;
        clearing.start();
        clear->click();
        const qint64 clearMs = clearing.elapsed();
        QApplication::processEvents();
        cleared = Measure();
        Print("after \"Limpiar lista\"", cleared);
        std::printf("%-34s the click took %lld ms\n", "", static_cast<long long>(clearMs));
    }
    // What is still in use after clearing belongs to the list view: Qt's tree view keeps the
    // array it lays rows out in (about 64 bytes per row of the longest list), since Qt 6
    // keeps a list's capacity when it is cleared. Destroying the view shows it.
    delete window.findChild<QWidget *>(QStringLiteral("ListView1"));
    QApplication::processEvents();
    const Memory withoutView = Measure();
    Print("list view destroyed", withoutView);

    const double kept = cleared.HeapInUseMiB - withoutView.HeapInUseMiB;
    const double rssAbove = cleared.RssMiB - before.RssMiB;
    const double inUseAbove = cleared.HeapInUseMiB - before.HeapInUseMiB;
    std::printf("\nafter clearing: heap in use %+.1f MiB against the empty list, of which the "
                "view's row array %.1f MiB; RSS %+.1f MiB\n",
                inUseAbove, kept, rssAbove);
    // Returned: nothing of the rows stays in use outside the view's array, and the process
    // holds no more than what is still in use (give or take 16 MiB): the freed heap went back
    // to the system, not only to the allocator.
    const bool returned
        = withoutView.HeapInUseMiB - before.HeapInUseMiB < 1 && rssAbove < inUseAbove + 16;
    std::printf("target (the rows' memory returned to the system by \"Limpiar lista\"): %s\n",
                returned ? "met" : "NOT met");
    return returned ? 0 : 3;
}
