// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;
struct TNetworkPayload;

// The decoders of network headers, chosen by the version in a header's first four bits, and
// of what they carry, chosen by protocol number. Each protocol's decoder sits in a unit of its
// own and is named in one of these tables; a new network header or protocol is one more entry.
// IPv6's extension headers are walked by its own decoder (ipv6extensions.h) before the protocol
// they carry is looked up here.

// Decodes the network header that begins at `offset`, and what it carries.
void DecodeNetworkLayer(TDecodeContext &context, std::uint32_t offset);

// Decodes what a network header carries, by its protocol number; a protocol with no decoder
// shows as its bytes.
void DecodeTransport(TDecodeContext &context, const TNetworkPayload &payload);

// The name of an IP protocol number in the detail ("TCP", "GRE"), or nullptr.
const char *IpProtocolName(std::uint8_t protocol);
