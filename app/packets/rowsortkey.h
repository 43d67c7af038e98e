// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

// What a row is sorted by in one column of the packet list, as three unsigned words compared in
// turn, so that every column sorts by what it means: times as times, addresses as addresses
// (family, then byte by byte: 10.0.0.9 before 10.0.0.10), sizes and ports as numbers, protocols
// by the name shown. A field the row does not hold (an empty cell) comes before every value.
struct TRowKey
{
    std::array<std::uint64_t, 3> Words{};

    bool operator==(const TRowKey &) const = default;
    bool operator<(const TRowKey &other) const { return Words < other.Words; }
};

struct PacketFields;

// The key of a row's datagram in a column of the list (PacketTexts::Column); columns with no
// key of their own give the same key for every row, which leaves them in capture order. From
// the datagram's fields, which the list keeps without the bytes.
TRowKey RowSortKey(int column, const PacketFields &fields);
