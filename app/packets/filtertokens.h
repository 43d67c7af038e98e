// SPDX-License-Identifier: MIT
#pragma once

#include "filterterm.h"

#include <QString>
#include <QStringView>

#include <vector>

// One piece of a display filter's text.
struct TFilterToken
{
    enum class TKind {
        Word,    // a term's name, a bare word or a value
        Quoted,  // "text": a value; Text is the text inside, unescaped
        Compare, // a run of = < > ~ (or "!="); Known when it is one of = == != < <= > >= ~
        Open,    // (
        Close,   // )
        And,     // and && (any case)
        Or,      // or || (any case)
        Not,     // not ! (any case; "!" where a term begins)
        Bad,     // "&" or "|" not doubled, a quote left open
    };

    TKind Kind = TKind::Word;
    qsizetype Start = 0; // where it stands in the text
    qsizetype Length = 0;
    QString Text;                                            // Word and Quoted
    TFilterComparison Comparison = TFilterComparison::Equal; // Compare, when Known
    bool Known = false;

    qsizetype End() const { return Start + Length; }
};

// Cuts a display filter's text into tokens. Blanks separate them and are dropped; parentheses,
// comparisons, "&&" and "||" end a word wherever they stand, "!" only where it cannot begin one
// ("!=").
std::vector<TFilterToken> FilterTokens(QStringView text);
