// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;

// The options of a neighbour discovery message from `at` to `end`: link-layer addresses,
// prefix information, MTU, the redirected header (its datagram decoded as a quote, unless the
// message is quoted itself), any other by its type. An option of length 0, or longer than the
// room left, is a problem that ends the options.
void DecodeNdOptions(TDecodeContext &context, std::uint32_t at, std::uint32_t end);
