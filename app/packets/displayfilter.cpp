// SPDX-License-Identifier: MIT
#include "displayfilter.h"

#include "filterparser.h"

#include <utility>

// Reads the whole text in the parser's constructor, then moves the tree out of it and keeps the
// other results beside the text.
TDisplayFilter TDisplayFilter::Parse(const QString &text)
{
    TFilterParser parser(text);
    TDisplayFilter filter;
    filter.text_ = text;
    filter.expression_ = std::move(parser.Expression());
    filter.unreadable_ = parser.Unreadable();
    filter.key_ = parser.Key();
    filter.readsOwners_ = parser.ReadsOwners();
    return filter;
}
