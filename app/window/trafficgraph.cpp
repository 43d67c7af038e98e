// SPDX-License-Identifier: MIT
#include "trafficgraph.h"

#include "packets/packettexts.h"
#include "packets/traffichistory.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Draws datagram and byte rates as two polylines over one time axis, each against its own vertical
// scale. The setters only store what to show and ask for a repaint. paintEvent then takes the
// half-open range of seconds, asks the history for rates across the plot's width and rounds each
// maximum up to a scale top. The history is held by a plain pointer, so it has to stay alive until
// SetHistory replaces it.
constexpr int Margin = 6;

// A round number at or above the value, for the top of a scale: 1, 2 or 5 times a power of ten.
double ScaleTop(double value)
{
    // An idle range has a maximum of 0, whose logarithm is not finite; a top of 1 also keeps the
    // later division by the top defined.
    if (value <= 0)
        return 1;
    // For 340 the power is 100: the steps 100 and 200 are too low, so 500 is returned. 700 goes on
    // to the last step and gives 1000.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (value <= step * power)
            return step * power;
    }
    // Fallback for when rounding in the logarithm leaves the power a shade too small.
    return 10 * power;
}

QString Amount(double value, const char *unit)
{
    static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    static const char *const Prefixes[] = {"", "k", "M", "G", "T"};
    int prefix = 0;
    // Prefixes go by thousands and stop at T: 20000 with "B/s" becomes "20 kB/s".
    while (value >= 1000 && prefix < 4) {
        value /= 1000;
        ++prefix;
    }
    const QString number = spanish.toString(value, 'g', 3);
    // Without a prefix, a unit that starts with a slash joins the number, as in "500/s"; with one,
    // it reads "2 k/s".
    if (prefix == 0 && unit[0] == '/')
        return number + QLatin1String(unit);
    return number + u' ' + QLatin1String(Prefixes[prefix]) + QLatin1String(unit);
}

} // namespace

TTrafficGraph::TTrafficGraph(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer erases the background for this widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("TrafficGraph"));
}

void TTrafficGraph::SetHistory(const TTrafficHistory *history)
{
    history_ = history;
    update();
}

void TTrafficGraph::SetWindowSeconds(int seconds)
{
    windowSeconds_ = std::max(seconds, 0);
    update();
}

std::int64_t TTrafficGraph::EndSecond() const
{
    if (!history_ || history_->IsEmpty())
        return 0;
    // The end is exclusive: if the newest second is 99, this returns 100, and a window of 60 then
    // starts at 40, even when the history began later than that.
    return history_->Seconds().back().Second + 1;
}

std::int64_t TTrafficGraph::FirstSecond() const
{
    if (!history_ || history_->IsEmpty())
        return 0;
    if (windowSeconds_ > 0)
        return EndSecond() - windowSeconds_;
    return history_->Seconds().front().Second;
}

QRect TTrafficGraph::PlotArea() const
{
    const int text = fontMetrics().height();
    // Room for the scales' labels on both sides, the legend above and the times below.
    const int side = fontMetrics().horizontalAdvance(QStringLiteral("999 kbytes/s")) + Margin;
    // The lower bound of 1 keeps a very small widget from passing zero or negative columns to the
    // history.
    return QRect(side, Margin + text, std::max(width() - 2 * side, 1),
                 std::max(height() - 2 * (Margin + text) - 2, 1));
}

void TTrafficGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QRect plot = PlotArea();
    const QColor text = palette().color(QPalette::Text);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline extends one pixel past the rectangle's size, hence the shrinking to stay
    // inside the plot.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));

    const int line = fontMetrics().height();
    painter.setPen(DatagramColor());
    painter.drawText(QRect(plot.left(), Margin, plot.width() / 2, line),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Datagramas/s"));
    painter.setPen(ByteColor());
    painter.drawText(QRect(plot.center().x(), Margin, plot.width() / 2, line),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Bytes/s"));

    const std::int64_t first = FirstSecond();
    const std::int64_t end = EndSecond();
    // Also covers a null history, for which both ends are 0, so the pointer is not dereferenced
    // below. The frame and legend are already painted by then.
    if (end <= first) {
        painter.setPen(text);
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Sin tráfico"));
        return;
    }
    const std::vector<TTrafficHistory::TRate> rates = history_->Rates(first, end, plot.width());
    double topDatagrams = 0;
    double topBytes = 0;
    for (const TTrafficHistory::TRate &rate : rates) {
        topDatagrams = std::max(topDatagrams, rate.Datagrams);
        topBytes = std::max(topBytes, rate.Bytes);
    }
    topDatagrams = ScaleTop(topDatagrams);
    topBytes = ScaleTop(topBytes);

    // Scales: their tops, and the times at both ends.
    painter.setPen(DatagramColor());
    painter.drawText(QRect(0, plot.top(), plot.left() - Margin, line),
                     Qt::AlignRight | Qt::AlignTop, Amount(topDatagrams, "/s"));
    painter.drawText(QRect(0, plot.bottom() - line, plot.left() - Margin, line),
                     Qt::AlignRight | Qt::AlignBottom, QStringLiteral("0"));
    painter.setPen(ByteColor());
    painter.drawText(QRect(plot.right() + Margin, plot.top(), width(), line),
                     Qt::AlignLeft | Qt::AlignTop, Amount(topBytes, "B/s"));
    painter.setPen(text);
    // Seconds are turned into microseconds for the formatter, and the first eight characters of
    // its text are kept.
    const QString from = FormatArrivalTime(first * 1000000).left(8);
    const QString to = FormatArrivalTime(end * 1000000).left(8);
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), line),
                     Qt::AlignLeft | Qt::AlignTop, from);
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), line),
                     Qt::AlignRight | Qt::AlignTop, to);

    // The two series, one point per column, bytes under datagrams.
    const auto series = [&](double top, double TTrafficHistory::TRate::*value) {
        QPainterPath path;
        for (std::size_t column = 0; column < rates.size(); ++column) {
            // A rate of 0 lies on plot.bottom() and a rate equal to the top on plot.top(). With a
            // height of 101 and a top of 500, 250 lies 50 pixels above the bottom.
            const double y = plot.bottom() - (rates[column].*value / top) * (plot.height() - 1);
            // The half pixel puts each point in the middle of its column.
            const QPointF point(plot.left() + double(column) + 0.5, y);
            if (column == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        return path;
    };
    painter.setClipRect(plot);
    painter.setPen(QPen(ByteColor(), 1));
    painter.drawPath(series(topBytes, &TTrafficHistory::TRate::Bytes));
    painter.setPen(QPen(DatagramColor(), 1));
    painter.drawPath(series(topDatagrams, &TTrafficHistory::TRate::Datagrams));
}
