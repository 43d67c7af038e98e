// SPDX-License-Identifier: MIT
#include "displayfilter.h"

#include "ipheader.h"

#include <cstring>
#include <optional>

namespace {

// Turns the filter text into terms once, then tests each row's decoded fields against them. Parse
// cuts the text at blanks and reads a word either as a bare value, which may fit several columns,
// or as a field name, a sign and a value; a word that fits neither goes to unreadable_ with its
// position. Matches requires every term to hold, TermMatches decides one term by its Kind, and
// TimeMatches compares with the text cached in time_.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Decimal digits only, at most ten, with no sign. With `asShown`, only the form a column
// shows: no leading zero.
std::optional<std::int64_t> ReadNumber(QStringView text, bool asShown)
{
    // Ten digits cover any 32-bit number and keep value far from overflowing its 64 bits. With
    // asShown, "0" is read but "080" is refused.
    if (text.isEmpty() || text.size() > 10 || (asShown && text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A dotted-decimal address as the list shows it (four numbers 0..255, no leading zeros), in
// network byte order.
std::optional<std::uint32_t> ReadAddress(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    // Empty parts are kept by split, so "1..2.3" passes this count and is refused by ReadNumber,
    // while "1.2.3" stops here.
    if (parts.size() != 4)
        return std::nullopt;
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<std::int64_t> part = ReadNumber(parts[i], true);
        if (!part || *part > 255)
            return std::nullopt;
        bytes[i] = std::uint8_t(*part);
    }
    std::uint32_t address;
    // Copying the bytes in text order gives network byte order on any host, ready to compare with
    // PacketFields.
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

// A protocol's number from its name in ProtocolNames, in any case.
std::optional<std::int32_t> ReadProtocolName(QStringView text)
{
    for (const TProtocolName &entry : ProtocolNames) {
        if (text.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
            return entry.Number;
    }
    return std::nullopt;
}

} // namespace

TDisplayFilter TDisplayFilter::Parse(const QString &text)
{
    TDisplayFilter filter;
    filter.text_ = text;
    const QString separator = TimeSeparator();
    // The time text's shape: hh, mm, ss and zzz, joined by the separator.
    const auto readTime = [&separator](QStringView word, TTerm &term) {
        const qsizetype step = separator.size();
        // Nine digits and three separators: with a separator of one character the word must have
        // 12.
        if (word.size() != 9 + 3 * step)
            return false;
        int values[4];
        qsizetype at = 0;
        for (int field = 0; field < 4; ++field) {
            const qsizetype width = field == 3 ? 3 : 2;
            // The fields are padded, so leading zeros are allowed: "09" is read as 9.
            const std::optional<std::int64_t> value = ReadNumber(word.mid(at, width), false);
            if (!value)
                return false;
            values[field] = int(*value);
            at += width;
            if (field < 3) {
                if (word.mid(at, step) != separator)
                    return false;
                at += step;
            }
        }
        if (values[0] > 23 || values[1] > 59 || values[2] > 59)
            return false;
        // term is written only once all checks have passed, because the caller keeps using it when
        // the word turns out not to be a time.
        term.HasTime = true;
        // Cutting the last three digits leaves the third separator on the prefix, the form
        // TimeMatches compares with.
        term.TimePrefix = word.left(word.size() - 3).toString();
        term.Millisecond = values[3];
        return true;
    };

    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at].isSpace()) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < text.size() && !text[at].isSpace())
            ++at;
        const QStringView word = QStringView(text).mid(start, at - start);

        TTerm term;
        bool readable = false;
        qsizetype op = -1;
        // The first sign splits the word, so "len>=5" gets the value "=5", which ReadNumber
        // refuses.
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] == u'=' || word[i] == u'<' || word[i] == u'>') {
                op = i;
                break;
            }
        }
        // The readers below are all tried, without stopping at the first success, since a bare
        // word may stand for more than one column.
        if (op < 0) {
            if (const auto protocol = ReadProtocolName(word)) {
                term.Protocol = *protocol;
                readable = true;
            }
            if (const auto address = ReadAddress(word)) {
                term.HasAddress = true;
                term.Address = *address;
                readable = true;
            }
            if (const auto number = ReadNumber(word, true); number && *number <= INT32_MAX) {
                term.Number = *number;
                readable = true;
            }
            if (readTime(word, term))
                readable = true;
        } else {
            const QStringView name = word.left(op);
            const QChar sign = word[op];
            const QStringView value = word.mid(op + 1);
            const auto is = [name](const char *field) {
                return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
            };
            using TKind = TTerm::TKind;
            if (sign == u'=' && (is("src") || is("dst") || is("ip"))) {
                if (const auto address = ReadAddress(value)) {
                    term.Kind = is("src")   ? TKind::Source
                                : is("dst") ? TKind::Destination
                                            : TKind::EitherAddress;
                    term.Address = *address;
                    readable = true;
                }
            } else if (sign == u'=' && is("port")) {
                if (const auto number = ReadNumber(value, false); number && *number <= 65535) {
                    term.Kind = TKind::Port;
                    term.Number = *number;
                    readable = true;
                }
            } else if (sign == u'=' && is("proto")) {
                // Leading zeros are accepted here, so "proto=017" means the same as "proto=17" and
                // "proto=udp".
                const auto number = ReadNumber(value, false);
                const auto named = ReadProtocolName(value);
                if ((number && *number <= 255) || named) {
                    term.Kind = TKind::Protocol;
                    // Without a name, the test above has already shown that number holds a value,
                    // so it can be dereferenced.
                    term.Protocol = named ? *named : std::int32_t(*number);
                    readable = true;
                }
            } else if ((sign == u'>' || sign == u'<') && is("len")) {
                if (const auto number = ReadNumber(value, false)) {
                    term.Kind = sign == u'>' ? TKind::Above : TKind::Below;
                    term.Number = *number;
                    readable = true;
                }
            }
        }
        // In "tcp foo" the second word is recorded as (4, 3), its start and length in the whole
        // text.
        if (readable)
            filter.terms_.push_back(std::move(term));
        else
            filter.unreadable_.append({int(start), int(at - start)});
    }
    return filter;
}

bool TDisplayFilter::Matches(const PacketFields &fields) const
{
    // With no terms the loop does not run and the row is shown.
    for (const TTerm &term : terms_) {
        if (!TermMatches(term, fields))
            return false;
    }
    return true;
}

bool TDisplayFilter::TermMatches(const TTerm &term, const PacketFields &fields) const
{
    const auto isSource = [&](std::uint32_t address) {
        return fields.HasSource && fields.Source == address;
    };
    const auto isDestination = [&](std::uint32_t address) {
        return fields.HasDestination && fields.Destination == address;
    };
    using TKind = TTerm::TKind;
    switch (term.Kind) {
    case TKind::Bare:
        // Each alternative first checks that the term was read that way. An unset Protocol or
        // Number is -1 and could otherwise equal the negative value of a field the datagram lacks.
        return (term.Protocol >= 0 && fields.Protocol == term.Protocol)
               || (term.HasAddress && (isSource(term.Address) || isDestination(term.Address)))
               || (term.Number >= 0
                   && (fields.Size == term.Number || fields.SourcePort == term.Number
                       || fields.DestinationPort == term.Number))
               || (term.HasTime && TimeMatches(term, fields.TimestampUs));
    case TKind::Source:
        return isSource(term.Address);
    case TKind::Destination:
        return isDestination(term.Address);
    case TKind::EitherAddress:
        return isSource(term.Address) || isDestination(term.Address);
    case TKind::Port:
        // Parse stores 0 to 65535 here, so an absent port, being negative, does not match.
        return fields.SourcePort == term.Number || fields.DestinationPort == term.Number;
    case TKind::Protocol:
        return fields.Protocol == term.Protocol;
    case TKind::Above:
        return fields.Size >= 0 && fields.Size > term.Number;
    case TKind::Below:
        // Without the first test an absent size, being negative, would pass "len<100".
        return fields.Size >= 0 && fields.Size < term.Number;
    }
    return false;
}

bool TDisplayFilter::TimeMatches(const TTerm &term, std::int64_t timestampUs) const
{
    // The integer comparison comes first, so the prefix text is asked for only when the
    // milliseconds already agree.
    return TArrivalTimeText::Millisecond(timestampUs) == term.Millisecond
           && time_.Prefix(timestampUs) == term.TimePrefix;
}
