// SPDX-License-Identifier: MIT
#pragma once

#include "filterexpression.h"

#include <QList>
#include <QPair>
#include <QString>

class TFilterRow;

// The packet list's display filter, read from the text of the field "Mostrar": terms joined by
// "or" (also "||"), "and" (also "&&", or blanks alone), "not" (also "!") and parentheses, with
// "not" binding tightest and "or" loosest (TFilterParser has the grammar). A term equals one of
// the row's column texts ("udp", "10.0.0.1", "53", a time text) or compares a field with a
// value ("port=53", "len>=100", "ip=10.0.0.0/8", "port=1000-2000", "proto!=udp"); the kinds of
// term are listed in one table (FieldTermKinds, WordTermKinds) and read by their own readers.
//
// What it cannot read (an unknown field, a bad address or number, a word that can be no column's
// text, an operator with nothing to join) is listed by UnreadableTerms() and left out, as if it
// were not in the text, so it hides nothing.
class TDisplayFilter
{
public:
    // The empty filter: every row matches.
    TDisplayFilter() = default;

    static TDisplayFilter Parse(const QString &text);

    // True when nothing hides any row (no text, blanks only, or nothing readable).
    bool IsEmpty() const { return expression_.Empty(); }
    // Each unreadable part as (start, length) in the parsed text, in order.
    const QList<QPair<int, int>> &UnreadableTerms() const { return unreadable_; }
    const QString &Text() const { return text_; }
    // True when both show the same rows for the same reasons: the same readable terms joined in
    // the same way, whatever their blanks, parentheses and unreadable parts. A field being typed
    // into is mostly in this state between keys.
    bool SameTerms(const TDisplayFilter &other) const { return key_ == other.key_; }
    // Whether a term tests the rows' owners ("proc", "pid", "user"), so that owners found later
    // may change which rows match.
    bool ReadsOwners() const { return readsOwners_; }

    // Whether the row is shown. Not thread-safe: terms may keep caches between rows.
    bool Matches(const TFilterRow &row) const { return expression_.Matches(row); }

private:
    QString text_;
    TFilterExpression expression_;
    QList<QPair<int, int>> unreadable_;
    QString key_;
    bool readsOwners_ = false;
};
