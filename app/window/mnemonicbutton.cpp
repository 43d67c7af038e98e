// SPDX-License-Identifier: MIT
#include "mnemonicbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TMnemonicButton::TMnemonicButton(const QString &caption, int mnemonic, QWidget *parent)
    : QPushButton(caption, parent)
    , marked_(QString(caption).insert(mnemonic, u'&'))
{
    setShortcut(QKeySequence::mnemonic(marked_));
}

void TMnemonicButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = marked_;
    painter.drawControl(QStyle::CE_PushButton, option);
}
