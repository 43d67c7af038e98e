// SPDX-License-Identifier: MIT
#pragma once

#include "filterterm.h"

// The display filter's terms on what the field decoder says of a row (TFilterRow::Summary):
//
//   ttl=N (or N-M)  < <= > >= N     the IP header's time to live (IPv6's hop limit)
//   flags=SYN  flags=SYN+ACK        exactly this set of TCP flags (names in any case, joined
//                                   by "+": FIN SYN RST PSH ACK URG ECE CWR AE), or its number
//   icmp=N  icmp=eco                the ICMP type, by number or by name (eco 8, respuesta 0,
//                                   inalcanzable 3, redireccion 5, excedido 11, parametros 12,
//                                   ...); IPv4's ICMP only
//   icmp6=N  icmp6=eco              the ICMPv6 type, by number or by name (eco 128, respuesta
//                                   129, inalcanzable 1, grande 2, excedido 3, parametros 4,
//                                   solicitud-router 133, anuncio-router 134, solicitud-vecino
//                                   135, anuncio-vecino 136, redireccion 137, ...)
//   dns~TEXT  dns=NAME              the first question's name: containing the text, or equal
//                                   to the name (in any case)
//   info~TEXT                       the column "Info" contains the text (in any case)
//
// and the bare word "bad" (in any case): a row where the decoder finds any problem (a wrong
// checksum, a length beyond the bytes received, an option past its header).
TRowTest ReadTtlTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadTcpFlagsTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadIcmpTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadIcmpv6Term(TFilterComparison comparison, QStringView value);
TRowTest ReadDnsTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadInfoTerm(TFilterComparison comparison, QStringView value);

TRowTest ReadBadWord(QStringView word);
