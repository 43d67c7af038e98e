// SPDX-License-Identifier: MIT
#include "packettexts.h"

#include "ipheader.h"
#include "localaddresses.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

#include <cstring>

namespace {

// The address as it stands in the header, in network order, which DottedText takes.
QString DottedAddress(const std::uint8_t *bytes)
{
    std::uint32_t address = 0;
    std::memcpy(&address, bytes, sizeof address);
    return DottedText(address);
}

// Floor division, so that time stamps before the epoch still give a millisecond in 0..999.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

PacketTexts DecodePacket(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs)
{
    using namespace ipheader;
    PacketTexts row;
    row.Texts[PacketTexts::Time] = FormatArrivalTime(timestampUs);
    const auto holds = [length](std::size_t offset, std::size_t width) {
        return offset + width <= length;
    };

    if (holds(SourceAddressOffset, 4))
        row.Texts[PacketTexts::SourceAddress] = DottedAddress(bytes + SourceAddressOffset);
    if (holds(DestinationAddressOffset, 4))
        row.Texts[PacketTexts::DestinationAddress]
            = DottedAddress(bytes + DestinationAddressOffset);
    if (holds(TotalLengthOffset, 2)) {
        const std::uint16_t totalLength = qFromBigEndian<quint16>(bytes + TotalLengthOffset);
        // Segmentation offload hands over whole datagrams with the field left 0; a capture
        // cut inside the header is no such datagram and shows the field as it is.
        const bool offloaded = totalLength == 0 && length >= std::size_t(MinimumHeaderLength);
        row.Texts[PacketTexts::Size]
            = QString::number(offloaded ? length : std::size_t(totalLength));
    }
    if (!holds(ProtocolOffset, 1))
        return row;
    const std::uint8_t protocol = bytes[ProtocolOffset];
    row.Texts[PacketTexts::Protocol] = QString::fromLatin1(ProtocolNameOf(protocol));

    if (protocol != ProtocolTcp && protocol != ProtocolUdp)
        return row;
    if (!holds(FragmentOffset, 2)
        || (qFromBigEndian<quint16>(bytes + FragmentOffset) & FragmentOffsetMask) != 0)
        return row; // a later fragment carries payload where the ports would be
    const std::size_t headerLength = std::size_t(bytes[VersionAndLengthOffset] & 0x0F) * 4;
    if (headerLength < std::size_t(MinimumHeaderLength))
        return row; // a malformed header: there is no transport header to point at
    const std::size_t portShift = headerLength - MinimumHeaderLength;
    if (holds(SourcePortOffset + portShift, 2))
        row.Texts[PacketTexts::SourcePort]
            = QString::number(qFromBigEndian<quint16>(bytes + SourcePortOffset + portShift));
    if (holds(DestinationPortOffset + portShift, 2))
        row.Texts[PacketTexts::DestinationPort]
            = QString::number(qFromBigEndian<quint16>(bytes + DestinationPortOffset + portShift));
    return row;
}

QString FormatArrivalTime(std::int64_t timestampUs)
{
    const std::int64_t milliseconds = FloorDivide(timestampUs, 1000);
    const QTime time = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).time();
    const QString separator = TimeSeparator();
    const auto twoDigits = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    return twoDigits(time.hour()) + separator + twoDigits(time.minute()) + separator
           + twoDigits(time.second()) + separator
           + QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
}

QString TimeSeparator()
{
    // The text between the hour field and the minute field, with quoting removed.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    qsizetype start = 0;
    while (start < format.size() && format[start] != u'h' && format[start] != u'H')
        ++start;
    while (start < format.size() && (format[start] == u'h' || format[start] == u'H'))
        ++start;
    const qsizetype minute = format.indexOf(u'm', start);
    if (minute < 0)
        return QStringLiteral(":");
    QString separator = format.mid(start, minute - start);
    separator.remove(u'\'');
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}
