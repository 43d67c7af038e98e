// SPDX-License-Identifier: MIT
// Opening a capture file in the window (shown offscreen), as "Abrir…" does: the time until the
// list has painted its first screen of rows, the time until the whole file is indexed, and the
// resident memory then and at its peak. The file is read in place: its bytes stay in it, and
// each row keeps their place.
//
//   bench_openfile FILE
//
// bench/open-vs-tcpdump.sh writes the files and runs this beside tcpdump -n -r and
// vantrel-quilvane --list --read on each. Targets: the first screen within 500 ms of any file,
// and under 1 GiB resident for 10,000,000 datagrams.
#include "benchmemory.h"
#include "packets/packetlistmodel.h"
#include "platform/shell.h"
#include "window/mainwindow.h"
#include "window/packetlistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>

#include <cstdio>

namespace {

// Counts the list's paints once it holds a screen of rows.
class FirstScreen : public QObject
{
public:
    FirstScreen(QTableView &view, QElapsedTimer &clock)
        : view_(view)
        , clock_(clock)
    {
        view.viewport()->installEventFilter(this);
    }
    qint64 PaintedMs = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && PaintedMs < 0) {
            const int screen = view_.viewport()->height()
                               / std::max(1, view_.verticalHeader()->defaultSectionSize());
            if (view_.model()->rowCount() >= screen)
                PaintedMs = clock_.elapsed();
        }
        return false;
    }

private:
    QTableView &view_;
    QElapsedTimer &clock_;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_openfile FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    TformMenuPrincipal window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    auto *list = window.findChild<TPacketListView *>(QStringLiteral("ListView1"));
    TPacketListModel &rows = *window.PacketList();
    const double before = ResidentMiB();
    ResetPeak();

    QElapsedTimer clock;
    FirstScreen first(*list, clock);
    clock.start();
    if (!window.OpenCaptureFile(path)) {
        std::fprintf(stderr, "bench_openfile: %s\n", qPrintable(window.StatusText()));
        return 1;
    }
    while (window.StatusText().startsWith(QLatin1String("Leyendo")))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const qint64 indexedMs = clock.elapsed();
    QApplication::processEvents();
    const double after = ResidentMiB();
    const double peak = PeakResidentMiB();
    const double fileMiB = double(QFileInfo(path).size()) / (1 << 20);
    std::printf("%s: %.1f MiB, %d rows\n", qPrintable(QFileInfo(path).fileName()), fileMiB,
                rows.TotalRows());
    std::printf("  first screen painted   %8lld ms\n", static_cast<long long>(first.PaintedMs));
    std::printf("  whole file indexed     %8lld ms  (%.0f rows/s)\n",
                static_cast<long long>(indexedMs),
                rows.TotalRows() * 1000.0 / std::max<qint64>(1, indexedMs));
    std::printf("  resident memory        %8.1f MiB (%.1f before opening, peak %.1f; %.1f bytes "
                "a row)\n",
                after, before, peak, (after - before) * (1 << 20) / std::max(1, rows.TotalRows()));
    std::printf("  %s\n", qPrintable(window.StatusText()));
    const bool met = first.PaintedMs >= 0 && first.PaintedMs <= 500 && peak < 1024;
    std::printf("targets (first screen within 500 ms, under 1 GiB resident): %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 3;
}
