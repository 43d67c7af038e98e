// SPDX-License-Identifier: MIT
#include "rowsortkey.h"

#include "ipheader.h"
#include "netaddress.h"
#include "packetfields.h"
#include "packettexts.h"

#include <algorithm>
#include <cstring>

namespace {

// Each protocol number's place when the names the list shows are sorted, numbers without a
// name (an empty cell) first, in numeric order among themselves. IPv6's ICMPv6 (a name IPv4's
// 58 does not have) takes the last entry, 256.
struct TProtocolRanks
{
    static constexpr int Icmpv6 = 256;
    std::array<std::uint16_t, 257> Rank{};

    // Sorts the 257 entries by name, then inverts the result: entries maps a place to a number,
    // Rank maps a number to its place.
    TProtocolRanks()
    {
        // Entry 256 is tested before the cast, since it does not fit in a std::uint8_t and would
        // wrap to protocol 0.
        const auto name = [](int entry) {
            return entry == Icmpv6 ? ProtocolNameOf(58, 6) : ProtocolNameOf(std::uint8_t(entry));
        };
        std::array<int, 257> entries;
        for (int i = 0; i < 257; ++i)
            entries[std::size_t(i)] = i;
        // Stability keeps entries with equal names in numeric order; std::sort could leave them in
        // any order.
        std::stable_sort(entries.begin(), entries.end(),
                         [&name](int a, int b) { return std::strcmp(name(a), name(b)) < 0; });
        for (int place = 0; place < 257; ++place)
            Rank[std::size_t(entries[std::size_t(place)])] = std::uint16_t(place);
    }
};

const TProtocolRanks &ProtocolRanks()
{
    // Built at the first call only; C++ makes this initialization safe when several threads arrive
    // together.
    static const TProtocolRanks ranks;
    return ranks;
}

TRowKey AddressKey(bool present, const TNetAddress &value)
{
    TRowKey key;
    if (!present)
        return key;
    // The family and the first 7 bytes, the next 8, the last: big-endian words keep the bytes'
    // order.
    std::uint64_t words[3] = {value.Family, 0, 0};
    // Bytes 0 to 6 go to word 0, 7 to 14 to word 1 and 15 to word 2. Seven shifts of 8 move the
    // family up 56 bits, above the address bytes, so it is compared first.
    for (int i = 0; i < 16; ++i) {
        const int word = i < 7 ? 0 : i < 15 ? 1 : 2;
        words[word] = (words[word] << 8) | value.Bytes[std::size_t(i)];
    }
    key.Words = {words[0], words[1], words[2]};
    return key;
}

TRowKey NumberKey(std::int64_t value)
{
    TRowKey key;
    // Zero is kept for an absent value: -1 gives 0, 0 gives 1 and 443 gives 444. The cast comes
    // before the addition, so the largest std::int64_t does not overflow.
    key.Words[0] = value < 0 ? 0 : std::uint64_t(value) + 1;
    return key;
}

} // namespace

TRowKey RowSortKey(int column, const PacketFields &fields)
{
    switch (column) {
    case PacketTexts::Time: {
        TRowKey key;
        // Flipping the sign bit makes unsigned order match signed order: -1 becomes
        // 0x7FFFFFFFFFFFFFFF, just below 0, which becomes 0x8000000000000000.
        key.Words[0] = std::uint64_t(fields.TimestampUs) ^ (std::uint64_t(1) << 63);
        return key;
    }
    case PacketTexts::SourceAddress:
        return AddressKey(fields.HasSource, fields.IsIPv6() ? TNetAddress::IPv6(fields.Source6)
                                                            : TNetAddress::IPv4(fields.Source));
    case PacketTexts::DestinationAddress:
        return AddressKey(fields.HasDestination, fields.IsIPv6()
                                                     ? TNetAddress::IPv6(fields.Destination6)
                                                     : TNetAddress::IPv4(fields.Destination));
    case PacketTexts::Protocol:
        // A negative protocol must leave here, before it could index Rank.
        if (fields.Protocol < 0)
            return NumberKey(-1);
        return NumberKey(ProtocolRanks().Rank[fields.IsIPv6() && fields.Protocol == 58
                                                  ? std::size_t(TProtocolRanks::Icmpv6)
                                                  : std::size_t(fields.Protocol)]);
    case PacketTexts::Size:
        return NumberKey(fields.Size);
    case PacketTexts::SourcePort:
        return NumberKey(fields.SourcePort);
    case PacketTexts::DestinationPort:
        return NumberKey(fields.DestinationPort);
    default:
        return TRowKey();
    }
}
