// SPDX-License-Identifier: MIT
#include "caret.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QWidget>

TCaret::TCaret(QWidget *surface)
    : surface_(surface)
{
    connect(&timer_, &QTimer::timeout, this, [this] { Blink(); });
}

void TCaret::Create(const QImage &shape)
{
    Destroy();
    shape_ = shape.convertToFormat(QImage::Format_RGB32);
    exists_ = true;
    shown_ = false;
}

void TCaret::Destroy()
{
    if (!exists_)
        return;
    Refresh();
    timer_.stop();
    exists_ = false;
    shown_ = false;
    shape_ = QImage();
}

void TCaret::SetPos(QPoint pos)
{
    if (pos == pos_)
        return;
    Refresh();
    pos_ = pos;
    Restart();
}

void TCaret::Show()
{
    if (!exists_ || shown_)
        return;
    shown_ = true;
    Restart();
}

void TCaret::Hide()
{
    if (!Shown())
        return;
    Refresh();
    shown_ = false;
    timer_.stop();
}

void TCaret::Paint(QPainter &painter) const
{
    if (!Lit() || shape_.isNull())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(pos_, shape_);
    painter.restore();
}

void TCaret::Blink()
{
    lit_ = !lit_;
    Refresh();
}

// A move or a fresh show lights the caret at once and starts the blink over, as text
// carets do, so that the caret is never dark right after the user acted.
void TCaret::Restart()
{
    lit_ = true;
    Refresh();
    if (!Shown()) {
        timer_.stop();
        return;
    }
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        timer_.start(flash / 2);
    else
        timer_.stop();
}

void TCaret::Refresh()
{
    if (exists_ && !shape_.isNull())
        surface_->update(Rect());
}
