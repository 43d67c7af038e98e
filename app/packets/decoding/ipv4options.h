// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;

// The options of an IPv4 header, `length` bytes from `offset` (those of them received), each
// by its type: End of options, No operation, Record Route, Timestamp, the source routes,
// Router Alert, and any other as its type, length and data. An option whose length runs past
// the options' end is marked and ends the reading. Returns the final destination a source
// route names (its last address, the first byte in the top byte), which the transport's
// pseudo-header takes in place of the header's destination; -1 when there is none.
std::int64_t DecodeIPv4Options(TDecodeContext &context, std::uint32_t offset, std::uint32_t length);
