// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QAbstractButton;
class QAction;

// Makes a menu action stand for a button of the window: triggering it clicks the button, so
// that both run the same handler with the same checks; it is enabled while the button is, and
// a checkable action is checked while the button is. It belongs to the button.
class TButtonAction : public QObject
{
    Q_OBJECT

public:
    static void Bind(QAction *action, QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TButtonAction(QAction *action, QAbstractButton *button);

    QAction *action_;
    QAbstractButton *button_;
};
