// SPDX-License-Identifier: MIT
// Sorting a long list: fills the window's list (shown offscreen) with a million rows of mixed
// traffic through the capture's intake, then sorts it by each column, up and down, and back to
// capture order, and prints how long each takes: the model's work alone, and until the window
// has painted the result (best of three). Then, sorted by "Tamaño", it commits batches of new
// rows as a flood brings them and prints what placing a batch costs.
//
//   bench_listsort [ROWS]        (default 1000000; no root needed)
//
// Build in Release (build-bench) for figures that mean anything.
#include "benchlist.h"
#include "packets/packetlistmodel.h"
#include "packets/packettexts.h"
#include "window/mainwindow.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A small deterministic generator, so that every run sorts the same rows.
struct TNumbers
{
    std::uint64_t State = 0x9E3779B97F4A7C15ULL;
    std::uint32_t Next()
    {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return std::uint32_t(State >> 16);
    }
};

// Mixed traffic: TCP, UDP and a few other protocols between thousands of addresses and ports,
// sizes from 20 to 1500 bytes, times mostly rising with some out of order.
std::vector<std::uint8_t> Datagram(TNumbers &numbers, int n, std::int64_t &timestampUs)
{
    const std::uint32_t kind = numbers.Next() % 100;
    const std::uint8_t protocol = kind < 55 ? 6 : kind < 90 ? 17 : kind < 97 ? 1 : 47;
    const int size = 20 + int(numbers.Next() % 1481);
    std::vector<std::uint8_t> bytes(std::size_t(std::min(size, 64)), 0);
    bytes[0] = 0x45;
    qToBigEndian<quint16>(quint16(size), bytes.data() + 2);
    bytes[8] = 64;
    bytes[9] = protocol;
    const std::uint32_t source = (10u << 24) | (numbers.Next() % 5000);
    const std::uint32_t destination = (192u << 24) | (168u << 16) | (numbers.Next() % 3000);
    qToBigEndian<quint32>(source, bytes.data() + 12);
    qToBigEndian<quint32>(destination, bytes.data() + 16);
    if ((protocol == 6 || protocol == 17) && bytes.size() >= 24) {
        qToBigEndian<quint16>(quint16(1024 + numbers.Next() % 60000), bytes.data() + 20);
        qToBigEndian<quint16>(quint16(numbers.Next() % 4 == 0 ? 53 : 443), bytes.data() + 22);
    }
    timestampUs = 1700000000LL * 1000000 + std::int64_t(n) * 1000
                  - (numbers.Next() % 50 == 0 ? 5000000 : 0);
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    TListBench bench(argc, argv, 1000, 700);
    TformMenuPrincipal &window = bench.Window();
    TPacketListModel *model = window.PacketList();

    TNumbers numbers;
    int made = 0;
    const auto addRows = [&](int count) {
        StageInBatches(*model, count, [&](int) {
            std::int64_t timestampUs = 0;
            const std::vector<std::uint8_t> bytes = Datagram(numbers, made++, timestampUs);
            model->Stage(bytes.data(), std::uint32_t(bytes.size()), timestampUs,
                         std::uint32_t(bytes.size()) + 14);
        });
    };
    QElapsedTimer fill;
    fill.start();
    addRows(rows);
    std::printf("%d rows in the list (filled in %.1f s)\n\n", model->TotalRows(),
                double(fill.elapsed()) / 1000);

    std::printf("%-16s %-6s %11s %11s\n", "column", "order", "sort (ms)", "+ window");
    double slowest = 0;
    for (int column = 0; column < PacketTexts::ColumnCount; ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            double modelMs = 1e9;
            double shownMs = 1e9;
            for (int round = 0; round < 3; ++round) {
                model->sort(-1);
                Settle();
                QElapsedTimer timer;
                timer.start();
                model->sort(column, order);
                modelMs = std::min(modelMs, double(timer.nsecsElapsed()) / 1e6);
                Settle();
                shownMs = std::min(shownMs, double(timer.nsecsElapsed()) / 1e6);
            }
            slowest = std::max(slowest, shownMs);
            std::printf("%-16s %-6s %11.1f %11.1f\n", caption.toUtf8().constData(),
                        order == Qt::AscendingOrder ? "up" : "down", modelMs, shownMs);
        }
    }
    QElapsedTimer back;
    back.start();
    model->sort(-1);
    Settle();
    std::printf("%-16s %-6s %11s %11.1f\n", "capture order", "", "",
                double(back.nsecsElapsed()) / 1e6);

    // Rows arriving while sorted: each batch placed and the views told.
    model->sort(PacketTexts::Size, Qt::AscendingOrder);
    Settle();
    constexpr int Batches = 50;
    double longestMs = 0;
    double modelMs = 0;
    QElapsedTimer all;
    all.start();
    for (int batch = 0; batch < Batches; ++batch) {
        for (int n = 0; n < BatchRows; ++n, ++made) {
            std::int64_t timestampUs = 0;
            const std::vector<std::uint8_t> bytes = Datagram(numbers, made, timestampUs);
            model->Stage(bytes.data(), std::uint32_t(bytes.size()), timestampUs,
                         std::uint32_t(bytes.size()) + 14);
        }
        QElapsedTimer timer;
        timer.start();
        model->CommitStaged();
        modelMs += double(timer.nsecsElapsed()) / 1e6;
        Settle();
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("\nsorted by size, %d batches of %d rows committed: %.1f ms a batch on average "
                "(the model's part %.1f ms), %.1f ms at most (%d rows in the end)\n",
                Batches, BatchRows, double(all.nsecsElapsed()) / 1e6 / Batches, modelMs / Batches,
                longestMs, model->rowCount());
    std::printf("target (each sort painted within 1 s): %s (slowest %.1f ms)\n",
                slowest < 1000 ? "met" : "NOT met", slowest);
    return slowest < 1000 ? 0 : 3;
}
