// SPDX-License-Identifier: MIT
#include "listsorting.h"

#include "packetlistview.h"
#include "packets/packetlistmodel.h"

#include <QHeaderView>

TListSorting::TListSorting(TPacketListView *view)
    : QObject(view)
    , view_(view)
{
    QHeaderView *header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TListSorting::SectionClicked);
}

void TListSorting::SectionClicked(int column)
{
    const TRowOrder &order = view_->PacketList()->Order();
    if (!TPacketListModel::Sortable(column)) {
        // The header moved its indicator on the click: it goes back to the order that stands.
        ShowIndicator(order.Column(), order.Order());
        return;
    }
    if (order.Column() != column)
        SortBy(column, Qt::AscendingOrder);
    else if (order.Order() == Qt::AscendingOrder)
        SortBy(column, Qt::DescendingOrder);
    else
        SortBy(-1, Qt::AscendingOrder);
}

void TListSorting::SortBy(int column, Qt::SortOrder order)
{
    view_->PacketList()->sort(column, order);
    ShowIndicator(column, order);
    if (view_->currentIndex().isValid())
        view_->scrollTo(view_->currentIndex());
}

void TListSorting::ShowIndicator(int column, Qt::SortOrder order)
{
    QHeaderView *header = view_->horizontalHeader();
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, order);
}
