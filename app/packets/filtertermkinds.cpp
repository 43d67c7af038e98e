// SPDX-License-Identifier: MIT
// Every kind of term the display filter knows. A new kind is its reader, in a file of its own
// beside the readers below, and one line in a table here.
#include "filterterm.h"

#include "listterms.h"

namespace {

constexpr TFieldTermKind FieldKinds[] = {
    // The list's columns.
    {"src", ReadSourceTerm},     {"dst", ReadDestinationTerm},  {"ip", ReadEitherAddressTerm},
    {"port", ReadPortTerm},      {"sport", ReadSourcePortTerm}, {"dport", ReadDestinationPortTerm},
    {"proto", ReadProtocolTerm}, {"len", ReadLengthTerm},
};

constexpr TWordTermKind WordKinds[] = {
    // The list's columns.
    {ReadProtocolWord},
    {ReadAddressWord},
    {ReadNumberWord},
    {ReadTimeWord},
};

} // namespace

std::span<const TFieldTermKind> FieldTermKinds()
{
    return FieldKinds;
}

std::span<const TWordTermKind> WordTermKinds()
{
    return WordKinds;
}
