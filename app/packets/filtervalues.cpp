// SPDX-License-Identifier: MIT
#include "filtervalues.h"

#include "ipheader.h"
#include "netaddress.h"

#include <QList>

#include <QtEndian>

#include <algorithm>

// Turns the text of a filter term's value into numbers, ranges, address prefixes and protocol
// numbers, with nullopt for text that does not parse. ReadFilterNumber is the base reader: ranges,
// dotted addresses and prefix lengths go through it, so its digits-only and length rules hold for
// them too. IPv4 addresses are put together in host order, where shifts follow the written order
// of the bytes, and turned to network order on return. ReadIpPrefix picks the family and builds
// the prefix that ContainsSource and ContainsDestination later test against a row.
std::optional<std::int64_t> ReadFilterNumber(QStringView text, bool asShown)
{
    // Ten digits reach at most 9999999999, so the sum below cannot overflow 64 bits. With asShown
    // a lone "0" passes, while "00" and "01" do not.
    if (text.isEmpty() || text.size() > 10 || (asShown && text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<TNumberRange>
ReadNumberComparison(TFilterComparison comparison, QStringView value, std::int64_t largest)
{
    using C = TFilterComparison;
    if (comparison == C::Equal) {
        // Only the first dash splits: "1-2-3" leaves "2-3" as the upper end, which fails on its
        // dash, and "-5" fails on its empty lower end. Without a dash both ends are the same
        // number, so "80" becomes 80..80.
        const qsizetype dash = value.indexOf(u'-');
        const auto low = ReadFilterNumber(dash < 0 ? value : value.left(dash), false);
        const auto high = dash < 0 ? low : ReadFilterNumber(value.mid(dash + 1), false);
        if (!low || !high || *low > *high || *high > largest)
            return std::nullopt;
        return TNumberRange{*low, *high};
    }
    const auto number = ReadFilterNumber(value, false);
    if (!number || *number > largest)
        return std::nullopt;
    switch (comparison) {
    case C::Less:
        // "< 0" gives 0..-1, a range that holds no number, rather than a failure to read. ">
        // largest" likewise ends up with Low one above High.
        return TNumberRange{0, *number - 1};
    case C::LessOrEqual:
        return TNumberRange{0, *number};
    case C::Greater:
        return TNumberRange{*number + 1, largest};
    case C::GreaterOrEqual:
        return TNumberRange{*number, largest};
    default:
        return std::nullopt;
    }
}

std::optional<std::uint32_t> ReadFilterAddress(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t hostOrder = 0;
    for (const QStringView part : parts) {
        const std::optional<std::int64_t> value = ReadFilterNumber(part, true);
        if (!value || *value > 255)
            return std::nullopt;
        hostOrder = hostOrder << 8 | std::uint32_t(*value);
    }
    return qToBigEndian(hostOrder);
}

std::optional<TAddressPrefix> ReadAddressPrefix(QStringView text, bool shortForm)
{
    const qsizetype slash = text.indexOf(u'/');
    const QStringView address = slash < 0 ? text : text.left(slash);
    std::uint32_t hostOrder = 0;
    int bits = 32;
    if (const auto whole = ReadFilterAddress(address)) {
        hostOrder = qFromBigEndian(*whole);
    } else {
        // "127.0" or "127.0.": whole leading bytes, only where asked and with no length.
        if (!shortForm || slash >= 0)
            return std::nullopt;
        QStringView numbers = address;
        if (numbers.endsWith(u'.'))
            numbers.chop(1);
        const QList<QStringView> parts = numbers.split(u'.');
        // "10.1.2.3." gets here too, since its trailing dot makes five parts for
        // ReadFilterAddress; without the dot it has four and is refused.
        if (parts.size() > 3)
            return std::nullopt;
        for (const QStringView part : parts) {
            const std::optional<std::int64_t> value = ReadFilterNumber(part, true);
            if (!value || *value > 255)
                return std::nullopt;
            hostOrder = hostOrder << 8 | std::uint32_t(*value);
        }
        bits = int(parts.size()) * 8;
        // The bytes were gathered at the low end: "10.1" is 0x0A01 with 16 bits, and moves up to
        // 0x0A010000.
        hostOrder <<= 32 - bits;
    }
    if (slash >= 0) {
        const auto length = ReadFilterNumber(text.mid(slash + 1), true);
        if (!length || *length > 32)
            return std::nullopt;
        bits = int(*length);
    }
    // Shifting a 32-bit value by 32 is undefined, so length 0 gets its mask separately; it matches
    // every IPv4 address. Length 20 shifts by 12 and gives 0xFFFFF000.
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
    return TAddressPrefix{qToBigEndian(hostOrder & mask), qToBigEndian(mask)};
}

namespace {

// Whether an address of the row lies in the prefix: only one of the prefix's family does.
bool PrefixHolds(const TIpPrefix &prefix,
                 bool present,
                 bool ipv6,
                 std::uint32_t address,
                 const std::array<std::uint8_t, 16> &address6)
{
    if (!present || ipv6 != (prefix.Version == 6))
        return false;
    if (prefix.Version == 4)
        return prefix.IPv4.Contains(address);
    // Compares byte by byte, the last one perhaps in part: with 20 bits, bytes 0 and 1 use mask
    // 0xFF and byte 2 has width 4, mask 0xF0. With 0 bits the loop does not run and every IPv6
    // address matches.
    for (int bit = 0; bit < prefix.Bits; bit += 8) {
        const int width = std::min(8, prefix.Bits - bit);
        const std::uint8_t mask = std::uint8_t(0xFF << (8 - width));
        if ((address6[std::size_t(bit / 8)] & mask) != prefix.IPv6[std::size_t(bit / 8)])
            return false;
    }
    return true;
}

} // namespace

bool TIpPrefix::ContainsSource(const PacketFields &fields) const
{
    return PrefixHolds(*this, fields.HasSource, fields.IsIPv6(), fields.Source, fields.Source6);
}

bool TIpPrefix::ContainsDestination(const PacketFields &fields) const
{
    return PrefixHolds(*this, fields.HasDestination, fields.IsIPv6(), fields.Destination,
                       fields.Destination6);
}

std::optional<TIpPrefix> ReadIpPrefix(QStringView text, bool shortForm)
{
    TIpPrefix prefix;
    if (!text.contains(u':')) {
        const std::optional<TAddressPrefix> inet = ReadAddressPrefix(text, shortForm);
        if (!inet)
            return std::nullopt;
        prefix.IPv4 = *inet;
        return prefix;
    }
    const qsizetype slash = text.indexOf(u'/');
    const QStringView address = slash < 0 ? text : text.left(slash);
    const TNetAddress parsed = TNetAddress::FromText(address);
    if (parsed.Family != TNetAddress::FamilyIPv6)
        return std::nullopt;
    prefix.Version = 6;
    prefix.IPv6 = parsed.Bytes;
    if (slash >= 0) {
        const auto length = ReadFilterNumber(text.mid(slash + 1), true);
        if (!length || *length > 128)
            return std::nullopt;
        prefix.Bits = int(*length);
    }
    // PrefixHolds masks the row's bytes but not the prefix's, so the bits beyond the length must
    // be cleared here. For bit 20 that is 0x08 in byte 2.
    for (int bit = 0; bit < 128; ++bit) {
        if (bit >= prefix.Bits)
            prefix.IPv6[std::size_t(bit / 8)] &= std::uint8_t(~(0x80 >> (bit % 8)));
    }
    return prefix;
}

std::optional<std::int32_t> ReadProtocolName(QStringView text)
{
    for (const TProtocolName &entry : ProtocolNames) {
        // The whole name must match. "ICMPv6" is not in the table, so it gives nullopt.
        if (text.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
            return entry.Number;
    }
    return std::nullopt;
}
