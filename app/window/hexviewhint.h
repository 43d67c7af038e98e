// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

class THexEditor;

// What the window's hex view shows while it holds no byte: a line that says how to fill it, in
// place of the empty grid's lone offset ("0x0:"), which tells a newcomer nothing. It lies over
// the view's rows (a child of the view, placed on its viewport) and lets the mouse through.
class THexViewHint : public QLabel
{
    Q_OBJECT

public:
    explicit THexViewHint(THexEditor *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Follow();

    THexEditor *view_;
};
