// SPDX-License-Identifier: MIT
#include "hexprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

// Asks for an offset or a search pattern in a bar of child widgets and reports what the user does
// by signals alone. Open sets the bar up for one kind of question and shows it; Enter in the line
// then raises accepted, upon which the receiver can read Input, AsText and IgnoreCase and answer
// through ShowMessage. The bar filters the events of its line and check boxes, so Esc and F3 work
// whichever of them has the focus.
THexPrompt::THexPrompt(QWidget *parent)
    : QFrame(parent)
    , title_(new QLabel(this))
    , line_(new QLineEdit(this))
    , asText_(new QCheckBox(QStringLiteral("Texto"), this))
    , ignoreCase_(new QCheckBox(QStringLiteral("Sin distinguir mayúsculas"), this))
    , message_(new QLabel(this))
{
    // The bar is part of the window's furniture, not of the bytes: the application's font.
    setFont(QApplication::font());
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(title_);
    layout->addWidget(line_, 2);
    layout->addWidget(asText_);
    layout->addWidget(ignoreCase_);
    layout->addWidget(message_, 3);
    // The line keeps room for a pattern; a long message is cut rather than squeezing it.
    line_->setMinimumWidth(line_->fontMetrics().horizontalAdvance(QLatin1Char('w')) * 14);
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line_->installEventFilter(this);
    asText_->installEventFilter(this);
    ignoreCase_->installEventFilter(this);
    connect(line_, &QLineEdit::returnPressed, this, &THexPrompt::accepted);
    hide();
}

void THexPrompt::Open(Kind kind)
{
    // Both kinds share one line, so a change of kind swaps the texts: with "0x1C" typed for Go to
    // and "45 00" kept from Find, opening Find shows "45 00" and keeps "0x1C". The test needs the
    // old kind_, so it comes before the assignment.
    if (kind != kind_) {
        const QString shown = line_->text();
        line_->setText(otherText_);
        otherText_ = shown;
    }
    kind_ = kind;
    const bool find = kind == Kind::Find;
    title_->setText(find ? QStringLiteral("Buscar:") : QStringLiteral("Ir a:"));
    line_->setPlaceholderText(find ? QStringLiteral("45 00 ?? 28, o texto")
                                   : QStringLiteral("0x1C, 1Ch, 28, +16, -4"));
    // Wide enough for its hint, which says what it takes.
    const QFontMetrics metrics = line_->fontMetrics();
    line_->setMinimumWidth(std::max(metrics.horizontalAdvance(QLatin1Char('w')) * 14,
                                    metrics.horizontalAdvance(line_->placeholderText())
                                        + metrics.averageCharWidth() * 3));
    // Hidden boxes keep their state, so the next search starts with the same choices.
    asText_->setVisible(find);
    ignoreCase_->setVisible(find);
    message_->clear();
    show();
    raise();
    line_->setFocus();
    line_->selectAll();
}

QString THexPrompt::Input() const
{
    return line_->text();
}

bool THexPrompt::AsText() const
{
    return asText_->isChecked();
}

void THexPrompt::SetAsText(bool value)
{
    asText_->setChecked(value);
}

bool THexPrompt::IgnoreCase() const
{
    return ignoreCase_->isChecked();
}

void THexPrompt::SetIgnoreCase(bool value)
{
    ignoreCase_->setChecked(value);
}

void THexPrompt::ShowMessage(const QString &message)
{
    message_->setText(message);
    // The label may be cut, so the tip carries the whole text.
    message_->setToolTip(message);
}

QString THexPrompt::Message() const
{
    return message_->text();
}

void THexPrompt::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

bool THexPrompt::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            emit escaped();
            return true;
        }
        // F3 gives true and Shift+F3 false, whichever kind is shown; returning true keeps the key
        // from the child.
        if (key->key() == Qt::Key_F3) {
            emit findAgain(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
