// SPDX-License-Identifier: MIT
#include "focuskeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

TFocusKeys::TFocusKeys(QWidget *window, QList<QWidget *> stops, QObject *parent)
    : QObject(parent)
    , stops_(std::move(stops))
{
    auto *next = new QShortcut(QKeySequence(Qt::Key_F6), window);
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window);
    next->setObjectName(QStringLiteral("NextAreaKey"));
    previous->setObjectName(QStringLiteral("PreviousAreaKey"));
    connect(next, &QShortcut::activated, this, [this] { MoveToStop(+1); });
    connect(previous, &QShortcut::activated, this, [this] { MoveToStop(-1); });
}

void TFocusKeys::KeepTabFor(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool TFocusKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the widget's own handling, which takes Tab and Shift+Tab with any modifier.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && (key->modifiers() & Qt::ControlModifier)) {
            const bool backward
                = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            emit LeaveRequested(!backward);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// From the stop that holds the focus (or holds the widget that has it), to the next one that
// can take it; from anywhere else, to the first (or, going back, the last).
void TFocusKeys::MoveToStop(int step)
{
    const int count = int(stops_.size());
    if (count == 0)
        return;
    const QWidget *focus = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < count && current < 0; ++i) {
        if (focus && (focus == stops_[i] || stops_[i]->isAncestorOf(focus)))
            current = i;
    }
    int at = current < 0 ? (step > 0 ? -1 : count) : current;
    for (int tried = 0; tried < count; ++tried) {
        at = ((at + step) % count + count) % count;
        QWidget *stop = stops_[at];
        if (stop->isVisible() && stop->isEnabled()) {
            stop->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}
