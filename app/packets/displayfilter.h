// SPDX-License-Identifier: MIT
#pragma once

#include "packetfields.h"
#include "packettexts.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <vector>

// The packet list's display filter, read from the text of the field "Mostrar". Terms are
// separated by blanks and must all match a row. A term matches when it equals one of the row's
// column texts (the protocol name in any case, an address, a port or the size, the time
// text), or names a field:
//
//   src=ADDRESS  dst=ADDRESS  ip=ADDRESS (either)  port=N (either)  proto=NAME|N
//   len>N  len<N (the column "Tamaño")
//
// A term it cannot read (an unknown field, a bad address or number, a word that can be no
// column's text) is listed by UnreadableTerms() and hides nothing. Rows are matched on their
// decoded fields, with no text made per row; the time text is worked out once per second of
// capture time, and only when a term looks like one.
class TDisplayFilter
{
public:
    // The empty filter: every row matches.
    TDisplayFilter() = default;

    static TDisplayFilter Parse(const QString &text);

    // True when no term hides anything (no text, blanks only, or unreadable terms only).
    bool IsEmpty() const { return terms_.empty(); }
    // Each unreadable term as (start, length) in the parsed text, in order.
    const QList<QPair<int, int>> &UnreadableTerms() const { return unreadable_; }
    const QString &Text() const { return text_; }
    // True when both show the same rows for the same reasons: the same readable terms in the
    // same order, whatever their blanks and unreadable terms. A field being typed into is
    // mostly in this state between keys.
    bool SameTerms(const TDisplayFilter &other) const { return terms_ == other.terms_; }

    // Whether a row with these fields is shown. Not thread-safe: it keeps the last second's
    // time text.
    bool Matches(const PacketFields &fields) const;

private:
    // One term. A bare word may be read as several columns' texts (a number is the size or a
    // port); it matches when any of them does.
    struct TTerm
    {
        enum class TKind { Bare, Source, Destination, EitherAddress, Port, Protocol, Above, Below };
        TKind Kind = TKind::Bare;
        std::int32_t Protocol = -1;
        bool HasAddress = false;
        std::uint32_t Address = 0; // network byte order, as in PacketFields
        std::int64_t Number = -1;
        bool HasTime = false;
        QString TimePrefix; // "hh:nn:ss" and the separator before the milliseconds
        int Millisecond = 0;

        bool operator==(const TTerm &) const = default;
    };

    bool TermMatches(const TTerm &term, const PacketFields &fields) const;
    bool TimeMatches(const TTerm &term, std::int64_t timestampUs) const;

    QString text_;
    std::vector<TTerm> terms_;
    QList<QPair<int, int>> unreadable_;
    mutable TArrivalTimeText time_;
};
