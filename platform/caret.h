// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTimer>

class QPainter;
class QWidget;

// A text caret of one widget: a bitmap combined with the picture underneath by exclusive-or,
// so that black leaves the screen as it is and every other colour inverts against it. It
// blinks at the desktop's cursor flash rate (never, when that rate is 0). Created hidden;
// Show and Hide switch it on and off; the owner's paint handler calls Paint last.
class TCaret : public QObject
{
public:
    explicit TCaret(QWidget *surface);

    void Create(const QImage &shape);
    void Destroy();
    bool Exists() const { return exists_; }

    void SetPos(QPoint pos);
    QPoint Pos() const { return pos_; }

    void Show();
    void Hide();
    bool Shown() const { return exists_ && shown_; }

    // True while the caret is drawn: created, shown and in the lit half of its blink.
    bool Lit() const { return Shown() && lit_; }

    QRect Rect() const { return QRect(pos_, shape_.size()); }
    const QImage &Shape() const { return shape_; }

    void Paint(QPainter &painter) const;

private:
    void Blink();
    void Restart();
    void Refresh();

    QWidget *surface_;
    QImage shape_;
    QPoint pos_;
    bool exists_ = false;
    bool shown_ = false;
    bool lit_ = true;
    QTimer timer_;
};
