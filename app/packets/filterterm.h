// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

#include <functional>
#include <span>

class TFilterRow;

// The comparison between a field term's name and its value: "=" (also "=="), "!=", "<", "<=",
// ">", ">=", "~" (contains, for kinds of term that hold a text).
enum class TFilterComparison {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Contains
};

// What a term, once read, tests on a row: true when the row matches. A test may keep state of
// its own between rows (a cache), so a filter is used on one thread at a time.
using TRowTest = std::function<bool(const TFilterRow &row)>;

// A kind of field term, "NAME OP VALUE" ("port=53", "len >= 100", "dns~\"example\""). The
// parser finds the name (compared in any case), the comparison and the value (without its
// quotes, when quoted) and hands the last two to Read, which returns an empty test for a
// comparison the kind does not take or a value it cannot read; the term is then named as
// unreadable. Read never sees NotEqual: "NAME!=VALUE" is read as "not NAME=VALUE".
struct TFieldTermKind
{
    const char *Name;
    TRowTest (*Read)(TFilterComparison comparison, QStringView value);
    // Its test reads the row's owner (TFilterRow::Owner), which may be found after the row.
    bool ReadsOwner = false;
};

// A kind of bare word ("udp", "10.0.0.1", "80"). A word may be read by several kinds; the term
// matches a row when any of their tests does, and is unreadable when none reads it.
struct TWordTermKind
{
    TRowTest (*Read)(QStringView word);
};

// The kinds of term the display filter knows, in one table (filtertermkinds.cpp). A new kind
// is a reader and one line there; the parser needs no change.
std::span<const TFieldTermKind> FieldTermKinds();
std::span<const TWordTermKind> WordTermKinds();
