// SPDX-License-Identifier: MIT
#pragma once

#include "packetfield.h"

#include <cstdint>
#include <string>

class TFieldTree;

// The texts of a decoded field, in UTF-8.

// The value as the detail pane shows it, in Spanish: "64", "0x4000 (No fragmentar)",
// "20 bytes", "Sí", "10.0.0.1", a name. Empty for a group with no summary.
std::string ShownValue(const TPacketField &field, const TFieldTree &tree);
// "name: value" as the pane's copy gives it (the name alone when there is no value).
std::string FieldLine(const TPacketField &field, const TFieldTree &tree);
// Appends the value as tshark's "-T fields" prints the same field: "64", "0x4000", "1",
// "10.0.0.1", hex digits for bytes. Nothing for a group.
void AppendExportValue(std::string &out, const TPacketField &field, const TFieldTree &tree);

// Small formatters the decoders share for their texts.
void AppendDecimal(std::string &out, std::uint64_t value);
void AppendHex(std::string &out, std::uint64_t value, int digits); // "0x" and `digits` digits
void AppendIPv4(std::string &out, std::uint32_t address);          // first byte in the top
void AppendIPv6(std::string &out, const std::uint8_t *address);
