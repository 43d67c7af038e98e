// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;

// The IPv6 header at `offset`, its extension headers (ipv6extensions.h) and then what they
// carry: the transport of a first fragment or a whole datagram, or the bytes of a later
// fragment, named as such. A payload length of 0 is a jumbogram's where the hop-by-hop header
// carries the option, else the received length (segmentation offload, large sends).
void DecodeIPv6(TDecodeContext &context, std::uint32_t offset);
