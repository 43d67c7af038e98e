// SPDX-License-Identifier: MIT
#include "elidedlabel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The whole text, a command to run among it, can be copied from the label's menu.
    auto *copy = new QAction(QStringLiteral("Copiar el texto"), this);
    copy->setObjectName(QStringLiteral("ActionCopyText"));
    connect(copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(text()); });
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TElidedLabel::SetText(const QString &text, const QString &detail)
{
    detail_ = detail;
    setText(text);
    UpdateToolTip();
    update();
}

bool TElidedLabel::Elided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

// As high as a line of text, and as narrow as the layout likes.
QSize TElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() * 10 + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize TElidedLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void TElidedLabel::UpdateToolTip()
{
    QStringList tip;
    if (Elided())
        tip << text();
    if (!detail_.isEmpty())
        tip << detail_;
    setToolTip(tip.join(u'\n'));
}
