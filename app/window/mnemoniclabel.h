// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A label whose text stays exactly as given (text() has no "&"), while one of its letters is
// drawn underlined and Alt with that letter moves the focus to its buddy, as a "&" in the text
// of a label with a buddy would do. For the classic labels, whose captions are fixed texts.
class TMnemonicLabel : public QLabel
{
    Q_OBJECT

public:
    // `mnemonic` is the index in `text` of the letter to underline.
    TMnemonicLabel(const QString &text, int mnemonic, QWidget *parent = nullptr);

    void SetBuddy(QWidget *buddy) { buddy_ = buddy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString marked_; // the text with "&" before its mnemonic letter
    QWidget *buddy_ = nullptr;
};
