// SPDX-License-Identifier: MIT
#include "traffickeeper.h"

#include "packetlistmodel.h"

#include <algorithm>

void TTrafficKeeper::TCounted::Count(const std::optional<TTrafficSample> &sample)
{
    if (sample)
        Totals.Add(*sample);
    else
        ++Uncounted;
}

void TTrafficKeeper::TCounted::Clear()
{
    Totals.Clear();
    Uncounted = 0;
}

TTrafficKeeper::TTrafficKeeper(const TPacketListModel &list, QObject *parent)
    : QObject(parent)
    , list_(list)
{
    connect(&list, &TPacketListModel::RowsCommitted, this, &TTrafficKeeper::RowsCommitted);
    connect(&list, &QAbstractItemModel::modelReset, this, &TTrafficKeeper::ListReset);
    connect(&list, &TPacketListModel::RowsDropped, this, &TTrafficKeeper::RowsDropped);
    // Rows the list held before the keeper came.
    RowsCommitted(0, list.TotalRows());
}

const TTrafficTotals &TTrafficKeeper::Totals() const
{
    return Separate() ? shown_.Totals : all_.Totals;
}

std::uint64_t TTrafficKeeper::Uncounted() const
{
    return Separate() ? shown_.Uncounted : all_.Uncounted;
}

// The shown rows need totals of their own only while a filter hides some.
bool TTrafficKeeper::Separate() const
{
    return shownOnly_ && !list_.DisplayFilter().IsEmpty();
}

void TTrafficKeeper::SetShownOnly(bool on)
{
    if (on == shownOnly_)
        return;
    const bool wasSeparate = Separate();
    shownOnly_ = on;
    if (!wasSeparate && !Separate())
        return;
    emit AboutToReset();
    CountShown();
    emit WasReset();
}

void TTrafficKeeper::RowsCommitted(int first, int end)
{
    for (int row = std::max(first, countedRows_); row < end; ++row)
        all_.Count(list_.TrafficSample(row));
    countedRows_ = std::max(countedRows_, end);
    CountNewShown();
}

// The keep limit let the oldest rows go: they stay counted, as the traffic seen since the list
// began, and the places of the rows counted move down with them.
void TTrafficKeeper::RowsDropped(int rows, int shown)
{
    countedRows_ = std::max(0, countedRows_ - rows);
    countedShown_ = std::max(0, countedShown_ - shown);
}

// The list was cleared, or its filter changed (the rows stay, but which are shown may not).
void TTrafficKeeper::ListReset()
{
    const bool cleared = list_.TotalRows() < countedRows_;
    if (!cleared && !shownOnly_)
        return;
    emit AboutToReset();
    if (cleared) {
        all_.Clear();
        countedRows_ = 0;
        RowsCommitted(0, list_.TotalRows());
    }
    CountShown();
    emit WasReset();
}

void TTrafficKeeper::CountShown()
{
    shown_.Clear();
    countedShown_ = 0;
    CountNewShown();
}

void TTrafficKeeper::CountNewShown()
{
    if (!Separate())
        return;
    const int shown = list_.ShownCount();
    for (; countedShown_ < shown; ++countedShown_)
        shown_.Count(list_.TrafficSample(list_.ShownSourceRow(countedShown_)));
}
