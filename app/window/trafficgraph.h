// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <cstdint>

class TTrafficHistory;

// The traffic graph of the statistics window: datagrams per second (blue, left scale) and bytes
// per second (maroon, right scale) over time, one value per column of pixels (the average over
// the seconds it covers). It shows the last minutes up to the newest second (SetWindowSeconds)
// or, with 0, the whole history. A small painter of its own: a repaint reads the history once
// per column and draws two polylines, so it costs the same however many datagrams came, and
// nothing is kept between repaints.
class TTrafficGraph : public QWidget
{
    Q_OBJECT

public:
    explicit TTrafficGraph(QWidget *parent = nullptr);

    // The history drawn (owned elsewhere; may change between repaints); null draws nothing.
    void SetHistory(const TTrafficHistory *history);
    // The seconds shown, ending at the newest one; 0 for all of them.
    void SetWindowSeconds(int seconds);
    int WindowSeconds() const { return windowSeconds_; }

    // The seconds [first, end) drawn now; first == end when there is nothing to draw.
    std::int64_t FirstSecond() const;
    std::int64_t EndSecond() const;
    // The area of the plot inside the scales, in widget coordinates.
    QRect PlotArea() const;

    static QColor DatagramColor() { return QColor(0, 0, 255); }
    static QColor ByteColor() { return QColor(128, 0, 0); }

    QSize sizeHint() const override { return QSize(600, 180); }
    QSize minimumSizeHint() const override { return QSize(240, 120); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TTrafficHistory *history_ = nullptr;
    int windowSeconds_ = 0;
};
