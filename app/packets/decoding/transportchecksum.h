// SPDX-License-Identifier: MIT
#pragma once

#include "fieldkey.h"

#include <cstdint>

class TDecodeContext;
struct TNetworkPayload;

// Where a TCP or UDP checksum lies and what it covers.
struct TTransportChecksum
{
    TFieldKey Key = TFieldKey::None;
    TFieldKey StatusKey = TFieldKey::None;
    std::uint32_t At = 0;            // the field's offset
    std::uint32_t SegmentLength = 0; // bytes it covers from the payload's start
    bool ZeroMeansNone = false;      // UDP over IPv4: 0 says the sender computed none
    bool ZeroIllegal = false;        // UDP over IPv6: it must carry a checksum
};

// Adds the checksum field and its status (tshark's values: 0 incorrect, 1 correct, 2 not
// verified, 3 none, 4 illegal: a 0 where none is allowed), checked with the pseudo-header of the
// payload's family. Not verified, with the reason, where bytes are missing or the datagram was
// captured before the checksum was filled in: a segmentation-offload datagram, or a field that
// holds only the pseudo-header's sum, as loopback and offload captures show. An incorrect checksum
// is a problem, with the value it should have.
void AddTransportChecksum(TDecodeContext &context,
                          const TNetworkPayload &payload,
                          const TTransportChecksum &checksum);
