// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;
struct TNetworkPayload;

// Where the walk through an IPv6 datagram's extension headers ended.
struct TIPv6Chain
{
    enum TEnd {
        Upper,         // at the protocol carried (payload.Protocol), to be decoded
        LaterFragment, // at the bytes of a fragment past the first
        Cut,           // at a header that runs past the bytes received or the payload
    };
    TEnd End = Upper;
    std::uint32_t FragmentOffset = 0; // bytes, for a later fragment
};

// The extension headers from the payload's start, each on the allow-list of IsIPv6Extension
// (hop-by-hop and destination options with their options, routing of types 0, 2 and 4 and the
// others as bytes, fragment, authentication with its own length rule), each a group of fields.
// The payload moves past each one: its protocol becomes the header's next header, and its
// destination the final one a routing header names, for the transport's checksum. A first
// fragment marks the payload Fragmented.
TIPv6Chain DecodeIPv6Extensions(TDecodeContext &context, TNetworkPayload &payload);
