// SPDX-License-Identifier: MIT
#include "traffichistory.h"

#include "capture/packetcopy.h"

#include <algorithm>

namespace {

// Keeps traffic counts per second of capture time in a vector sorted by second, and answers sums,
// peaks and per-column rates over half-open ranges of seconds. Add keeps the vector in order with
// one entry per second, and the binary searches through Before in the three range readers depend
// on that. Seconds without traffic have no entry, so an empty range yields zeros.
bool Before(const TTrafficHistory::TSecond &second, std::int64_t value)
{
    return second.Second < value;
}

} // namespace

void TTrafficHistory::Add(std::int64_t timestampUs, std::uint32_t bytes)
{
    const std::int64_t second = FloorDivide(timestampUs, 1'000'000);
    if (seconds_.empty() || seconds_.back().Second < second) {
        seconds_.push_back({second, {}});
        seconds_.back().Count.Add(bytes);
        return;
    }
    if (seconds_.back().Second == second) {
        seconds_.back().Count.Add(bytes);
        return;
    }
    // The last entry is later than this second by now, so the search finds an element and `at` can
    // be read without a check against end().
    auto at = std::lower_bound(seconds_.begin(), seconds_.end(), second, Before);
    if (at->Second != second)
        at = seconds_.insert(at, {second, {}});
    at->Count.Add(bytes);
}

void TTrafficHistory::Clear()
{
    // Swapping with an empty vector gives the storage back; clear() would keep the capacity that
    // AllocatedBytes reports.
    std::vector<TSecond>().swap(seconds_);
}

TTrafficCount TTrafficHistory::Sum(std::int64_t first, std::int64_t end) const
{
    TTrafficCount sum;
    for (auto at = std::lower_bound(seconds_.begin(), seconds_.end(), first, Before);
         at != seconds_.end() && at->Second < end; ++at)
        sum = sum + at->Count;
    return sum;
}

TTrafficCount TTrafficHistory::Peak(std::int64_t first, std::int64_t end) const
{
    TTrafficCount peak;
    for (auto at = std::lower_bound(seconds_.begin(), seconds_.end(), first, Before);
         at != seconds_.end() && at->Second < end; ++at) {
        // The two maxima are taken apart, so they may come from different seconds.
        peak.Datagrams = std::max(peak.Datagrams, at->Count.Datagrams);
        peak.Bytes = std::max(peak.Bytes, at->Count.Bytes);
    }
    return peak;
}

std::vector<TTrafficHistory::TRate>
TTrafficHistory::Rates(std::int64_t first, std::int64_t end, int columns) const
{
    std::vector<TRate> rates(std::size_t(std::max(columns, 0)));
    if (columns <= 0 || end <= first)
        return rates;
    const double span = double(end - first) / columns; // seconds per column
    auto at = std::lower_bound(seconds_.begin(), seconds_.end(), first, Before);
    // A second lies in the column its start falls in; a column narrower than a second shares it
    // out by the part of the second it covers.
    for (; at != seconds_.end() && at->Second < end; ++at) {
        // Column positions as fractions: 10 seconds in 4 columns give a span of 2.5, so second 2
        // runs from 0.8 to 1.2 and leaves half its count in column 0 and half in column 1.
        const double from = double(at->Second - first) / span;
        const double to = double(at->Second + 1 - first) / span;
        for (int column = int(from); column < columns && column < to; ++column) {
            const double covered
                = std::min(to, double(column + 1)) - std::max(from, double(column));
            const double share = covered / (to - from);
            rates[std::size_t(column)].Datagrams += double(at->Count.Datagrams) * share;
            rates[std::size_t(column)].Bytes += double(at->Count.Bytes) * share;
        }
    }
    for (TRate &rate : rates) {
        rate.Datagrams /= span;
        rate.Bytes /= span;
    }
    return rates;
}
