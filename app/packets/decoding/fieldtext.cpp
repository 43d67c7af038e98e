// SPDX-License-Identifier: MIT
#include "fieldtext.h"

#include "fieldtree.h"

#include <charconv>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// Writes decoded fields as text in two styles. AppendExportValue gives the bare value for scripts,
// while ShownValue builds on it for people, adding the unit, the meaning, or a shortened view of
// the bytes; FieldLine puts the field's name in front. The Append functions add to the end of the
// caller's string and never clear it. IPv6 addresses, link addresses and byte fields keep no value
// of their own: their bytes are read from the tree, after a check that it holds them.
constexpr char HexDigits[] = "0123456789abcdef";

bool CoveredBytesHeld(const TPacketField &field, const TFieldTree &tree)
{
    // Compares by subtraction because offset plus length could wrap. The first test must come
    // first, as it keeps the subtraction from going below zero. In a tree of 60 bytes, offset 54
    // with length 6 is held and length 7 is not.
    return field.Offset <= tree.Length() && field.Length <= tree.Length() - field.Offset;
}

// `count` bytes as pairs of hex digits, `separator` between two pairs unless it is 0.
void AppendByteDigits(std::string &out,
                      const std::uint8_t *bytes,
                      std::uint32_t count,
                      char separator)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0 && separator != 0)
            out += separator;
        out += HexDigits[bytes[i] >> 4];
        out += HexDigits[bytes[i] & 0xF];
    }
}

} // namespace

void AppendDecimal(std::string &out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits, so the conversion always fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    out.append(digits, std::size_t(end - digits));
}

void AppendHex(std::string &out, std::uint64_t value, int digits)
{
    out += "0x";
    // At least one digit is written, so the prefix never stands alone.
    if (digits < 1)
        digits = 1;
    // Goes from the highest wanted digit down, which gives a fixed width: 5 with four digits is
    // "0x0005", and 0x1234 with two digits is "0x34". `digits` must not exceed 16, since a shift
    // by 64 bits or more is undefined.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += HexDigits[(value >> shift) & 0xF];
}

void AppendIPv4(std::string &out, std::uint32_t address)
{
    // The first part is taken from the highest byte, so 0xC0A80001 gives 192.168.0.1.
    for (int shift = 24; shift >= 0; shift -= 8) {
        AppendDecimal(out, (address >> shift) & 0xFF);
        if (shift > 0)
            out += '.';
    }
}

void AppendIPv6(std::string &out, const std::uint8_t *address)
{
    // INET6_ADDRSTRLEN includes room for the terminating zero. `address` must point at 16 bytes in
    // network order.
    char text[INET6_ADDRSTRLEN];
    if (inet_ntop(AF_INET6, address, text, sizeof text) != nullptr)
        out += text;
}

void AppendExportValue(std::string &out, const TPacketField &field, const TFieldTree &tree)
{
    switch (field.Format) {
    // A node only groups other fields and has no value to export.
    case TFieldFormat::Node:
        break;
    case TFieldFormat::Decimal:
        AppendDecimal(out, field.Value);
        break;
    case TFieldFormat::Hex:
        AppendHex(out, field.Value, field.HexDigits);
        break;
    case TFieldFormat::Boolean:
        out += field.Value != 0 ? '1' : '0';
        break;
    case TFieldFormat::IPv4:
        AppendIPv4(out, std::uint32_t(field.Value));
        break;
    case TFieldFormat::IPv6:
        // The length must be exactly 16 because AppendIPv6 always reads that many bytes. When
        // either test fails, nothing is appended.
        if (field.Length == 16 && CoveredBytesHeld(field, tree))
            AppendIPv6(out, tree.Bytes() + field.Offset);
        break;
    case TFieldFormat::Text:
        out += field.Text;
        break;
    case TFieldFormat::LinkAddress:
        if (CoveredBytesHeld(field, tree))
            AppendByteDigits(out, tree.Bytes() + field.Offset, field.Length, ':');
        break;
    case TFieldFormat::Bytes:
        // Tested before the held check, so an empty field exports the marker wherever its offset
        // lies.
        if (field.Length == 0) {
            out += "<none>"; // as tshark writes a field of no bytes
        } else if (CoveredBytesHeld(field, tree)) {
            AppendByteDigits(out, tree.Bytes() + field.Offset, field.Length, 0);
        }
        break;
    }
}

std::string ShownValue(const TPacketField &field, const TFieldTree &tree)
{
    // A text set by the decoder replaces the value built from the number or bytes, and then no
    // unit or meaning is added. A node returns its text even when empty, which leaves just the
    // name in FieldLine.
    if (field.Format == TFieldFormat::Node || (!field.Text.empty()))
        return field.Text;
    std::string shown;
    if (field.Format == TFieldFormat::Boolean) {
        // People see words here, where the export writes 1 or 0.
        shown = field.Value != 0 ? "Sí" : "No";
    } else if (field.Format == TFieldFormat::Bytes) {
        // The first bytes in pairs of digits, and how many there are.
        const std::uint32_t shownBytes = field.Length < 16 ? field.Length : 16;
        // A field of 20 held bytes shows 16 pairs, the ellipsis and "(20 bytes)". If the tree does
        // not hold them all, only the count is shown.
        if (CoveredBytesHeld(field, tree)) {
            AppendByteDigits(shown, tree.Bytes() + field.Offset, shownBytes, ' ');
            if (shownBytes < field.Length)
                shown += " …";
            shown += " (";
        } else {
            shown += "(";
        }
        AppendDecimal(shown, field.Length);
        shown += field.Length == 1 ? " byte)" : " bytes)";
        // Returns here, so a byte field never shows a unit or a meaning.
        return shown;
    } else {
        AppendExportValue(shown, field, tree);
        if (field.Unit != nullptr) {
            shown += ' ';
            shown += field.Unit;
        }
    }
    if (field.Meaning != nullptr) {
        shown += " (";
        shown += field.Meaning;
        shown += ')';
    }
    return shown;
}

std::string FieldLine(const TPacketField &field, const TFieldTree &tree)
{
    std::string line = field.Name;
    const std::string value = ShownValue(field, tree);
    // Without a value the separator is left out too, so the line does not end in a bare colon.
    if (!value.empty()) {
        line += ": ";
        line += value;
    }
    return line;
}
