// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;
struct TTcpBases;

// The options of a TCP header, `length` bytes from `offset`: end of options, no operation,
// MSS, window scale, SACK permitted, SACK blocks (edges relative to the acknowledgement base
// when there is one), timestamps, and any other as its kind, length and data. An option
// running past the header is marked and ends the reading. Returns the MSS, or -1.
int DecodeTcpOptions(TDecodeContext &context,
                     std::uint32_t offset,
                     std::uint32_t length,
                     const TTcpBases *bases);
