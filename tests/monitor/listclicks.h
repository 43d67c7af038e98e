// SPDX-License-Identifier: MIT
#pragma once

// A shown window's packet list as a user meets it, for the window's suites: a click on a row,
// the row's menu.

#include "window/packetlistview.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

// A left click on the row (on its "IP Origen"), with the keys held.
inline void
ClickListRow(TPacketListView &list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect rect = list.visualRect(list.model()->index(row, 1));
    QVERIFY(rect.isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Opens the menu of the list's row with a right click on the row and hands the menu, from the
// menu's own loop, to `use`, which closes it or chooses one of its entries. Where no menu opens,
// `use` is not called.
inline void UseRowMenu(TPacketListView &list, int row, const std::function<void(QMenu &)> &use)
{
    const QRect rect = list.visualRect(list.model()->index(row, 2));
    // The call's own timer, which cannot fire once the call has returned.
    QTimer timer;
    timer.setSingleShot(true);
    timer.callOnTimeout([&use] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            use(*menu);
    });
    timer.start(100);
    QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            list.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(list.viewport(), &event);
}

// Chooses the entry of that text on the row's menu; false when the menu has no such entry
// enabled (the menu is then closed).
inline bool ChooseFromRowMenu(TPacketListView &list, int row, const QString &entry)
{
    bool chosen = false;
    UseRowMenu(list, row, [&](QMenu &menu) {
        for (QAction *action : menu.actions()) {
            if (action->text() == entry && action->isEnabled()) {
                chosen = true;
                menu.setActiveAction(action);
                QTest::keyClick(&menu, Qt::Key_Return);
                return;
            }
        }
        menu.close();
    });
    return chosen;
}
