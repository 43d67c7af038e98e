// SPDX-License-Identifier: MIT
// The list with the column "Info" and the display filter's terms on decoded fields: fills the
// window's list (shown offscreen, wide enough for every column) with a million rows of mixed
// traffic (mixedtraffic.h) through the capture's intake, then
// - repaints a screen of rows at the top, the middle and the end of the list, with "Info" shown
//   and hidden: the best and the median of 50 full repaints of the list's viewport, each
//   making every row's texts and Info anew (the model keeps one row's);
// - applies each filter below to all rows and removes it again: the model's work, and until the
//   window has painted the result; best of three rounds.
//
//   bench_infolist [ROWS]        (default 1000000; no root needed)
//
// Build in Release (build-bench) for figures that mean anything.
#include "benchlist.h"
#include "mixedtraffic.h"

#include "packets/displayfilter.h"
#include "packets/packetlistmodel.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Best and median of full repaints of the list's viewport, in ms.
std::pair<double, double> Repaints(QWidget *viewport, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        viewport->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

} // namespace

int main(int argc, char *argv[])
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    TListBench bench(argc, argv, 1400, 900);
    TformMenuPrincipal &window = bench.Window();
    TPacketListModel *model = window.PacketList();
    auto *list = window.findChild<TPacketListView *>(QStringLiteral("ListView1"));
    // The list takes the window's height, as a user gives it when looking at rows.
    window.findChild<QSplitter *>(QStringLiteral("Splitter1"))->setSizes({760, 40});

    QElapsedTimer fill;
    fill.start();
    StageInBatches(*model, rows, [model](int n) {
        std::int64_t timestampUs = 0;
        const std::vector<std::uint8_t> bytes = MixedDatagram(n, timestampUs);
        model->Stage(bytes.data(), std::uint32_t(bytes.size()), timestampUs,
                     std::uint32_t(bytes.size()));
    });
    Settle();
    std::printf("%d rows in the list (filled in %.1f s); heap of the rows %.1f MiB\n\n",
                model->TotalRows(), double(fill.elapsed()) / 1000,
                double(model->AllocatedBytes()) / (1 << 20));

    // A screen of rows: as many as the viewport shows.
    const int visible = list->viewport()->height() / std::max(1, list->rowHeight(0));
    std::printf("Repainting a screen of %d rows (%d × %d pixels), 50 times each:\n", visible,
                list->viewport()->width(), list->viewport()->height());
    std::printf("%-10s %-12s %10s %12s\n", "where", "Info", "best (ms)", "median (ms)");
    QHeaderView *header = list->horizontalHeader();
    for (const char *where : {"top", "middle", "end"}) {
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(where[0] == 't' ? 0 : where[0] == 'm' ? bar->maximum() / 2 : bar->maximum());
        Settle();
        for (const bool shown : {true, false}) {
            header->setSectionHidden(TPacketListModel::InfoColumn, !shown);
            Settle();
            const auto [best, median] = Repaints(list->viewport(), 50);
            std::printf("%-10s %-12s %10.2f %12.2f\n", where, shown ? "shown" : "hidden", best,
                        median);
        }
        header->setSectionHidden(TPacketListModel::InfoColumn, false);
    }

    const char *const filters[] = {
        "ttl<64",                 // the server's side: 9 rows in 20
        "flags=SYN",              // 1 in 20
        "icmp=eco",               // 1 in 20
        "dns~www12.",             // a name: 2 rows in 20,000
        "bad",                    // none: every checksum is right
        "info~respuesta",         // the DNS answers and the ping replies: 2 in 20
        "flags=SYN or icmp=eco",  // 2 in 20
        "tcp and ttl=64 not bad", // the host's segments: 8 in 20
    };
    std::printf("\n%-26s %9s %11s %11s %11s %11s\n", "filter", "shown", "apply (ms)", "+ window",
                "remove (ms)", "+ window");
    for (const char *text : filters) {
        const TDisplayFilter filter = TDisplayFilter::Parse(QString::fromLatin1(text));
        if (!filter.UnreadableTerms().isEmpty()) {
            std::printf("%-26s unreadable\n", text);
            return 1;
        }
        double apply = 1e9, applyShown = 1e9, remove = 1e9, removeShown = 1e9;
        int shown = 0;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            model->SetDisplayFilter(filter);
            apply = std::min(apply, double(timer.nsecsElapsed()) / 1e6);
            Settle();
            applyShown = std::min(applyShown, double(timer.nsecsElapsed()) / 1e6);
            shown = model->rowCount();
            timer.restart();
            model->SetDisplayFilter(TDisplayFilter());
            remove = std::min(remove, double(timer.nsecsElapsed()) / 1e6);
            Settle();
            removeShown = std::min(removeShown, double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-26s %9d %11.1f %11.1f %11.1f %11.1f\n", text, shown, apply, applyShown,
                    remove, removeShown);
        std::fflush(stdout);
    }
    return 0;
}
