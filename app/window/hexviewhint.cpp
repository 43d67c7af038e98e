// SPDX-License-Identifier: MIT
#include "hexviewhint.h"

#include "hexview/hexeditor.h"

#include <QEvent>

THexViewHint::THexViewHint(THexEditor *view)
    : QLabel(QStringLiteral("Elija una fila de la lista para ver aquí sus bytes."), view)
    , view_(view)
{
    setObjectName(QStringLiteral("HexViewHint"));
    setFont(view->font());
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(4);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, view->viewport()->palette().color(QPalette::Base));
    colours.setColor(QPalette::WindowText, QColor(96, 96, 96));
    setPalette(colours);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view, &THexEditor::stateChanged, this, &THexViewHint::Follow);
    Follow();
}

void THexViewHint::Follow()
{
    setGeometry(view_->viewport()->geometry());
    setVisible(view_->DataSize() <= 0);
}

// Over the rows wherever they are: the view's frame and scroll bars move them.
bool THexViewHint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move
        || event->type() == QEvent::LayoutRequest)
        setGeometry(view_->viewport()->geometry());
    return QLabel::eventFilter(watched, event);
}
