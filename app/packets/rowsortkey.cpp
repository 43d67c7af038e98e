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
// name (an empty cell) first, in numeric order among themselves.
struct TProtocolRanks
{
    std::array<std::uint16_t, 256> Rank{};

    TProtocolRanks()
    {
        std::array<std::uint8_t, 256> numbers;
        for (int i = 0; i < 256; ++i)
            numbers[std::size_t(i)] = std::uint8_t(i);
        std::stable_sort(numbers.begin(), numbers.end(), [](std::uint8_t a, std::uint8_t b) {
            return std::strcmp(ProtocolNameOf(a), ProtocolNameOf(b)) < 0;
        });
        for (int place = 0; place < 256; ++place)
            Rank[numbers[std::size_t(place)]] = std::uint16_t(place);
    }
};

const TProtocolRanks &ProtocolRanks()
{
    static const TProtocolRanks ranks;
    return ranks;
}

TRowKey AddressKey(bool present, std::uint32_t address)
{
    TRowKey key;
    if (!present)
        return key;
    const TNetAddress value = TNetAddress::IPv4(address);
    // The family and the first 7 bytes, the next 8, the last: big-endian words keep the bytes'
    // order.
    std::uint64_t words[3] = {value.Family, 0, 0};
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
    key.Words[0] = value < 0 ? 0 : std::uint64_t(value) + 1;
    return key;
}

} // namespace

TRowKey RowSortKey(int column, const PacketCopy &copy)
{
    return RowSortKey(column, DecodeFields(copy.Bytes, copy.Length, copy.TimestampUs));
}

TRowKey RowSortKey(int column, const PacketFields &fields)
{
    switch (column) {
    case PacketTexts::Time: {
        TRowKey key;
        key.Words[0] = std::uint64_t(fields.TimestampUs) ^ (std::uint64_t(1) << 63);
        return key;
    }
    case PacketTexts::SourceAddress:
        return AddressKey(fields.HasSource, fields.Source);
    case PacketTexts::DestinationAddress:
        return AddressKey(fields.HasDestination, fields.Destination);
    case PacketTexts::Protocol:
        return NumberKey(fields.Protocol < 0 ? -1
                                             : ProtocolRanks().Rank[std::uint8_t(fields.Protocol)]);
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
