// SPDX-License-Identifier: MIT
// Every kind of term the display filter knows. A new kind is its reader, in a file of its own
// beside the readers below, and one line in a table here.
#include "filterterm.h"

#include "decodedterms.h"
#include "listterms.h"
#include "ownerterms.h"

namespace {

constexpr TFieldTermKind FieldKinds[] = {
    // The list's columns.
    {"src", ReadSourceTerm},
    {"dst", ReadDestinationTerm},
    {"ip", ReadEitherAddressTerm},
    {"port", ReadPortTerm},
    {"sport", ReadSourcePortTerm},
    {"dport", ReadDestinationPortTerm},
    {"proto", ReadProtocolTerm},
    {"len", ReadLengthTerm},
    // What the field decoder says of a row.
    {"ttl", ReadTtlTerm},
    {"flags", ReadTcpFlagsTerm},
    {"icmp", ReadIcmpTerm},
    {"icmp6", ReadIcmpv6Term},
    {"dns", ReadDnsTerm},
    {"info", ReadInfoTerm},
    // The column "Proceso".
    {"proc", ReadProcessTerm, true},
    {"pid", ReadPidTerm, true},
    {"user", ReadUserTerm, true},
};

constexpr TWordTermKind WordKinds[] = {
    // The list's columns.
    {ReadProtocolWord},
    {ReadAddressWord},
    {ReadNumberWord},
    {ReadTimeWord},
    {ReadFamilyWord},
    // What the field decoder says of a row.
    {ReadBadWord},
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
