// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button whose caption stays exactly as given (text() is the caption, with no "&"),
// while one of its letters is drawn underlined and Alt with that letter presses it, as a "&"
// in the caption would do. For the classic buttons, whose captions are fixed texts.
class TMnemonicButton : public QPushButton
{
    Q_OBJECT

public:
    // `mnemonic` is the index in `caption` of the letter to underline.
    TMnemonicButton(const QString &caption, int mnemonic, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString marked_; // the caption with "&" before its mnemonic letter
};
