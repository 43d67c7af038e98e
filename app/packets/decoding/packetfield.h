// SPDX-License-Identifier: MIT
#pragma once

#include "fieldkey.h"

#include <cstdint>
#include <string>

// How a field's value is kept, shown and exported.
enum class TFieldFormat : std::uint8_t {
    Node,        // a protocol or a group of fields; Text is its summary, and it exports nothing
    Decimal,     // Value in decimal
    Hex,         // Value as "0x" and HexDigits lower-case digits
    Boolean,     // Value 0 or 1: shown "No"/"Sí" (or its Meaning), exported "0"/"1"
    IPv4,        // Value holds the four bytes of an address, the first in the top byte
    IPv6,        // the sixteen bytes the field covers
    Text,        // Text, as it stands
    Bytes,       // the bytes the field covers, exported as lower-case hex digits
    LinkAddress, // the bytes the field covers as pairs of hex digits joined by ':' (a MAC)
};

// What is wrong with a field, when something is.
enum class TFieldProblem : std::uint8_t {
    None,
    BadChecksum,   // the checksum does not match the bytes
    MissingBytes,  // the field, or what it counts, lies past the bytes received
    BadLength,     // a length field below its minimum or beyond what holds it
    OptionOverrun, // an option longer than the room left for the options
    BadName,       // a DNS name that cannot be read (a loop, a pointer forward, too long)
};

// One field of a decoded datagram: where its bytes lie, its value, and how to show it. Fields
// are kept in a TFieldTree in the order they lie, each after its parent.
struct TPacketField
{
    TFieldKey Key = TFieldKey::None;
    TFieldFormat Format = TFieldFormat::Node;
    TFieldProblem Problem = TFieldProblem::None;
    std::uint8_t HexDigits = 0;
    std::uint16_t Depth = 0;   // 0 for a protocol's field, one more for each level below
    std::int32_t Parent = -1;  // index of the enclosing field in its tree
    std::int32_t End = 0;      // index just past the field's last descendant
    std::uint32_t Offset = 0;  // first byte of the field in the datagram
    std::uint32_t Length = 0;  // bytes it covers; 0 for a value worked out, not read
    std::uint32_t BitMask = 0; // for a bit field: its bits within the Length bytes read as
                               // one big-endian number; 0 for a field of whole bytes
    std::uint64_t Value = 0;
    const char *Name = "";         // the caption, in Spanish (UTF-8, static)
    const char *Meaning = nullptr; // what the value means, in Spanish: "solicitud de eco"
    const char *Unit = nullptr;    // shown after a number: "bytes", "s"
    std::string Text;   // a Text field's value; for any other, the shown value in place of
                        // the one made from Value
    std::string Detail; // what the problem is, in Spanish, when there is one
};
