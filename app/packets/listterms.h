// SPDX-License-Identifier: MIT
#pragma once

#include "filterterm.h"

// The display filter's terms on what the list's columns show, read from a row's PacketFields.
//
//   src=A  dst=A  ip=A (either)   A: 10.0.0.1, 10.0.0.0/8, or whole leading bytes (127.0);
//                                 2001:db8::1 or 2001:db8::/32 for IPv6 rows
//   port=N  sport=N  dport=N      N: a number or a range N-M; also < <= > >= N
//   proto=NAME|N                  a name of the list (any case, ICMPv6 too) or a number
//   len=N (or N-M)  < <= > >= N   the column "Tamaño"
//
// Bare words: a protocol name, an address (or A/N), a number (the size or either port), a time
// text as the column "Hora" shows it, and ip4 or ip6 for the rows of that IP version.
TRowTest ReadSourceTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadDestinationTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadEitherAddressTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadPortTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadSourcePortTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadDestinationPortTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadProtocolTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadLengthTerm(TFilterComparison comparison, QStringView value);

TRowTest ReadProtocolWord(QStringView word);
TRowTest ReadAddressWord(QStringView word);
TRowTest ReadNumberWord(QStringView word);
TRowTest ReadTimeWord(QStringView word);
TRowTest ReadFamilyWord(QStringView word);
