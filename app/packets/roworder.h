// SPDX-License-Identifier: MIT
#pragma once

#include "rowsortkey.h"

#include <QtCore/qnamespace.h>

#include <functional>
#include <vector>

// The order in which the packet list shows its rows while it is sorted by a column: the rows
// (by their places among all rows) one after another as views see them. Rows of equal keys keep
// capture order in both directions, so that a sort is the same whenever it is made. Keys are
// not kept: they are read from the rows when needed (a sort reads each once, a row placed or
// found reads about log2(rows) of them), so the order costs 4 bytes a row. No model and no
// widget inside; TPacketListModel consults it.
class TRowOrder
{
public:
    // A row's key in the column sorted by.
    using TKeyOf = std::function<TRowKey(int row)>;

    // The column sorted by; -1 in capture order, when the order holds no rows.
    int Column() const { return column_; }
    Qt::SortOrder Order() const { return order_; }
    bool IsSorted() const { return column_ >= 0; }

    // Sorts the rows by the column's keys. Rows come in capture order.
    void Sort(int column, Qt::SortOrder order, std::vector<int> rows, const TKeyOf &keyOf);
    // Back to capture order; no rows are kept.
    void Unsort();
    // Forgets the rows and keeps the column, for the rows to come.
    void ClearRows() { std::vector<int>().swap(rows_); }
    // The first `count` rows of the list went (a keep limit): they leave the order, and every
    // other row's place among all rows moves down as many; the order stays as it was.
    void DropFirst(int count);

    int Count() const { return int(rows_.size()); }
    int At(int place) const { return rows_[std::size_t(place)]; }
    // The place of a row, by a binary search on its key; -1 when it is not in the order.
    int Find(int row, const TKeyOf &keyOf) const;

    // Rows later than all rows held, in capture order: appended at the end, as views are told
    // first, and then put in their places by PlaceAppended.
    void Append(const std::vector<int> &rows)
    {
        rows_.insert(rows_.end(), rows.begin(), rows.end());
    }
    // Where PlaceAppended put the appended rows.
    struct TPlaced
    {
        // For each appended row, in the order appended, its place in the new order.
        std::vector<int> NewPlaces;
        // For each appended row, in the new order, how many of the rows held before come before
        // it (ascending): a held row at place p is at p + (number of entries <= p) afterwards.
        std::vector<int> OldRowsBefore;
    };
    // Puts the rows after the first `held` (those appended) in their places.
    TPlaced PlaceAppended(int held, const TKeyOf &keyOf);
    // The place after PlaceAppended of what was at `place` before it.
    static int PlaceAfter(const TPlaced &placed, int held, int place);

    std::size_t AllocatedBytes() const { return rows_.capacity() * sizeof(int); }

private:
    // Whether row a, of key ka, comes before row b, of key kb.
    bool Before(const TRowKey &ka, int a, const TRowKey &kb, int b) const;

    int column_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    std::vector<int> rows_;
};
