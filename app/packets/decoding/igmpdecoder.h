// SPDX-License-Identifier: MIT
#pragma once

class TDecodeContext;
struct TNetworkPayload;

// An IGMP message: version (from its type and length), type, maximum response time, checksum
// (verified), group; a version 3 query's robustness, interval and sources; a version 3
// report's group records.
void DecodeIgmp(TDecodeContext &context, const TNetworkPayload &payload);

// The meaning of an IGMP type, in Spanish; nullptr for one without a name.
const char *IgmpTypeMeaning(unsigned type);
