// SPDX-License-Identifier: MIT
#include "buttonaction.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>

// Ties an action to a button in both directions: triggering the action acts on the button, and the
// button's state is copied to the action, first in the constructor and later by signal or event
// filter.
void TButtonAction::Bind(QAction *action, QAbstractButton *button)
{
    new TButtonAction(action, button);
}

TButtonAction::TButtonAction(QAction *action, QAbstractButton *button)
    : QObject(button)
    , action_(action)
    , button_(button)
{
    action->setEnabled(button->isEnabled());
    if (button->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(button->isChecked());
        connect(action, &QAction::triggered, button, &QAbstractButton::setChecked);
        // The two connections do not loop, since setting a state already held emits nothing.
        connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
    } else {
        connect(action, &QAction::triggered, button, &QAbstractButton::click);
    }
    button->installEventFilter(this);
}

bool TButtonAction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == button_ && event->type() == QEvent::EnabledChange)
        action_->setEnabled(button_->isEnabled());
    return QObject::eventFilter(watched, event);
}
