// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>

class QWidget;

// Keys that move the focus between the window's areas:
// - F6 and Shift+F6 go to the next and previous of a few chosen stops (the list, the hex view,
//   the display filter's field), round and round, as in many desktop programs;
// - Ctrl+Tab and Ctrl+Shift+Tab leave a widget that keeps Tab for itself (the hex view, where
//   Tab moves between its digits and characters) to the next and previous control of the tab
//   order, by LeaveRequested, since only the window may walk its own focus chain.
class TFocusKeys : public QObject
{
    Q_OBJECT

public:
    TFocusKeys(QWidget *window, QList<QWidget *> stops, QObject *parent = nullptr);

    // Ctrl+Tab and Ctrl+Shift+Tab on `widget` (or a child of it) ask to leave it.
    void KeepTabFor(QWidget *widget);

signals:
    void LeaveRequested(bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MoveToStop(int step);

    QList<QWidget *> stops_;
};
