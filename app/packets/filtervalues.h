// SPDX-License-Identifier: MIT
#pragma once

#include "filterterm.h"
#include "packetfields.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

// Readers of the values that terms of the display filter take, for every kind of term.

// Decimal digits only, at most ten, no sign. With `asShown`, only the form a column shows: no
// leading zero.
std::optional<std::int64_t> ReadFilterNumber(QStringView text, bool asShown);

// The numbers a comparison with a number admits, both ends included.
struct TNumberRange
{
    std::int64_t Low = 0;
    std::int64_t High = std::numeric_limits<std::int64_t>::max();

    bool Contains(std::int64_t value) const { return value >= Low && value <= High; }
};

// "N" or a range "N-M" (N <= M) for Equal; "N" for the order comparisons. No number above
// `largest` is taken (the range of "> N" runs on to `largest`). Nothing for any other
// comparison or a value that is none of these.
std::optional<TNumberRange>
ReadNumberComparison(TFilterComparison comparison, QStringView value, std::int64_t largest);

// An IPv4 address and how many of its leading bits must match, in network byte order like
// PacketFields' addresses.
struct TAddressPrefix
{
    std::uint32_t Address = 0; // its bits beyond the prefix are 0
    std::uint32_t Mask = 0;

    bool Contains(std::uint32_t address) const { return (address & Mask) == Address; }
};

// A dotted address as the list shows it (four numbers 0..255, no leading zeros), in network
// byte order.
std::optional<std::uint32_t> ReadFilterAddress(QStringView text);
// "A.B.C.D" (all 32 bits) or "A.B.C.D/N" with N from 0 to 32; with `shortForm`, also one to
// three leading numbers ("127.0", "10.1.2."), which stand for those whole bytes. Bits beyond
// the prefix are dropped from the address.
std::optional<TAddressPrefix> ReadAddressPrefix(QStringView text, bool shortForm);

// An address of either family and how many of its leading bits must match.
struct TIpPrefix
{
    std::uint8_t Version = 4;
    TAddressPrefix IPv4;                 // for Version 4
    std::array<std::uint8_t, 16> IPv6{}; // for Version 6; its bits beyond the prefix are 0
    int Bits = 128;                      // for Version 6

    // Whether the row's source (or destination) address lies in the prefix: only an address
    // of the prefix's family does.
    bool ContainsSource(const PacketFields &fields) const;
    bool ContainsDestination(const PacketFields &fields) const;
};

// An IPv6 address in any form inet_pton reads ("2001:db8::1", "::1", "::ffff:10.0.0.1", in
// any case), or with a length: "2001:db8::/32", N from 0 to 128; no zone. Otherwise an IPv4
// prefix as ReadAddressPrefix reads it.
std::optional<TIpPrefix> ReadIpPrefix(QStringView text, bool shortForm);

// A protocol's number from its name in ProtocolNames, in any case.
std::optional<std::int32_t> ReadProtocolName(QStringView text);
