// SPDX-License-Identifier: MIT
#include "mnemoniclabel.h"

#include <QPainter>
#include <QShortcut>
#include <QStyle>

TMnemonicLabel::TMnemonicLabel(const QString &text, int mnemonic, QWidget *parent)
    : QLabel(text, parent)
    , marked_(QString(text).insert(mnemonic, u'&'))
{
    auto *shortcut = new QShortcut(QKeySequence::mnemonic(marked_), this);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (buddy_ && buddy_->isEnabled())
            buddy_->setFocus(Qt::ShortcutFocusReason);
    });
}

void TMnemonicLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextShowMnemonic,
                          palette(), isEnabled(), marked_, foregroundRole());
}
