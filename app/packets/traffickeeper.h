// SPDX-License-Identifier: MIT
#pragma once

#include "traffictotals.h"

#include <QObject>

#include <cstdint>
#include <optional>

class TPacketListModel;

// Keeps the traffic totals of a packet list as its rows are committed: each new row is counted
// once, as it comes (constant work per row, never a pass over the rows on a refresh). The
// totals start again with the list ("Limpiar lista", a file opened); rows a keep limit drops
// stay counted, as traffic seen since then. With ShownOnly they count
// only the rows the display filter shows: a change of filter counts the rows it shows once
// more, and rows committed later are counted when the filter shows them. No widget inside.
class TTrafficKeeper : public QObject
{
    Q_OBJECT

public:
    explicit TTrafficKeeper(const TPacketListModel &list, QObject *parent = nullptr);

    // The totals asked for: of every row, or with ShownOnly of the rows shown.
    const TTrafficTotals &Totals() const;
    // Rows that are in the totals' reach but count nowhere, their bytes holding no sound IPv4
    // header (see TrafficSampleOf).
    std::uint64_t Uncounted() const;

    bool ShownOnly() const { return shownOnly_; }
    void SetShownOnly(bool on);

signals:
    // Totals() is about to start again, and has: records read before are gone. Between the two
    // it must not be read.
    void AboutToReset();
    void WasReset();

private:
    struct TCounted
    {
        TTrafficTotals Totals;
        std::uint64_t Uncounted = 0;

        void Count(const std::optional<TTrafficSample> &sample);
        void Clear();
    };

    void RowsCommitted(int first, int end);
    void RowsDropped(int rows, int shown);
    void ListReset();
    // The rows the filter shows, counted again from the first.
    void CountShown();
    // The rows the filter shows that are not counted yet, when the shown rows count apart.
    void CountNewShown();
    bool Separate() const;

    const TPacketListModel &list_;
    TCounted all_;
    TCounted shown_; // with ShownOnly under a filter; otherwise empty
    int countedRows_ = 0;
    int countedShown_ = 0;
    bool shownOnly_ = false;
};
