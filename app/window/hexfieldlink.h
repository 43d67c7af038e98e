// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class TDetailPane;
class THexEditor;

// Keeps the detail pane and the hex view in step: a field chosen in the pane selects its bytes
// in the hex view (SelStart its first, SelEnd its last), and a move of the hex view's
// cursor made there chooses the innermost field the byte lies in. A move the pane itself caused
// does not choose again, so choosing a protocol keeps the protocol chosen.
class THexFieldLink : public QObject
{
    Q_OBJECT

public:
    THexFieldLink(TDetailPane *pane, THexEditor *hexView, QObject *parent = nullptr);

private:
    void SelectBytes(int offset, int length);
    void CursorMoved(int position);

    TDetailPane *pane_;
    THexEditor *hexView_;
    bool selecting_ = false;
};
