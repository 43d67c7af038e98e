// SPDX-License-Identifier: MIT
// Scrolling a long packet list: the window's list (shown offscreen, 1000 × 640) filled with
// ROWS rows through the capture's intake, then moved a page at a time and painted at once,
// each page timed from the move to the end of its paint: Page Down from the top, pages in the
// middle, jumps to random places, and Page Up back from the end. Prints the median, the 99th
// percentile and the longest page of each, and how the list was filled.
//
//   bench_scroll [ROWS]        (default 10000000; no root needed)
//
// Target: every page painted within 16 ms. Build in Release (build-bench).
#include "benchlist.h"
#include "benchmemory.h"
#include "packets/packetlistmodel.h"
#include "platform/shell.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Mostly UDP between a few hundred addresses and ports, some TCP and ICMP; 32 to 72 bytes.
std::vector<std::uint8_t> Datagram(int n)
{
    const bool tcp = n % 10 == 3;
    const bool icmp = n % 100 == 7;
    const std::uint8_t protocol = icmp ? 1 : tcp ? 6 : 17;
    std::vector<std::uint8_t> bytes
        = Ipv4Datagram(32 + n % 5 * 10, protocol,
                       {10, 0, std::uint8_t(n / 256 % 4), std::uint8_t(n % 251), 10, 0, 0, 1});
    bytes[20] = std::uint8_t((40000 + n % 1000) >> 8);
    bytes[21] = std::uint8_t(40000 + n % 1000);
    bytes[23] = 53;
    return bytes;
}

struct Pages
{
    const char *Name;
    std::vector<double> Ms;
};

void Print(const Pages &pages, double &longest)
{
    std::vector<double> sorted = pages.Ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    std::printf("  %-28s %6zu pages   median %6.2f ms   99%% %6.2f ms   longest %6.2f ms\n",
                pages.Name, sorted.size(), median, p99, sorted.back());
    longest = std::max(longest, sorted.back());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000000;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: bench_scroll [ROWS]\n");
        return 2;
    }
    TformMenuPrincipal window;
    window.resize(1000, 800);
    window.show();
    QApplication::processEvents();
    auto *list = window.findChild<TPacketListView *>(QStringLiteral("ListView1"));
    // A list as tall as a desktop window gives it, the hex view below kept small.
    window.findChild<QSplitter *>(QStringLiteral("Splitter1"))->setSizes({640, 60});
    QApplication::processEvents();
    TPacketListModel &model = *window.PacketList();

    QElapsedTimer fill;
    fill.start();
    std::vector<std::vector<std::uint8_t>> datagrams;
    for (int i = 0; i < 1000; ++i)
        datagrams.push_back(Datagram(i));
    for (int row = 0; row < rows;) {
        for (int taken = 0; taken < BatchRows && row < rows; ++taken, ++row) {
            const std::vector<std::uint8_t> &bytes = datagrams[std::size_t(row % 1000)];
            model.Stage(bytes.data(), std::uint32_t(bytes.size()),
                        1700000000LL * 1000000 + std::int64_t(row) * 1000);
        }
        model.CommitStaged();
        if (row % (BatchRows * 64) == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    std::printf("%d rows filled in %lld ms; resident memory %.1f MiB\n", model.TotalRows(),
                static_cast<long long>(fill.elapsed()), ResidentMiB());

    QScrollBar *bar = list->verticalScrollBar();
    const auto paintPage = [&](const std::function<void()> &move) {
        QElapsedTimer page;
        page.start();
        move();
        list->viewport()->repaint();
        return double(page.nsecsElapsed()) / 1e6;
    };
    std::mt19937 random(5);
    Pages down{"Page Down from the top", {}};
    Pages middle{"pages in the middle", {}};
    Pages jumps{"jumps to random places", {}};
    Pages up{"Page Up from the end", {}};
    list->setFocus();
    bar->setValue(0);
    for (int i = 0; i < 1000; ++i)
        down.Ms.push_back(paintPage([&] { QTest::keyClick(list, Qt::Key_PageDown); }));
    bar->setValue(bar->maximum() / 2);
    for (int i = 0; i < 1000; ++i)
        middle.Ms.push_back(
            paintPage([&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }));
    for (int i = 0; i < 1000; ++i)
        jumps.Ms.push_back(
            paintPage([&] { bar->setValue(int(random() % unsigned(bar->maximum() + 1))); }));
    bar->setValue(bar->maximum());
    for (int i = 0; i < 1000; ++i)
        up.Ms.push_back(paintPage([&] { QTest::keyClick(list, Qt::Key_PageUp); }));

    std::printf("each page moved to and painted (the list %d × %d pixels, %d rows a page):\n",
                list->viewport()->width(), list->viewport()->height(), bar->pageStep());
    double longest = 0;
    for (const Pages *pages : {&down, &middle, &jumps, &up})
        Print(*pages, longest);
    const bool met = longest < 16;
    std::printf("target (every page within 16 ms): %s\n", met ? "met" : "NOT met");
    return met ? 0 : 3;
}
