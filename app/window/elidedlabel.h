// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A one-line label that never asks for the width of its text: a text longer than the label is
// drawn cut short with "…", and the whole of it is the label's tooltip, so that a long message
// neither widens nor blocks the window. text() is always the whole text, and the label's menu
// ("Copiar el texto") copies it.
class TElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // Sets the text; `detail`, when given, is added below it in the tooltip (the words of the
    // library or the system that the text puts in Spanish, say).
    void SetText(const QString &text, const QString &detail = QString());
    // True when the text is drawn cut short.
    bool Elided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateToolTip();

    QString detail_;
};
