// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

class TDecodeContext;
class TTcpFlowBases;
struct TNetworkPayload;

// A TCP segment: ports (with their service names), sequence and acknowledgement numbers, raw and
// relative to the flow's bases, header length, flags, window, checksum (verified, or "sin
// verificar" where it was captured before it was filled in), urgent pointer, options, data.
// Inside an ICMP error's quote: the header as far as it was quoted, numbers raw.
void DecodeTcp(TDecodeContext &context, const TNetworkPayload &payload);

// Lets the flows learn from a datagram without decoding it (the packet list as rows arrive):
// a TCP segment of a first fragment or whole datagram, IPv4 or IPv6 header first (IPv6's
// extension headers walked past), is passed to `flows` as the decoder would pass it. Nothing
// for anything else.
void LearnTcpFlow(const std::uint8_t *bytes, std::size_t length, TTcpFlowBases &flows);
