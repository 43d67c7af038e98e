// SPDX-License-Identifier: MIT
#pragma once

#include "trafficrecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Datagrams and bytes per second of capture time, for the traffic graph. Seconds are kept in
// order, only those with traffic; a datagram of a second already kept adds to it at once (the
// newest one in constant time, an earlier one by a binary search and, for a second not yet
// kept, an insertion). A second costs 24 bytes, whatever its traffic.
class TTrafficHistory
{
public:
    struct TSecond
    {
        std::int64_t Second = 0; // seconds since the epoch, rounded down
        TTrafficCount Count;
    };

    void Add(std::int64_t timestampUs, std::uint32_t bytes);
    void Clear();

    const std::vector<TSecond> &Seconds() const { return seconds_; }
    bool IsEmpty() const { return seconds_.empty(); }
    // The traffic of the seconds in [first, end).
    TTrafficCount Sum(std::int64_t first, std::int64_t end) const;
    // The busiest second's count.
    TTrafficCount Peak(std::int64_t first, std::int64_t end) const;

    // Datagrams and bytes per second over [first, end) cut into `columns` equal spans (a graph's
    // columns): each span's traffic divided by the seconds it covers, so that a column of ten
    // seconds and one of a tenth of a second are on the same scale.
    struct TRate
    {
        double Datagrams = 0;
        double Bytes = 0;
    };
    std::vector<TRate> Rates(std::int64_t first, std::int64_t end, int columns) const;
    std::size_t AllocatedBytes() const { return seconds_.capacity() * sizeof(TSecond); }

private:
    std::vector<TSecond> seconds_;
};
