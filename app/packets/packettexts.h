// SPDX-License-Identifier: MIT
#pragma once

#include "packetfields.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

// The seven column texts of one packet-list row.
// clang-tidy names the loop variable of the implicit copy of Texts as a reserved identifier.
struct PacketTexts // NOLINT(bugprone-reserved-identifier)
{
    enum Column {
        Time,
        SourceAddress,
        DestinationAddress,
        Protocol,
        Size,
        SourcePort,
        DestinationPort,
        ColumnCount
    };

    QString Texts[ColumnCount];

    const QString &operator[](int column) const { return Texts[column]; }
};

// Decodes a received datagram (IPv4 header first) into its row. Reads only the first
// `length` bytes: a field they do not hold is left empty. The ports are taken for TCP and
// UDP from the transport header at 4 × IHL, and only in a first fragment. "Tamaño" is the
// header's total length, or the received length where offload left that field 0 on a
// datagram whose whole header was received.
PacketTexts DecodePacket(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs);
// The row's texts from its decoded fields.
PacketTexts TextsOf(const PacketFields &fields);

// The column "Hora": the local time of a capture time stamp as hh:nn:ss:zzz (24-hour), each
// ":" being the default locale's time separator.
QString FormatArrivalTime(std::int64_t timestampUs);

// The column "Hora" for many time stamps, split where the milliseconds begin: "hh:nn:ss" with
// the separator after it, and the milliseconds. Time zones differ from UTC by whole seconds,
// so one second of capture time shares its hours, minutes and seconds; the local time is
// worked out once per second, and the rows of a file or a list cost little more than that.
class TArrivalTimeText
{
public:
    // The text before the milliseconds of the time stamp's second, as a QString and in UTF-8.
    const QString &Prefix(std::int64_t timestampUs);
    const std::string &Utf8Prefix(std::int64_t timestampUs);
    // The milliseconds within the time stamp's second, 0..999.
    static int Millisecond(std::int64_t timestampUs);

private:
    void MoveTo(std::int64_t timestampUs);

    std::int64_t second_ = std::numeric_limits<std::int64_t>::min();
    QString prefix_;
    std::string utf8Prefix_;
};

// The separator between hours and minutes in the default locale's short time format;
// ":" where the format names none.
QString TimeSeparator();
