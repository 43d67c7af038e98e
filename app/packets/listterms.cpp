// SPDX-License-Identifier: MIT
#include "listterms.h"

#include "filterrow.h"
#include "filtervalues.h"
#include "packettexts.h"

#include <QString>

namespace {

// Turns a filter term's value, or a bare word, into a test to be run on rows, reading the text
// once up front. A reader returns an empty TRowTest when its text or comparison does not fit,
// which is different from a test that matches no row. Otherwise the parsed prefix, range or number
// is captured by value, since the text view need not outlive the call. The tests look only at
// row.Fields(), and the helpers in the unnamed namespace let a term and its bare-word form build
// the same test.
constexpr std::int64_t LargestPort = 65535;
constexpr std::int64_t LargestLength = 9999999999; // ten digits, as ReadFilterNumber takes

// Rows from or to an address of the prefix.
TRowTest EitherAddressTest(const TIpPrefix &prefix)
{
    return [prefix](const TFilterRow &row) {
        const PacketFields &fields = row.Fields();
        return prefix.ContainsSource(fields) || prefix.ContainsDestination(fields);
    };
}

// A port of -1 (none) is in no range: the ranges hold no negative number.
bool EitherPortIn(const TNumberRange &range, const PacketFields &fields)
{
    // One port inside is enough: for 1000-2000, a row from port 5000 to port 1500 matches.
    return range.Contains(fields.SourcePort) || range.Contains(fields.DestinationPort);
}

std::optional<TIpPrefix> ReadAddressValue(TFilterComparison comparison, QStringView value)
{
    // Any other comparison, such as < or >=, gives no prefix, and the calling reader then returns
    // an empty test.
    if (comparison != TFilterComparison::Equal)
        return std::nullopt;
    // ReadAddressWord passes false here; listterms.h lists whole leading bytes such as 127.0 for
    // the terms only.
    return ReadIpPrefix(value, true);
}

// ICMPv6 is named only for IPv6 rows, as the column names it.
bool IsIcmpv6Name(QStringView text)
{
    return text.compare(QLatin1String("icmpv6"), Qt::CaseInsensitive) == 0;
}

TRowTest Icmpv6Test()
{
    // 58 is ICMPv6's protocol number. The version is tested too, so an IPv4 row carrying 58 does
    // not match the name.
    return [](const TFilterRow &row) {
        return row.Fields().IsIPv6() && row.Fields().Protocol == 58;
    };
}

TRowTest ProtocolTest(std::int32_t protocol)
{
    return [protocol](const TFilterRow &row) {
        return row.Fields().Protocol == protocol;
    };
}

} // namespace

TRowTest ReadSourceTerm(TFilterComparison comparison, QStringView value)
{
    const auto prefix = ReadAddressValue(comparison, value);
    if (!prefix)
        return {};
    return [prefix = *prefix](const TFilterRow &row) {
        return prefix.ContainsSource(row.Fields());
    };
}

TRowTest ReadDestinationTerm(TFilterComparison comparison, QStringView value)
{
    const auto prefix = ReadAddressValue(comparison, value);
    if (!prefix)
        return {};
    return [prefix = *prefix](const TFilterRow &row) {
        return prefix.ContainsDestination(row.Fields());
    };
}

TRowTest ReadEitherAddressTerm(TFilterComparison comparison, QStringView value)
{
    const auto prefix = ReadAddressValue(comparison, value);
    if (!prefix)
        return {};
    return EitherAddressTest(*prefix);
}

TRowTest ReadPortTerm(TFilterComparison comparison, QStringView value)
{
    const auto range = ReadNumberComparison(comparison, value, LargestPort);
    if (!range)
        return {};
    return [range = *range](const TFilterRow &row) {
        return EitherPortIn(range, row.Fields());
    };
}

TRowTest ReadSourcePortTerm(TFilterComparison comparison, QStringView value)
{
    const auto range = ReadNumberComparison(comparison, value, LargestPort);
    if (!range)
        return {};
    return [range = *range](const TFilterRow &row) {
        return range.Contains(row.Fields().SourcePort);
    };
}

TRowTest ReadDestinationPortTerm(TFilterComparison comparison, QStringView value)
{
    const auto range = ReadNumberComparison(comparison, value, LargestPort);
    if (!range)
        return {};
    return [range = *range](const TFilterRow &row) {
        return range.Contains(row.Fields().DestinationPort);
    };
}

TRowTest ReadProtocolTerm(TFilterComparison comparison, QStringView value)
{
    if (comparison != TFilterComparison::Equal)
        return {};
    // Asked before ReadProtocolName, so that this name gets the test that also looks at the IP
    // version.
    if (IsIcmpv6Name(value))
        return Icmpv6Test();
    std::optional<std::int32_t> protocol = ReadProtocolName(value);
    if (!protocol) {
        // Only a text that is no known name is tried as a number. The protocol field is one byte,
        // so 255 is accepted and 256 gives an empty test.
        const auto number = ReadFilterNumber(value, false);
        if (!number || *number > 255)
            return {};
        protocol = std::int32_t(*number);
    }
    return ProtocolTest(*protocol);
}

TRowTest ReadLengthTerm(TFilterComparison comparison, QStringView value)
{
    const auto range = ReadNumberComparison(comparison, value, LargestLength);
    if (!range)
        return {};
    // A row whose bytes hold no size (-1) is in no range.
    return [range = *range](const TFilterRow &row) {
        return range.Contains(row.Fields().Size);
    };
}

// Has no fallback to a number, unlike ReadProtocolTerm: bare digits are left to ReadNumberWord,
// which takes them as a size or port.
TRowTest ReadProtocolWord(QStringView word)
{
    if (IsIcmpv6Name(word))
        return Icmpv6Test();
    const auto protocol = ReadProtocolName(word);
    if (!protocol)
        return {};
    return ProtocolTest(*protocol);
}

TRowTest ReadFamilyWord(QStringView word)
{
    const bool ipv6 = word.compare(QLatin1String("ip6"), Qt::CaseInsensitive) == 0;
    if (!ipv6 && word.compare(QLatin1String("ip4"), Qt::CaseInsensitive) != 0)
        return {};
    // One test serves both words: ip4 captures false and so matches the rows for which IsIPv6() is
    // false.
    return [ipv6](const TFilterRow &row) {
        return row.Fields().IsIPv6() == ipv6;
    };
}

TRowTest ReadAddressWord(QStringView word)
{
    const auto prefix = ReadIpPrefix(word, false);
    if (!prefix)
        return {};
    return EitherAddressTest(*prefix);
}

TRowTest ReadNumberWord(QStringView word)
{
    const auto number = ReadFilterNumber(word, true);
    if (!number || *number > INT32_MAX)
        return {};
    // The number's meaning is left open: 443 finds rows of size 443 as well as rows with 443 as
    // either port.
    return [number = *number](const TFilterRow &row) {
        const PacketFields &fields = row.Fields();
        return fields.Size == number || fields.SourcePort == number
               || fields.DestinationPort == number;
    };
}

// The time text's shape: hh, mm, ss and zzz, joined by the locale's separator. The test works
// out a row's text before the milliseconds once per second of capture time.
TRowTest ReadTimeWord(QStringView word)
{
    const QString separator = TimeSeparator();
    const qsizetype step = separator.size();
    // Nine digits and three separators: with a one-character separator the word must have 12
    // characters. This also keeps the slices below inside the word.
    if (word.size() != 9 + 3 * step)
        return {};
    int values[4];
    qsizetype at = 0;
    for (int field = 0; field < 4; ++field) {
        // With a one-character separator the fields start at 0, 3, 6 and 9; only the last, the
        // milliseconds, is three wide.
        const qsizetype width = field == 3 ? 3 : 2;
        const std::optional<std::int64_t> value = ReadFilterNumber(word.mid(at, width), false);
        if (!value)
            return {};
        values[field] = int(*value);
        at += width;
        if (field < 3) {
            if (word.mid(at, step) != separator)
                return {};
            at += step;
        }
    }
    // The milliseconds need no test, as three digits reach 999 at most.
    if (values[0] > 23 || values[1] > 59 || values[2] > 59)
        return {};
    // The prefix is the word without its last three digits, so it keeps the separator before them.
    // The lambda is mutable because the captured TArrivalTimeText changes as it works; the cheap
    // millisecond comparison comes first and spares most rows the text.
    return [prefix = word.left(word.size() - 3).toString(), millisecond = values[3],
            time = TArrivalTimeText()](const TFilterRow &row) mutable {
        const std::int64_t timestampUs = row.Fields().TimestampUs;
        return TArrivalTimeText::Millisecond(timestampUs) == millisecond
               && time.Prefix(timestampUs) == prefix;
    };
}
