// SPDX-License-Identifier: MIT
#pragma once

#include "packetfield.h"

#include <cstdint>

class TDecodeContext;

// What tells ICMP and ICMPv6 apart where their messages are alike: the first four bytes (type,
// code, checksum) and the identifier and sequence of an echo.
struct TIcmpFamily
{
    const char *Name; // as the Info column names it: "ICMP", "ICMPv6"
    const char *(*TypeMeaning)(unsigned type);
    const char *(*CodeMeaning)(unsigned type, unsigned code);
    TFieldKey TypeKey;
    TFieldKey CodeKey;
    TFieldKey IdentKey;
    TFieldFormat IdentFormat; // tshark gives ICMPv6's identifier in hex, ICMP's in decimal
    TFieldKey SeqKey;
};

extern const TIcmpFamily IcmpFamily;
extern const TIcmpFamily Icmpv6Family;

// The type and the code at `at`, with their meanings; the message's group `root` is named after
// its type, and the summary takes both unless the message is quoted.
void AddIcmpTypeAndCode(TDecodeContext &context,
                        const TIcmpFamily &family,
                        int root,
                        std::uint32_t at);

// An echo's identifier and sequence number at at + 4, shown in decimal and hex, and kept in the
// summary unless the message is quoted.
void AddIcmpEcho(TDecodeContext &context, const TIcmpFamily &family, std::uint32_t at);
