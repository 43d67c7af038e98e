// SPDX-License-Identifier: MIT
#pragma once

#include "filterexpression.h"
#include "filtertokens.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

// Reads a display filter's text into a TFilterExpression:
//
//   any   := all ( ("or" | "||") all )*
//   all   := unary ( ["and" | "&&"] unary )*        blanks alone also join by "and"
//   unary := ("not" | "!") unary | "(" any ")" | term
//   term  := NAME COMPARISON VALUE | WORD
//
// so "not" binds tightest and "or" loosest. A term's kinds come from FieldTermKinds() and
// WordTermKinds(). A word glued to a comparison that follows it ("len=", "proto=") begins a
// term of its own, and is never taken as the value of the comparison before it.
//
// What cannot be read is left out, as if it were not in the text, and its place is noted: a
// term no kind reads, a comparison with no name or no value, an operator with an operand
// missing, "()" with nothing inside, a ")" with no "(" and a "(" with no ")" (what follows it is
// read all the same, as if closed at the end), a "&" or "|" alone and a quote left open. An
// operator whose operand was left out goes with it: "tcp or upd" is "tcp", "not upd udp" is
// "udp".
class TFilterParser
{
public:
    explicit TFilterParser(QStringView text);

    TFilterExpression &Expression() { return expression_; }
    // The places (start, length) of what was left out, in order.
    QList<QPair<int, int>> Unreadable() const;
    // The expression written out in one canonical form: equal for two texts that differ only in
    // blanks, parentheses, the case of names and words, and what was left out.
    const QString &Key() const { return key_; }
    // Whether a term read tests the rows' owners (TFieldTermKind::ReadsOwner).
    bool ReadsOwners() const { return readsOwners_; }

private:
    using TKind = TFilterToken::TKind;

    // A part of the expression that was read, and its canonical form.
    struct TPart
    {
        int Node = -1;
        QString Key;
    };
    // What one rule found: the part it read, if any, and whether it took any token.
    struct TResult
    {
        std::optional<TPart> Part;
        bool Consumed = false;
    };

    TResult ParseAny();
    TResult ParseAll();
    TResult ParseUnary();
    TResult ParsePrimary();
    TResult ParseTerm();
    TResult FieldTerm(const TFilterToken &name, const TFilterToken &comparison);
    TResult WordTerm(const TFilterToken &word);
    // The value after a comparison, when the next token is one; otherwise nothing is taken.
    const TFilterToken *TakeValue();
    // All or any of the parts, or the one part itself.
    std::optional<TPart> Join(std::vector<TPart> parts, bool all);

    bool AtEnd() const { return next_ >= tokens_.size(); }
    bool NextIs(TKind kind, std::size_t ahead = 0) const;
    bool NextStartsOperand() const;
    // A "&" or "|" alone, or a quote left open, stands between terms and joins nothing: it is
    // left out where it stands ("not & udp" is "not udp"). True when there was one.
    bool SkipBad();
    const TFilterToken &Take() { return tokens_[next_++]; }
    void LeaveOut(qsizetype start, qsizetype end);
    void LeaveOut(const TFilterToken &token) { LeaveOut(token.Start, token.End()); }

    std::vector<TFilterToken> tokens_;
    std::size_t next_ = 0;
    TFilterExpression expression_;
    QList<QPair<int, int>> unreadable_;
    QString key_;
    bool readsOwners_ = false;
};
