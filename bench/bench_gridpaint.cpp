// SPDX-License-Identifier: MIT
// The grid base's paint at different scroll positions of a very tall grid (134 million rows,
// as 2 GiB of bytes at 16 a row). Target: a paint costs the same at any scroll position.
#include "platform/customgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>

namespace {

class Grid : public TCustomGrid
{
public:
    long long cells = 0;

protected:
    void DrawCell(int, int, const QRect &rect) override
    {
        ++cells;
        Canvas()->fillRect(rect, Qt::white);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Grid grid;
    grid.SetColCount(51);
    grid.SetRowCount(134'217'728);
    grid.SetFixedCols(2);
    grid.SetFixedRows(0);
    grid.SetDefaultColWidth(9);
    grid.SetDefaultRowHeight(17);
    grid.resize(600, 400);
    grid.show();
    QCoreApplication::processEvents();

    constexpr int Paints = 20;
    std::printf("Full repaints of a 600 x 400 grid of 134,217,728 rows:\n");
    for (int top : {0, 1'000'000, 67'108'864, 134'217'000}) {
        grid.SetTopRow(top);
        grid.cells = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Paints; ++i)
            grid.viewport()->repaint();
        std::printf("  top row %11d: %7.2f ms a paint, %lld cells\n", grid.TopRow(),
                    timer.nsecsElapsed() / 1e6 / Paints, grid.cells / Paints);
    }
    return 0;
}
