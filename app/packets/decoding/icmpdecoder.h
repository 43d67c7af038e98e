// SPDX-License-Identifier: MIT
#pragma once

class TDecodeContext;
struct TNetworkPayload;

// An ICMP message: type and code with their meaning, checksum (verified), the identifier and
// sequence of echoes and their like, the gateway of a redirect, the MTU a path asks for, and
// for error messages the quoted datagram, decoded as far as it was quoted (its addresses,
// protocol and ports).
void DecodeIcmp(TDecodeContext &context, const TNetworkPayload &payload);

// The meaning of an ICMP type ("solicitud de eco") and of a code of it ("puerto
// inalcanzable"), in Spanish; nullptr for one without a name.
const char *IcmpTypeMeaning(unsigned type);
const char *IcmpCodeMeaning(unsigned type, unsigned code);
