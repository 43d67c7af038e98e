// SPDX-License-Identifier: MIT
#include "roworder.h"

#include <algorithm>

namespace {

// Holds a key beside its row while sorting, so that keyOf runs once per row and not at each
// comparison.
struct TKeyedRow
{
    TRowKey Key;
    int Row;
};

} // namespace

bool TRowOrder::Before(const TRowKey &ka, int a, const TRowKey &kb, int b) const
{
    // The direction turns only the keys round; equal keys fall through to the row number, which
    // makes the order total.
    if (ka != kb)
        return order_ == Qt::AscendingOrder ? ka < kb : kb < ka;
    return a < b;
}

void TRowOrder::Sort(int column, Qt::SortOrder order, std::vector<int> rows, const TKeyOf &keyOf)
{
    column_ = column;
    order_ = order;
    std::vector<TKeyedRow> keyed;
    keyed.reserve(rows.size());
    for (const int row : rows)
        keyed.push_back({keyOf(row), row});
    std::sort(keyed.begin(), keyed.end(), [this](const TKeyedRow &a, const TKeyedRow &b) {
        return Before(a.Key, a.Row, b.Key, b.Row);
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].Row;
    rows.shrink_to_fit();
    rows_ = std::move(rows);
}

void TRowOrder::Unsort()
{
    column_ = -1;
    order_ = Qt::AscendingOrder;
    std::vector<int>().swap(rows_);
}

int TRowOrder::Find(int row, const TKeyOf &keyOf) const
{
    const TRowKey key = keyOf(row);
    // Relies on rows_ being sorted by these same keys: if a held row's key has changed since, the
    // search can miss it.
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), row, [&](int held, int) {
        return Before(keyOf(held), held, key, row);
    });
    return at != rows_.end() && *at == row ? int(at - rows_.begin()) : -1;
}

// With held rows 0 and 1 of keys 10 and 30, and appended rows 2 and 3 of keys 20 and 5, ascending,
// the order becomes 3, 0, 2, 1. OldRowsBefore is then {0, 1} and NewPlaces {2, 0}.
TRowOrder::TPlaced TRowOrder::PlaceAppended(int held, const TKeyOf &keyOf)
{
    TPlaced placed;
    std::vector<TKeyedRow> keyed;
    keyed.reserve(rows_.size() - std::size_t(held));
    for (auto at = rows_.begin() + held; at != rows_.end(); ++at)
        keyed.push_back({keyOf(*at), *at});
    // Only the sorted part may remain for the binary searches below.
    rows_.resize(std::size_t(held));
    if (keyed.empty())
        return placed;
    // Indices are sorted instead of keyed itself, because NewPlaces is given in the order
    // appended.
    std::vector<std::size_t> byKey(keyed.size());
    for (std::size_t i = 0; i < byKey.size(); ++i)
        byKey[i] = i;
    std::sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) {
        return Before(keyed[a].Key, keyed[a].Row, keyed[b].Key, keyed[b].Row);
    });
    // Each new row goes after every held row that comes before it; the searches narrow, as the
    // new rows come in order.
    placed.OldRowsBefore.reserve(byKey.size());
    auto from = rows_.begin();
    for (const std::size_t i : byKey) {
        from = std::partition_point(from, rows_.end(), [&](int row) {
            return Before(keyOf(row), row, keyed[i].Key, keyed[i].Row);
        });
        placed.OldRowsBefore.push_back(int(from - rows_.begin()));
    }
    // Merged in place from the back: each held row moves up by the new rows placed before it.
    placed.NewPlaces.resize(keyed.size());
    std::size_t heldEnd = rows_.size();
    rows_.resize(rows_.size() + byKey.size());
    // Going from the last new row down, each held row moves once, straight to its final place, and
    // none is overwritten before it has moved.
    for (std::size_t n = byKey.size(); n-- > 0;) {
        const std::size_t before = std::size_t(placed.OldRowsBefore[n]);
        std::move_backward(rows_.begin() + std::ptrdiff_t(before),
                           rows_.begin() + std::ptrdiff_t(heldEnd),
                           rows_.begin() + std::ptrdiff_t(heldEnd + n + 1));
        rows_[before + n] = keyed[byKey[n]].Row;
        placed.NewPlaces[byKey[n]] = int(before + n);
        heldEnd = before;
    }
    return placed;
}

int TRowOrder::PlaceAfter(const TPlaced &placed, int held, int place)
{
    if (place >= held)
        return placed.NewPlaces[std::size_t(place - held)];
    // Counts the entries not above place: with {0, 1}, held place 0 goes to 1 and place 1 to 3.
    const auto before
        = std::upper_bound(placed.OldRowsBefore.begin(), placed.OldRowsBefore.end(), place);
    return place + int(before - placed.OldRowsBefore.begin());
}

void TRowOrder::DropFirst(int count)
{
    // Erasing keeps the remaining sequence, and lowering all rows equally keeps ties in order:
    // dropping 2 from 3, 0, 2, 1 leaves 1, 0.
    std::erase_if(rows_, [count](int row) { return row < count; });
    for (int &row : rows_)
        row -= count;
}
