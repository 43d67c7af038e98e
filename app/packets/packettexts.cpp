// SPDX-License-Identifier: MIT
#include "packettexts.h"

#include "capture/localaddresses.h"
#include "capture/packetcopy.h"
#include "ipheader.h"

#include <QDateTime>
#include <QLocale>

// Turns a datagram into the strings of one list row and formats capture times. DecodePacket hands
// the result of DecodeFields to TextsOf, which fills only the columns whose field is present.
// FormatArrivalTime works out one time from scratch, while TArrivalTimeText keeps the part before
// the milliseconds and calls it again only when the second changes. Both take their separator from
// TimeSeparator.
PacketTexts DecodePacket(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs)
{
    return TextsOf(DecodeFields(bytes, length, timestampUs));
}

PacketTexts TextsOf(const PacketFields &fields)
{
    PacketTexts row;
    row.Texts[PacketTexts::Time] = FormatArrivalTime(fields.TimestampUs);
    if (fields.HasSource)
        row.Texts[PacketTexts::SourceAddress]
            = fields.IsIPv6() ? IPv6Text(fields.Source6.data()) : DottedText(fields.Source);
    if (fields.HasDestination)
        row.Texts[PacketTexts::DestinationAddress] = fields.IsIPv6()
                                                         ? IPv6Text(fields.Destination6.data())
                                                         : DottedText(fields.Destination);
    // Size, protocol and ports mark absence with a negative value, so a real 0 is still shown as
    // "0".
    if (fields.Size >= 0)
        row.Texts[PacketTexts::Size] = QString::number(fields.Size);
    if (fields.Protocol >= 0)
        row.Texts[PacketTexts::Protocol]
            = QString::fromLatin1(ProtocolNameOf(std::uint8_t(fields.Protocol), fields.Version));
    if (fields.SourcePort >= 0)
        row.Texts[PacketTexts::SourcePort] = QString::number(fields.SourcePort);
    if (fields.DestinationPort >= 0)
        row.Texts[PacketTexts::DestinationPort] = QString::number(fields.DestinationPort);
    return row;
}

QString FormatArrivalTime(std::int64_t timestampUs)
{
    // Floor division keeps stamps before 1970 in their own millisecond: -1 µs becomes -1 ms, not
    // 0.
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

// The reference is to a member that a later call for another second overwrites.
const QString &TArrivalTimeText::Prefix(std::int64_t timestampUs)
{
    MoveTo(timestampUs);
    return prefix_;
}

const std::string &TArrivalTimeText::Utf8Prefix(std::int64_t timestampUs)
{
    MoveTo(timestampUs);
    return utf8Prefix_;
}

int TArrivalTimeText::Millisecond(std::int64_t timestampUs)
{
    // 1'234'567 leaves 234'567 after its whole second, so 234; -1 belongs to second -1 and gives
    // 999.
    return int((timestampUs - FloorDivide(timestampUs, 1'000'000) * 1'000'000) / 1000);
}

void TArrivalTimeText::MoveTo(std::int64_t timestampUs)
{
    const std::int64_t second = FloorDivide(timestampUs, 1'000'000);
    // The initial second_ is the smallest int64, which no quotient by 1'000'000 reaches, so the
    // first call does format.
    if (second == second_)
        return;
    const QString text = FormatArrivalTime(second * 1'000'000);
    // Drops the three millisecond digits and keeps the separator before them.
    prefix_ = text.left(text.size() - 3);
    utf8Prefix_ = prefix_.toStdString();
    second_ = second;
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
    // Searching past the hour letters makes "HH'h'mm" yield "'h'", which becomes "h" once the
    // quotes go.
    const qsizetype minute = format.indexOf(u'm', start);
    if (minute < 0)
        return QStringLiteral(":");
    QString separator = format.mid(start, minute - start);
    separator.remove(u'\'');
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}
