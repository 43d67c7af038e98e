// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class TDecodeContext;

// A DNS message of `length` bytes at `offset` (what UDP carries on port 53): query or answer,
// id, flags, the questions' names and types, and the answers', authorities' and additional
// records' names, types and data (A, AAAA, CNAME, NS, PTR, MX, TXT; any other as bytes), the
// response code. Compressed names are followed backwards only, so a loop cannot hold it.
void DecodeDns(TDecodeContext &context, std::uint32_t offset, std::uint32_t length);

// The name of a record type ("A", "AAAA"), or nullptr.
const char *DnsTypeName(unsigned type);
