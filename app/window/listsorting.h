// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class TPacketListView;

// The packet list's header as a sort control: a click on a column sorts the list by it (each
// column by what it holds: numbers as numbers, addresses as addresses, times as times), a
// second click on the same column reverses the order, a third gives capture order back. The
// header shows the column and its direction while sorted. The current row stays in view.
class TListSorting : public QObject
{
    Q_OBJECT

public:
    // Works on the view's header and model (a TPacketListModel); owned by the view.
    explicit TListSorting(TPacketListView *view);

    // Sorts by the column as a click would leave it: -1 for capture order.
    void SortBy(int column, Qt::SortOrder order);

private:
    void SectionClicked(int column);
    void ShowIndicator(int column, Qt::SortOrder order);

    TPacketListView *view_;
};
