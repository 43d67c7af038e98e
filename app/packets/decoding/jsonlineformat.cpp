// SPDX-License-Identifier: MIT
#include "jsonlineformat.h"

#include "datagramsummary.h"
#include "fieldtext.h"
#include "fieldtree.h"
#include "infotext.h"

#include "packets/packetfields.h"
#include "packets/packettexts.h"

#include "capture/packetcopy.h"

#include <vector>

// The runs that need no escape go out whole.
void AppendJsonString(std::string &out, const std::string &text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Unsigned, so that the bytes of a UTF-8 sequence (0x80 and up) compare above 0x20 and
        // stay in the run; where char is signed they would be negative and be taken for control
        // bytes.
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        // Writes the run before the byte to escape; it is empty when two such bytes are adjacent.
        out.append(text, start, at - start);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
        } else {
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
        start = at + 1;
    }
    out.append(text, start, text.size() - start);
    out += '"';
}

namespace {

// Each key as it is written: the comma before it, quoted, with its colon.
const std::string &KeyText(TFieldKey key)
{
    // Built on first use and then shared by every line; the language runs the initialiser once
    // even if several threads arrive together. Entry 0 stays empty, since Append skips key 0.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all(FieldKeyCount);
        for (int index = 1; index < FieldKeyCount; ++index)
            all[std::size_t(index)] = std::string(",\"") + FieldKeyName(TFieldKey(index)) + "\":";
        return all;
    }();
    return texts[std::size_t(key)];
}

// Numbers and addresses need no escape: they are written straight into the line.
void AppendJsonValue(std::string &out,
                     const TPacketField &field,
                     const TFieldTree &tree,
                     std::string &scratch)
{
    if (field.Format == TFieldFormat::Text) {
        AppendJsonString(out, field.Text);
        return;
    }
    // These values are built in `scratch`, which keeps its capacity from one field to the next,
    // and then take the same path as text.
    if (field.Format == TFieldFormat::Bytes || field.Format == TFieldFormat::IPv6) {
        scratch.clear();
        AppendExportValue(scratch, field, tree);
        AppendJsonString(out, scratch);
        return;
    }
    out += '"';
    AppendExportValue(out, field, tree);
    out += '"';
}

} // namespace

// Adds one object and its line feed to the end of `out`, whose earlier content stays. The key
// counts must be all zero on entry, which the last loop restores; since they and `line_` are
// members, one instance cannot serve two threads at once.
void TJsonLineFormat::Append(std::string &out,
                             const PacketFields &fields,
                             const TFieldTree &tree,
                             const TDatagramSummary &summary)
{
    // The row's texts, from the console's own line: tab-separated, ending in a line feed.
    line_.clear();
    columns_.Append(line_, fields);
    out += "{\"vq.columns\":[";
    std::size_t start = 0;
    std::string text;
    for (int column = 0; column < PacketTexts::ColumnCount; ++column) {
        std::size_t end = line_.find(column + 1 < PacketTexts::ColumnCount ? '\t' : '\n', start);
        if (end == std::string::npos)
            end = line_.size();
        text.assign(line_, start, end - start);
        if (column > 0)
            out += ',';
        AppendJsonString(out, text);
        start = end + 1;
    }
    out += "],\"vq.info\":";
    AppendJsonString(out, InfoText(summary));

    // Seconds and nanoseconds, as tshark gives them; the capture keeps microseconds.
    out += ",\"frame.time_epoch\":\"";
    const std::int64_t seconds = FloorDivide(fields.TimestampUs, 1000000);
    const std::int64_t micro = fields.TimestampUs - seconds * 1000000;
    if (seconds < 0) {
        out += '-';
        AppendDecimal(out, std::uint64_t(-seconds));
    } else {
        AppendDecimal(out, std::uint64_t(seconds));
    }
    out += '.';
    // Six digits from the hundred thousands down, so that leading zeros are kept: 5000042
    // microseconds leave 42 after the 5 seconds, written 000042, and the three zeros added after
    // it make 5.000042000.
    for (std::int64_t scale = 100000; scale > 0; scale /= 10)
        out += char('0' + micro / scale % 10);
    out += "000\"";

    // A first pass over the tree counts each key, because whether a value needs an array must be
    // known before it is written.
    const int count = tree.Count();
    for (int index = 0; index < count; ++index) {
        const int key = int(tree.At(index).Key);
        if (key == 0)
            continue;
        if (count_[std::size_t(key)]++ == 0)
            first_[std::size_t(key)] = index;
    }
    // The first field of a key writes all the values of that key and the later ones are skipped,
    // so a name appears once in the object. Keys A, B, A give A with an array of two values, then
    // B with a plain string.
    for (int index = 0; index < count; ++index) {
        const TPacketField &field = tree.At(index);
        const std::size_t key = std::size_t(field.Key);
        if (key == 0 || first_[key] != index)
            continue;
        out += KeyText(field.Key);
        if (count_[key] == 1) {
            AppendJsonValue(out, field, tree, text);
            continue;
        }
        out += '[';
        bool firstValue = true;
        for (int other = index; other < count; ++other) {
            if (tree.At(other).Key != field.Key)
                continue;
            if (!firstValue)
                out += ',';
            AppendJsonValue(out, tree.At(other), tree, text);
            firstValue = false;
        }
        out += ']';
    }
    // The table is left empty for the next datagram.
    for (int index = 0; index < count; ++index)
        count_[std::size_t(tree.At(index).Key)] = 0;
    out += "}\n";
}
