// SPDX-License-Identifier: MIT
#include "fieldmark.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>

void MarkField(QLineEdit *field, const QString &reason, const QString &usualTip)
{
    // An empty style sheet takes an earlier tint away.
    field->setStyleSheet(reason.isEmpty() ? QString()
                                          : QStringLiteral("QLineEdit { background: #ffd8d8; }"));
    field->setToolTip(reason.isEmpty() ? usualTip : reason);
}

// QLineEdit draws text formats handed to it as an input method's, placed relative to the cursor.
void UnderlineSpans(QLineEdit *field, const QList<QPair<int, int>> &spans)
{
    QList<QInputMethodEvent::Attribute> formats;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wavy.setUnderlineColor(Qt::red);
    // `start` counts from the beginning of the text, the attribute from the cursor: a span at 4
    // with the cursor at 10 is passed as -6.
    for (const auto &[start, length] : spans)
        formats << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                start - field->cursorPosition(), length, wavy);
    // The event has no text of its own, so the field's content stays. It is sent for an empty list
    // too, which clears earlier underlines.
    QInputMethodEvent event(QString(), formats);
    QCoreApplication::sendEvent(field, &event);
}
