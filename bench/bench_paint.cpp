// SPDX-License-Identifier: MIT
// Paint cost of the hex view: full repaints of a 1920 x 1080 view of 16-byte rows, and
// scrolling row by row through 64 MiB of data, with the file reads painting needs.
// Usage: bench_paint [repaints] [rows scrolled per stretch]
#include "hexeditorprobe.h"

#include "hexview/hexeditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct Figures
{
    // Means over the steps in wall and CPU milliseconds; worstMs is the slowest single step in
    // wall time.
    double msPerStep;
    double cpuMsPerStep;
    double worstMs;
    // A total for the whole run, not an average per step.
    quint64 reads;
};

// CPU time of this thread: steadier than wall time on a machine shared with other work.
double CpuMs()
{
    // Work done by other threads is not counted. 2 s and 500000000 ns come out as 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Calls step(0) to step(steps - 1) and times each call. steps must be at least 1, since the totals
// are divided by it; main clamps its arguments for that.
template<typename Step> Figures Measure(THexEditor &view, int steps, Step step)
{
    // The store's counter keeps running, so the reads of this run are the difference of two
    // counts.
    const quint64 readsBefore = view.Document().Store().ReadCount();
    QElapsedTimer total;
    QElapsedTimer one;
    double worst = 0;
    const double cpuBefore = CpuMs();
    total.start();
    for (int i = 0; i < steps; ++i) {
        one.start();
        step(i);
        worst = std::max(worst, one.nsecsElapsed() / 1e6);
    }
    return {total.nsecsElapsed() / 1e6 / steps, (CpuMs() - cpuBefore) / steps, worst,
            view.Document().Store().ReadCount() - readsBefore};
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repaints = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    const int stretch = argc > 2 ? std::max(1, atoi(argv[2])) : 3000;

    THexEditor view;
    view.resize(1920, 1080);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    HexEditorProbe probe(view);

    constexpr int Size = 64 << 20;
    QByteArray data(Size, '\0');
    for (int i = 0; i < Size; ++i)
        data[i] = char(i * 131 + (i >> 8));
    probe.AppendRaw(data);
    data.clear();
    view.SetSelStart(100);
    view.SetSelEnd(300);
    probe.Document().Mark(40);
    // One untimed paint keeps the cost of the first one out of the figures. repaint() paints
    // before it returns, where update() would only queue the work.
    view.viewport()->repaint();
    std::printf("view %dx%d, %d visible rows of %d bytes, %d columns, %d rows of data\n",
                view.viewport()->width(), view.viewport()->height(), view.VisibleRowCount(),
                view.BytesPerLine(), view.ColCount(), view.RowCount());

    const Figures full = Measure(view, repaints, [&](int) { view.viewport()->repaint(); });
    std::printf("full repaint (viewport()->repaint()): %.3f ms each (%.3f ms CPU), worst %.3f ms, "
                "%llu file reads in %d repaints\n",
                full.msPerStep, full.cpuMsPerStep, full.worstMs, full.reads, repaints);
    // Runs a third as often as the plain repaints, 100 times for the default 300, and at least
    // once.
    const Figures grabbed
        = Measure(view, std::max(1, repaints / 3), [&](int) { (void)view.viewport()->grab(); });
    std::printf("full repaint (grab()): %.3f ms each (%.3f ms CPU), worst %.3f ms, %llu file "
                "reads\n",
                grabbed.msPerStep, grabbed.cpuMsPerStep, grabbed.worstMs, grabbed.reads);

    // Row by row through stretches spread over the whole 64 MiB, first to last row.
    const int lastTop = view.RowCount() - view.VisibleRowCount();
    const int stretches = 4;
    double sum = 0;
    double cpu = 0;
    double worst = 0;
    quint64 reads = 0;
    int steps = 0;
    for (int s = 0; s < stretches; ++s) {
        // Multiplying first matters: s / 3 alone would be 0 until s is 3. With a lastTop of
        // 4194000 and a stretch of 3000 the starts are 0, 1397000, 2794000 and 4191000, so the
        // last stretch ends on lastTop.
        const int from = std::max(0, lastTop - stretch) * s / (stretches - 1);
        // The jump is painted untimed, so each measured step moves one row on from a view already
        // painted.
        view.SetTopRow(from);
        view.viewport()->repaint();

        const Figures f = Measure(view, stretch, [&](int i) {
            view.SetTopRow(from + i + 1);
            view.viewport()->repaint();
        });
        sum += f.msPerStep * stretch;
        cpu += f.cpuMsPerStep * stretch;
        worst = std::max(worst, f.worstMs);
        reads += f.reads;
        steps += stretch;
    }
    // Each step brings in one 16-byte row, so the default 12000 steps scroll 187.5 KiB. Without
    // reads the ratio prints as 0.0 instead of dividing by zero.
    std::printf("scrolling row by row: %d steps in %d stretches over 64 MiB, %.3f ms per step "
                "(%.3f ms CPU), worst %.3f ms, %llu file reads (%.1f KiB scrolled per read)\n",
                steps, stretches, sum / steps, cpu / steps, worst, reads,
                reads ? steps * 16.0 / 1024 / double(reads) : 0.0);
    return 0;
}
