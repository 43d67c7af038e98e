// SPDX-License-Identifier: MIT
#pragma once

#include "fieldkey.h"

#include "packets/consoleline.h"

#include <array>
#include <cstdint>
#include <string>

class TFieldTree;
struct TDatagramSummary;
struct PacketFields;

// The console's JSON Lines export: one object a datagram, on one line. First the row as the
// list shows it, "vq.columns" (its seven texts) and "vq.info"; then "frame.time_epoch"; then
// every decoded field that has a tshark name, under that name, its value written as tshark's
// "-T fields" writes it. Values are strings; a name that occurs more than once in the datagram
// (DNS answers, the fields of an ICMP error's quoted datagram, option after option) has the
// array of its values, in the order they lie. Made without a QString, and with a table kept
// between lines, so that a large file costs little more than its decoding.
class TJsonLineFormat
{
public:
    void Append(std::string &out,
                const PacketFields &fields,
                const TFieldTree &tree,
                const TDatagramSummary &summary);

private:
    TConsoleLineFormat columns_;
    std::string line_;
    // Per key: how many fields carry it, and the first, in the datagram being written.
    std::array<int, FieldKeyCount> count_{};
    std::array<int, FieldKeyCount> first_{};
};

// Appends `text` as a JSON string, quotes included.
void AppendJsonString(std::string &out, const std::string &text);
