// SPDX-License-Identifier: MIT
#pragma once

#include <QMenu>

class QHeaderView;

// "Columnas": one checkable entry a column of a header, named by the model's caption, that
// shows or hides the column. Columns the model adds later get entries of their own; the last
// column shown cannot be hidden.
class TColumnMenu : public QMenu
{
    Q_OBJECT

public:
    TColumnMenu(QHeaderView *header, QWidget *parent = nullptr);

private:
    void Rebuild();
    void Toggle(int section, bool shown);
    void KeepOneShown();

    QHeaderView *header_;
};
