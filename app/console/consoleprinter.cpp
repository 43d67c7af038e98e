// SPDX-License-Identifier: MIT
#include "consoleprinter.h"

#include "packets/decoding/detailtext.h"
#include "packets/decoding/tcpdecoder.h"

// Turns each datagram into console text: a line, a line with its field tree, or a JSON object.
// Append fills row_ first, lets the filter judge it, then reuses the row's fields for the output,
// while decoder_ builds the tree where one is needed. The decoder is handed flows_, the same table
// LearnTcpFlow feeds for hidden datagrams, so the order of the calls to Append matters.
TConsolePrinter::TConsolePrinter(TOutput output, const TDisplayFilter &filter)
    : output_(output)
    , filter_(filter)
    , decoder_(&flows_)
{}

bool TConsolePrinter::Shows(const std::uint8_t *bytes,
                            std::uint32_t length,
                            std::int64_t timestampUs)
{
    // An empty filter shows everything, so the row need not be filled.
    if (filter_.IsEmpty())
        return true;
    row_.Show(bytes, length, timestampUs);
    return filter_.Matches(row_);
}

bool TConsolePrinter::Append(std::string &out,
                             const std::uint8_t *bytes,
                             std::uint32_t length,
                             std::int64_t timestampUs)
{
    row_.Show(bytes, length, timestampUs);
    if (!filter_.IsEmpty() && !filter_.Matches(row_)) {
        // A hidden datagram still belongs to its flow: later ones count from its numbers.
        if (output_ != TOutput::Lines)
            LearnTcpFlow(bytes, length, flows_);
        return false;
    }
    // The fields the filter's terms decoded, when they did: a datagram is decoded once.
    const PacketFields &fields = row_.Fields();
    switch (output_) {
    // This mode never runs decoder_, which is why hidden datagrams teach flows_ nothing here.
    case TOutput::Lines:
        AppendLine(out, fields, bytes, length, timestampUs);
        break;
    case TOutput::Detail:
        AppendLine(out, fields, bytes, length, timestampUs);
        decoder_.Decode(bytes, length, tree_, summary_);
        AppendDetailText(out, tree_, "    ", "    ");
        break;
    case TOutput::Json:
        decoder_.Decode(bytes, length, tree_, summary_);
        json_.Append(out, fields, tree_, summary_);
        if (lastField_) {
            // Reopens the object so that the new member lands inside it: {"a":1} becomes
            // {"a":1,"vq.process":"x"}. This relies on json_ ending its text in exactly those two
            // characters.
            out.resize(out.size() - 2); // the object's "}\n"
            out += ",\"vq.process\":";
            AppendJsonString(out, lastField_(bytes, length, timestampUs));
            out += "}\n";
        }
        break;
    }
    return true;
}

void TConsolePrinter::AppendLine(std::string &out,
                                 const PacketFields &fields,
                                 const std::uint8_t *bytes,
                                 std::uint32_t length,
                                 std::int64_t timestampUs)
{
    line_.Append(out, fields);
    if (!lastField_)
        return;
    // Relies on line_ ending its text in one line feed.
    out.pop_back(); // the line feed goes after the last field
    out += '\t';
    out += lastField_(bytes, length, timestampUs);
    out += '\n';
}
