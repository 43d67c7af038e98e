// SPDX-License-Identifier: MIT
#include "traffichistory.h"

#include "capture/packetcopy.h"

#include <algorithm>

namespace {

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
    auto at = std::lower_bound(seconds_.begin(), seconds_.end(), second, Before);
    if (at->Second != second)
        at = seconds_.insert(at, {second, {}});
    at->Count.Add(bytes);
}

void TTrafficHistory::Clear()
{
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
        peak.Datagrams = std::max(peak.Datagrams, at->Count.Datagrams);
        peak.Bytes = std::max(peak.Bytes, at->Count.Bytes);
    }
    return peak;
}
