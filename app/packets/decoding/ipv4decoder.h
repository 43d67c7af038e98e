// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;

// The IPv4 header at `offset` (options included), then what it carries: the transport of a
// first fragment or a whole datagram, or the bytes of a later fragment, named as such. The
// total length is the received length where segmentation offload left it 0.
void DecodeIPv4(TDecodeContext &context, std::uint32_t offset);
