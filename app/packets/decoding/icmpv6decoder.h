// SPDX-License-Identifier: MIT
#pragma once

class TDecodeContext;
struct TNetworkPayload;

// An ICMPv6 message: type and code with their meaning, checksum (verified with IPv6's
// pseudo-header), the identifier and sequence of echoes, the MTU of "packet too big", the
// pointer of a parameter problem, neighbour discovery (router and neighbour solicitations and
// advertisements, redirects) with its options, and for error messages the quoted datagram,
// decoded as far as it was quoted.
void DecodeIcmpv6(TDecodeContext &context, const TNetworkPayload &payload);

// The meaning of an ICMPv6 type ("solicitud de vecino") and of a code of it, in Spanish;
// nullptr for one without a name.
const char *Icmpv6TypeMeaning(unsigned type);
const char *Icmpv6CodeMeaning(unsigned type, unsigned code);
