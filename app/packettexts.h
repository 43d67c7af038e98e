// SPDX-License-Identifier: MIT
#pragma once

#include "packetfields.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The seven column texts of one packet-list row.
struct PacketTexts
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

// The separator between hours and minutes in the default locale's short time format;
// ":" where the format names none.
QString TimeSeparator();
