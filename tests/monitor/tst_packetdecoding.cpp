// SPDX-License-Identifier: MIT
// Decoding of datagrams into row texts, the time format and the removal of link headers.
#include "capture/linklayer.h"
#include "datagrambuilder.h"
#include "decodingcases.h"
#include "packets/consoleline.h"
#include "packets/ipheader.h"
#include "packets/packettexts.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace {

using Row = QStringList; // source, destination, protocol, size, source port, destination port

// Takes the columns in enumerator order from the source address on, so that order must match the
// one given for Row. The arrival time is left out, and decodesDatagram compares it on its own.
Row RowOf(const PacketTexts &texts)
{
    Row row;
    for (int column = PacketTexts::SourceAddress; column < PacketTexts::ColumnCount; ++column)
        row << texts[column];
    return row;
}

// The last argument is the whole fraction of the second, up to 999999, since QTime is given no
// milliseconds: 7000 means 7 ms. Working in UTC keeps the result independent of the TZ that
// SetTimeZone sets.
std::int64_t UtcMicroseconds(int year, int month, int day, int h, int m, int s, int us)
{
    const QDateTime utc(QDate(year, month, day), QTime(h, m, s), QTimeZone::utc());
    return utc.toMSecsSinceEpoch() * 1000 + us;
}

// The C library may keep the old zone until tzset reads TZ again. The change holds for the whole
// process, so cleanup puts UTC back.
void SetTimeZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestPacketDecoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void decodesDatagram_data();
    void decodesDatagram();
    void protocolNamesCoverTheTable();
    void arrivalTime_data();
    void arrivalTime();
    void arrivalTimeIsLocal();
    void timeSeparatorFollowsLocale_data();
    void timeSeparatorFollowsLocale();
    void findsIPv4Datagram_data();
    void findsIPv4Datagram();
    void findsNetworkDatagram_data();
    void findsNetworkDatagram();
    void knownLinkTypesAreTheOnesRead();
    void consoleLineIsTheRowsTexts_data();
    void consoleLineIsTheRowsTexts();
};

void TestPacketDecoding::initTestCase()
{
    SetTimeZone("UTC");
}

// Runs after each test and data row, even one that returned early from a failed check, so a
// changed zone or locale does not leak into the next.
void TestPacketDecoding::cleanup()
{
    SetTimeZone("UTC");
    QLocale::setDefault(QLocale::c());
}

void TestPacketDecoding::decodesDatagram_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Row>("expected");

    for (const DecodingCase &row : DecodingCases())
        QTest::newRow(row.Name) << row.Bytes << row.Expected;
}

void TestPacketDecoding::decodesDatagram()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Row, expected);
    const auto copy = ExactCopy(bytes);
    const std::int64_t time = UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000);
    const PacketTexts texts = DecodePacket(copy.get(), std::size_t(bytes.size()), time);
    QCOMPARE(RowOf(texts), expected);
    // The time comes from the argument and not from the datagram, so it is the same for every
    // case, malformed ones included: 7000 microseconds give 007.
    QCOMPARE(texts[PacketTexts::Time], QStringLiteral("09:05:03:007"));
}

void TestPacketDecoding::protocolNamesCoverTheTable()
{
    const QMap<int, QString> named = {{0, "IP"},   {1, "ICMP"}, {2, "IGMP"}, {3, "GGP"}, {6, "TCP"},
                                      {12, "PUP"}, {17, "UDP"}, {22, "IDP"}, {77, "ND"}};
    // The size check finds a name added to the program's table but not here; the loop then checks
    // each of the 256 protocol numbers against this map.
    QCOMPARE(int(ProtocolNames.size()), named.size());
    for (int protocol = 0; protocol < 256; ++protocol) {
        DatagramFields fields;
        fields.Protocol = std::uint8_t(protocol);
        fields.Transport = Ports(1, 2, 4);
        const QByteArray bytes = BuildDatagram(fields);
        const PacketTexts texts
            = DecodePacket(ExactCopy(bytes).get(), std::size_t(bytes.size()), 0);
        // For a number without a name, value() gives an empty string, so the protocol text must be
        // empty too.
        QCOMPARE(texts[PacketTexts::Protocol], named.value(protocol));
        // Every datagram carries the same port bytes, but only TCP (6) and UDP (17) may show them;
        // the others must leave both columns empty.
        const bool ports = protocol == 6 || protocol == 17;
        QCOMPARE(texts[PacketTexts::SourcePort], ports ? QStringLiteral("1") : QString());
        QCOMPARE(texts[PacketTexts::DestinationPort], ports ? QStringLiteral("2") : QString());
    }
}

void TestPacketDecoding::arrivalTime_data()
{
    QTest::addColumn<qint64>("timestampUs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << qint64(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000))
                             << "09:05:03:007";
    QTest::newRow("microseconds are cut, not rounded")
        << qint64(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7999)) << "09:05:03:007";
    QTest::newRow("last millisecond of the day")
        << qint64(UtcMicroseconds(2023, 12, 31, 23, 59, 59, 999999)) << "23:59:59:999";
    QTest::newRow("midnight") << qint64(UtcMicroseconds(2024, 2, 29, 0, 0, 0, 0)) << "00:00:00:000";
    // One microsecond before the epoch belongs to the last millisecond of the previous day, so the
    // division must round down. Cutting towards zero would give 00:00:00:000.
    QTest::newRow("before the epoch") << qint64(-1) << "23:59:59:999";
}

void TestPacketDecoding::arrivalTime()
{
    QFETCH(qint64, timestampUs);
    QFETCH(QString, expected);
    QCOMPARE(FormatArrivalTime(timestampUs), expected);
}

void TestPacketDecoding::arrivalTimeIsLocal()
{
    SetTimeZone("Europe/Madrid");
    // 09:05 UTC is 10:05 in Madrid in winter and 11:05 in summer.
    QCOMPARE(FormatArrivalTime(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000)),
             QStringLiteral("10:05:03:007"));
    // Same clock time in UTC, another offset: it must come from the packet's own date, not from
    // the day the test runs.
    QCOMPARE(FormatArrivalTime(UtcMicroseconds(2024, 7, 2, 9, 5, 3, 7000)),
             QStringLiteral("11:05:03:007"));
}

void TestPacketDecoding::timeSeparatorFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C") << QLocale::c() << "09:05:03:007";
    QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << "09:05:03:007";
    // The locale's separator stands in all three places, before the milliseconds too.
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland) << "09.05.03.007";
}

void TestPacketDecoding::timeSeparatorFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    // FormatArrivalTime takes no locale, so it can only be reached through the default one.
    QLocale::setDefault(locale);
    QCOMPARE(FormatArrivalTime(UtcMicroseconds(2024, 1, 2, 9, 5, 3, 7000)), expected);
}

void TestPacketDecoding::findsIPv4Datagram_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("offset"); // where the network datagram starts; -1 for none
    QTest::addColumn<char>("kind");

    for (const LinkFrameCase &row : LinkFrameCases())
        QTest::newRow(row.Name) << row.LinkType << row.Frame << row.Offset << row.Kind;
}

void TestPacketDecoding::findsIPv4Datagram()
{
    QFETCH(int, linkType);
    QFETCH(QByteArray, frame);
    QFETCH(int, offset);
    QFETCH(char, kind);
    const auto copy = ExactCopy(frame);
    const IPv4Datagram datagram = FindIPv4Datagram(linkType, copy.get(), std::size_t(frame.size()));
    if (offset < 0 || kind != '4') {
        QVERIFY(datagram.Bytes == nullptr);
        return;
    }
    QCOMPARE(datagram.Bytes, copy.get() + offset);
    QCOMPARE(datagram.Length, std::size_t(frame.size() - offset));
}

void TestPacketDecoding::findsNetworkDatagram_data()
{
    findsIPv4Datagram_data();
}

// Either family's datagram where it starts, and every frame's kind, datagram or not.
void TestPacketDecoding::findsNetworkDatagram()
{
    QFETCH(int, linkType);
    QFETCH(QByteArray, frame);
    QFETCH(int, offset);
    QFETCH(char, kind);
    const auto copy = ExactCopy(frame);
    const TNetworkDatagram datagram
        = FindNetworkDatagram(linkType, copy.get(), std::size_t(frame.size()));
    const char kinds[] = {'4', '6', 'a', '-'};
    QCOMPARE(kinds[int(datagram.Kind)], kind);
    if (offset < 0) {
        QVERIFY(datagram.Bytes == nullptr);
        QCOMPARE(datagram.Length, std::size_t(0));
        return;
    }
    QCOMPARE(datagram.Bytes, copy.get() + offset);
    QCOMPARE(datagram.Length, std::size_t(frame.size() - offset));
}

// A link type counts as known exactly when some frame of the table gives a datagram under it:
// a capture is refused for a type whose frames could never make a row.
void TestPacketDecoding::knownLinkTypesAreTheOnesRead()
{
    const QList<LinkFrameCase> frames = LinkFrameCases();
    // Goes through every number below 300, not just the table's own link types, so a type wrongly
    // taken as known in that range is found.
    for (int linkType = 0; linkType < 300; ++linkType) {
        bool read = false;
        for (const LinkFrameCase &row : frames) {
            const auto copy = ExactCopy(row.Frame);
            // Each frame is tried under every link type, not only its own, and one datagram found
            // is enough to count the type as read.
            read = read
                   || FindIPv4Datagram(linkType, copy.get(), std::size_t(row.Frame.size())).Bytes
                          != nullptr;
        }
        // Fails both ways: for a known type that no frame can be read under, and for a readable
        // type that is not known.
        QVERIFY2(IsKnownLinkType(linkType) == read, qPrintable(QString::number(linkType)));
    }
}

void TestPacketDecoding::consoleLineIsTheRowsTexts_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("UTC, C") << QByteArray("UTC") << QLocale::c();
    QTest::newRow("Madrid, Spanish")
        << QByteArray("Europe/Madrid") << QLocale(QLocale::Spanish, QLocale::Spain);
    QTest::newRow("Kolkata (half hour), Finnish")
        << QByteArray("Asia/Kolkata") << QLocale(QLocale::Finnish, QLocale::Finland);
}

// The console's fast line is the list's seven texts joined by tabs, for every decoding case
// (short, malformed, fragments, options) and at times around second, day and epoch borders,
// one second's line made from the cache and the next from a fresh look-up.
void TestPacketDecoding::consoleLineIsTheRowsTexts()
{
    QFETCH(QByteArray, zone);
    QFETCH(QLocale, locale);
    SetTimeZone(zone.constData());
    QLocale::setDefault(locale);
    // Madrid's clocks jump from 01:59:59 to 03:00:00 between the first two times. The second and
    // third share one second, with 000 and 001 milliseconds. The last two need rounding down: -1
    // falls in the second before the epoch and -1000001 in the one before that, as 23:59:58 in
    // UTC.
    const std::int64_t times[] = {UtcMicroseconds(2024, 3, 31, 0, 59, 59, 999999),
                                  UtcMicroseconds(2024, 3, 31, 1, 0, 0, 0),
                                  UtcMicroseconds(2024, 3, 31, 1, 0, 0, 1500),
                                  UtcMicroseconds(2024, 12, 31, 23, 59, 59, 998000),
                                  0,
                                  -1,
                                  -1000001};
    // One object serves all cases and times, so what it keeps from one line is there for the next;
    // a new one for each line would leave the cache untested.
    TConsoleLineFormat format;
    for (const DecodingCase &row : DecodingCases()) {
        for (const std::int64_t time : times) {
            const auto copy = ExactCopy(row.Bytes);
            const std::size_t length = std::size_t(row.Bytes.size());
            QStringList texts;
            for (const QString &text : DecodePacket(copy.get(), length, time).Texts)
                texts << text;
            // Append adds to the string it is given, so each comparison starts with an empty one.
            std::string line;
            format.Append(line, DecodeFields(copy.get(), length, time));
            QCOMPARE(QString::fromStdString(line), texts.join(u'\t') + u'\n');
        }
    }
}

// No application object is created; these tests call plain functions and need no event loop.
QTEST_APPLESS_MAIN(TestPacketDecoding)
#include "tst_packetdecoding.moc"
