// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QFont;
class THexEditor;

// The font of the window's hex view: chosen in the font dialog, or made a pixel larger or
// smaller (from 8 to 48 pixels).
class THexFontControl : public QObject
{
    Q_OBJECT

public:
    explicit THexFontControl(THexEditor *view, QObject *parent = nullptr);

    void Choose();
    void Larger() { Resize(+1); }
    void Smaller() { Resize(-1); }
    void SetFont(const QFont &font);

private:
    void Resize(int step);

    THexEditor *view_;
};
