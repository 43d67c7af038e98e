// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>

// What a view's undo description should read with a record of `kind` the newest in its
// journal, or with none (-1): the suites' own table, written apart from the view's.
inline QString ExpectedUndoDescription(int kind)
{
    static const std::array<const char *, 8> texts = {
        "Byte changed",  "Byte(s) removed", "Insert buffer", "Replace selection",
        "Append buffer", "Insert nibble",   "Delete nibble", "Convert",
    };
    if (kind < 0)
        return QStringLiteral("No Undo");
    return kind < int(texts.size()) ? QString::fromLatin1(texts[std::size_t(kind)]) : QString();
}
