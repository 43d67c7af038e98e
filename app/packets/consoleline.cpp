// SPDX-License-Identifier: MIT
#include "consoleline.h"

#include "ipheader.h"
#include "packets/decoding/fieldtext.h"

#include <charconv>
#include <cstring>

namespace {

// Writes one datagram as a line added to the caller's string, which is not cleared, so many lines
// can gather in one buffer. The text before the milliseconds comes from time_, which lives on
// between calls; the fields then follow in column order. The helpers write numbers and IPv4
// addresses straight into that string.
void AppendNumber(std::string &out, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

void AppendAddress(std::string &out, std::uint32_t address)
{
    // The octets are taken in memory order, so the address must be stored in network order,
    // whatever the host's own.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            out += '.';
        AppendNumber(out, bytes[i]);
    }
}

} // namespace

void TConsoleLineFormat::Append(std::string &out, const PacketFields &fields)
{
    out += time_.Utf8Prefix(fields.TimestampUs);
    const int millisecond = TArrivalTimeText::Millisecond(fields.TimestampUs);
    // Digit by digit to keep leading zeros: 7 gives "007".
    out += char('0' + millisecond / 100);
    out += char('0' + millisecond / 10 % 10);
    out += char('0' + millisecond % 10);
    out += '\t';
    if (fields.HasSource) {
        if (fields.IsIPv6())
            AppendIPv6(out, fields.Source6.data());
        else
            AppendAddress(out, fields.Source);
    }
    // Tabs are written even around an absent field, so later columns keep their place.
    out += '\t';
    if (fields.HasDestination) {
        if (fields.IsIPv6())
            AppendIPv6(out, fields.Destination6.data());
        else
            AppendAddress(out, fields.Destination);
    }
    out += '\t';
    if (fields.Protocol >= 0)
        out += ProtocolNameOf(std::uint8_t(fields.Protocol), fields.Version);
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
