// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QLineEdit;

// A field whose text will not do is tinted, with the reason as its tooltip; with no reason it
// shows its usual tooltip.
void MarkField(QLineEdit *field, const QString &reason, const QString &usualTip);

// Underlines the spans (start, length) of the field's text with a red wave, or none.
void UnderlineSpans(QLineEdit *field, const QList<QPair<int, int>> &spans);
