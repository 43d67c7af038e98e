// SPDX-License-Identifier: MIT
#include "consoleline.h"

#include "ipheader.h"
#include "packettexts.h"

#include <charconv>
#include <cstring>

namespace {

// Writes one datagram as a line of seven tab-separated columns, appending straight to the caller's
// string. The helpers format numbers and addresses in place, and TConsoleLineFormat keeps the text
// of the last second formatted, so datagrams within the same second reuse it.
void AppendNumber(std::string &out, std::int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

void AppendAddress(std::string &out, std::uint32_t address)
{
    std::uint8_t bytes[4];
    // Takes the bytes as they lie in memory, so the address must be stored with its first octet
    // first, whatever the machine's byte order.
    std::memcpy(bytes, &address, sizeof bytes);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            out += '.';
        AppendNumber(out, bytes[i]);
    }
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    // Rounds down for a positive divisor: -1500 µs falls in second -1, which leaves 998 ms; plain
    // division would give second 0 and a negative millisecond.
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

void TConsoleLineFormat::Append(std::string &out, const PacketFields &fields)
{
    // Time zones differ from UTC by whole seconds, so one second of capture time shares its
    // hours, minutes and seconds; only the milliseconds change within it.
    const std::int64_t second = FloorDivide(fields.TimestampUs, 1'000'000);
    if (second != cachedSecond_) {
        const std::string text = FormatArrivalTime(second * 1'000'000).toStdString();
        // Drops the last three characters, whose place the millisecond digits written below take
        // for each line.
        cachedPrefix_ = text.substr(0, text.size() - 3);
        cachedSecond_ = second;
    }
    out += cachedPrefix_;
    const int millisecond = int((fields.TimestampUs - second * 1'000'000) / 1000);
    out += char('0' + millisecond / 100);
    out += char('0' + millisecond / 10 % 10);
    out += char('0' + millisecond % 10);
    out += '\t';
    if (fields.HasSource)
        AppendAddress(out, fields.Source);
    out += '\t';
    if (fields.HasDestination)
        AppendAddress(out, fields.Destination);
    out += '\t';
    // A negative value marks an absent field; zero is printed. The tabs are written either way, so
    // later columns keep their place.
    if (fields.Protocol >= 0)
        out += ProtocolNameOf(std::uint8_t(fields.Protocol));
    out += '\t';
    if (fields.Size >= 0)
        AppendNumber(out, fields.Size);
    out += '\t';
    if (fields.SourcePort >= 0)
        AppendNumber(out, fields.SourcePort);
    out += '\t';
    if (fields.DestinationPort >= 0)
        AppendNumber(out, fields.DestinationPort);
    out += '\n';
}
