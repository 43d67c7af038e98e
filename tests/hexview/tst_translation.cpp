// SPDX-License-Identifier: MIT
// The character translations of the hex view: the four constant tables, the code page 437 and
// Windows-1252 conversions, the display and typing mappings of all five sets, and the crossing
// of ANSI characters into Unicode. ICU, through Qt's codecs, is the independent reference.
#include "hexview/translation.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

namespace {

// The five printable ASCII characters that the EBCDIC tables leave out.
constexpr QByteArrayView UnmappedInEbcdic = "[]^{}";

// ICU's character for byte b of a code page, -1 when the page has none.
int Decode(const char *page, quint8 b)
{
    // A new decoder for each call keeps an error raised by one byte from being reported for the
    // next one.
    QStringDecoder decoder(page, QStringDecoder::Flag::Stateless);
    const char byte = char(b);
    const QString text = decoder.decode(QByteArrayView(&byte, 1));
    // Two results count as no character: a flagged error, and a string that is not exactly one
    // UTF-16 unit long. Byte 0x82 of IBM437 gives 0xE9.
    return text.size() == 1 && !decoder.hasError() ? text.at(0).unicode() : -1;
}

// ICU's byte for character ch in a code page, -1 when the page has none.
int Encode(const char *page, char16_t ch)
{
    QStringEncoder encoder(page, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(QStringView(&ch, 1));
    // The cast to quint8 comes before the widening to int. Where char is signed, byte 0xFF would
    // otherwise come back as -1 and read as a missing character.
    return bytes.size() == 1 && !encoder.hasError() ? quint8(bytes.at(0)) : -1;
}

// EbcdicToAsciiTable by its rule: code page 037 limited to printable ASCII, with the exceptions.
int EbcdicToAsciiByRule(quint8 e)
{
    // These three bytes are settled before the code page is asked, because page 037 would answer
    // differently: 0x4F is its vertical bar, while 0x6A (0xA6) and 0x51 (0xE9) lie outside ASCII
    // and would end as 0.
    switch (e) {
    case 0x4F:
        return 0xFE;
    case 0x6A:
        return '|';
    case 0x51:
        return '&';
    }
    const int ch = Decode("IBM037", e);
    // The lower bound also catches the -1 of Decode, so control codes and missing characters both
    // give 0. Byte 0x40 decodes to 0x20 and is kept; byte 0x4A decodes to the cent sign, 0xA2, and
    // becomes 0.
    if (ch < 0x20 || ch > 0x7E || UnmappedInEbcdic.contains(char(ch)))
        return 0;
    return ch;
}

// AsciiToEbcdicTable by its rule: the code page 037 byte of each printable ASCII character the
// tables keep, with the vertical bar on 0x6A and 0xFE on 0x4F.
int AsciiToEbcdicByRule(quint8 a)
{
    // This test has to come before the range check, which would turn 0xFE into 0. The vertical bar
    // likewise has to be caught before Encode, which would put it on 0x4F.
    if (a == 0xFE)
        return 0x4F;
    if (a == '|')
        return 0x6A;
    if (a < 0x20 || a > 0x7E || UnmappedInEbcdic.contains(char(a)))
        return 0;
    // The ampersand takes this path and gets 0x50, its own byte in page 037, so no character leads
    // back to 0x51.
    return Encode("IBM037", a);
}

// Byte b converted from one code page to another by ICU's encoder, 0 where the target lacks it.
int ConvertByIcu(const char *from, const char *to, quint8 b)
{
    const int ch = Decode(from, b);
    // The -1 of Decode is tested before the cast, since as a char16_t it would turn into the
    // character 0xFFFF. The two steps take 0x82 of IBM437 through 0xE9 to 0xE9 of Windows-1252.
    const int converted = ch < 0 ? -1 : Encode(to, char16_t(ch));
    // A result of 0 can mean either NUL or a missing character. The caller below avoids the
    // ambiguity by asking for bytes from 0x80 up.
    return converted < 0 ? 0 : converted;
}

QByteArray Bytes(const quint8 *table, int size)
{
    // The explicit size makes this a copy of that many bytes, so a zero inside a table would not
    // end it early.
    return QByteArray(reinterpret_cast<const char *>(table), size);
}

// Names the data rows with two padded lower-case digits: 10 becomes 0x0a. A failing row thereby
// tells which byte or table line it is about.
QString Hex(int b)
{
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0'));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data first fills a table, and its
// namesake then runs once per row, fetching the columns by the names and types they were added
// with. The other slots loop over their values themselves, so a failed comparison ends the whole
// slot instead of one row.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void macTableRows_data();
    void macTableRows();
    void macTablesAreInversePermutations();
    void macToAnsiKeepsLatin1Codes();
    void ebcdicToAscii_data();
    void ebcdicToAscii();
    void asciiToEbcdic_data();
    void asciiToEbcdic();
    void ebcdicExceptions_data();
    void ebcdicExceptions();
    void ebcdicTablesCountsAndInverse();
    void oemToAnsi_data();
    void oemToAnsi();
    void ansiToOem_data();
    void ansiToOem();
    void oemAnsiAgreeWithIcuEncoders();
    void byteToDisplayChar_data();
    void byteToDisplayChar();
    void typedCharToByte_data();
    void typedCharToByte();
    void ansiToUnicode_data();
    void ansiToUnicode();
    void unicodeToAnsi_data();
    void unicodeToAnsi();
    void unicodeToAnsiAgreesWithIcu();
};

void TestTranslation::macTableRows_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("first");
    QTest::addColumn<QByteArray>("expected");

    const char *const macToAnsi[] = {
        "C4 C5 C7 C9 D1 D6 DC E1 E0 E2 E4 E3 E5 E7 E9 E8",
        "EA EB ED EC EE EF F1 F3 F2 F4 F6 F5 FA F9 FB FC",
        "DD B0 A2 A3 A7 80 B6 DF AE A9 81 B4 A8 82 C6 D8",
        "83 B1 BE 84 A5 B5 8F 85 BD BC 86 AA BA 87 E6 F8",
        "BF A1 AC 88 9F 89 90 AB BB 8A A0 C0 C3 D5 91 A6",
        "AD 8B B3 B2 8C B9 F7 D7 FF 8D 8E A4 D0 F0 DE FE",
        "FD B7 92 93 94 C2 CA C1 CB C8 CD CE CF CC D3 D4",
        "95 D2 DA DB D9 9E 96 97 AF 98 99 9A B8 9B 9C 9D",
    };
    const char *const ansiToMac[] = {
        "A5 AA AD B0 B3 B7 BA BD C3 C5 C9 D1 D4 D9 DA B6",
        "C6 CE E2 E3 E4 F0 F6 F7 F9 FA FB FD FE FF F5 C4",
        "CA C1 A2 A3 DB B4 CF A4 AC A9 BB C7 C2 D0 A8 F8",
        "A1 B1 D3 D2 AB B5 A6 E1 FC D5 BC C8 B9 B8 B2 C0",
        "CB E7 E5 CC 80 81 AE 82 E9 83 E6 E8 ED EA EB EC",
        "DC 84 F1 EE EF CD 85 D7 AF F4 F2 F3 86 A0 DE A7",
        "88 87 89 8B 8A 8C BE 8D 8F 8E 90 91 93 92 94 95",
        "DD 96 98 97 99 9B 9A D6 BF 9D 9C 9E 9F E0 DF D8",
    };
    for (int row = 0; row < 8; ++row) {
        const int first = 0x80 + 16 * row;
        // Every row carries a copy of the full 128-byte table together with the first byte of its
        // line; the test cuts out the part it needs. fromHex skips the spaces between the pairs.
        QTest::addRow("MacToAnsi %s", qPrintable(Hex(first)))
            << Bytes(MacToAnsiTable, 128) << first << QByteArray::fromHex(macToAnsi[row]);
        QTest::addRow("AnsiToMac %s", qPrintable(Hex(first)))
            << Bytes(AnsiToMacTable, 128) << first << QByteArray::fromHex(ansiToMac[row]);
    }
}

void TestTranslation::macTableRows()
{
    QFETCH(QByteArray, table);
    QFETCH(int, first);
    QFETCH(QByteArray, expected);
    QCOMPARE(table.mid(first - 0x80, 16).toHex(' '), expected.toHex(' '));
}

void TestTranslation::macTablesAreInversePermutations()
{
    std::vector<int> highHalf(128);
    std::iota(highHalf.begin(), highHalf.end(), 0x80);
    // Sorted, each table must be exactly 0x80 to 0xFF: no value twice, none missing and none in
    // the ASCII half. The loop below relies on this, because it subtracts 0x80 from a table value
    // to get an index, and a failed comparison here returns before that.
    for (const quint8 *table : {MacToAnsiTable, AnsiToMacTable}) {
        std::vector<int> values(table, table + 128);
        std::sort(values.begin(), values.end());
        QCOMPARE(values, highHalf);
    }
    for (int b = 0x80; b < 0x100; ++b) {
        // Both orders are checked for every high byte. Mac 0xA5 gives ANSI 0x80, for instance, and
        // entry 0 of the other table gives 0xA5 again.
        QCOMPARE(AnsiToMacTable[MacToAnsiTable[b - 0x80] - 0x80], b);
        QCOMPARE(MacToAnsiTable[AnsiToMacTable[b - 0x80] - 0x80], b);
    }
}

void TestTranslation::macToAnsiKeepsLatin1Codes()
{
    // ICU's Mac OS Roman has the euro on 0xDB; the tables follow the form with the currency sign.
    QCOMPARE(Decode("macintosh", 0xDB), 0x20AC);
    // Puts the currency sign, 0xA4, on 0xDB in place of ICU's euro. With 0x20AC there the byte
    // would land among the leftovers, and both counts below would be off by one.
    const auto macChar = [](int m) {
        return m == 0xDB ? 0xA4 : Decode("macintosh", quint8(m));
    };

    // The 128 high Mac bytes are split in two. Those whose character is in Latin-1 must map to
    // that very code; the values given to the rest are collected and compared as a set.
    std::set<int> latin1InMac;
    std::set<int> leftOverValues;
    for (int m = 0x80; m < 0x100; ++m) {
        const int ch = macChar(m);
        if (ch >= 0xA0 && ch <= 0xFF) {
            latin1InMac.insert(ch);
            QCOMPARE(MacToAnsiTable[m - 0x80], ch);
        } else {
            leftOverValues.insert(MacToAnsiTable[m - 0x80]);
        }
    }
    // Of the 96 codes from 0xA0 to 0xFF, 15 are not in the Mac set, which leaves 81. Counting a
    // set also shows that no two Mac bytes share a Latin-1 character.
    QCOMPARE(latin1InMac.size(), size_t(81));

    std::set<int> latin1NotInMac;
    for (int ch = 0xA0; ch <= 0xFF; ++ch) {
        if (!latin1InMac.count(ch))
            latin1NotInMac.insert(ch);
    }
    // These are Latin-1 characters for which the Mac set has no byte, such as the broken bar 0xA6,
    // the fractions 0xBC to 0xBE and the multiplication sign 0xD7.
    const std::set<int> listed = {0xA6, 0xAD, 0xB2, 0xB3, 0xB9, 0xBC, 0xBD, 0xBE,
                                  0xD0, 0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE};
    QCOMPARE(latin1NotInMac, listed);

    // The codes free for the other Mac characters are the 15 above and the 32 from 0x80 to 0x9F,
    // 47 in all, and 81 + 47 makes up the 128 entries.
    std::set<int> codesLeftOver = latin1NotInMac;
    for (int b = 0x80; b < 0xA0; ++b)
        codesLeftOver.insert(b);
    QCOMPARE(leftOverValues.size(), size_t(47));
    // This fixes which codes are used but not which character has which; the bullet on 0x80, for
    // example, is pinned down by the listed table lines.
    QCOMPARE(leftOverValues, codesLeftOver);
}

// All 256 bytes get a row, with the expected value worked out from ICU's page 037 and the
// exceptions instead of being listed, so an error in one entry shows up under that byte's name.
void TestTranslation::ebcdicToAscii_data()
{
    QTest::addColumn<int>("ebcdic");
    QTest::addColumn<int>("expected");
    for (int e = 0; e < 0x100; ++e)
        QTest::newRow(qPrintable(Hex(e))) << e << EbcdicToAsciiByRule(quint8(e));
}

void TestTranslation::ebcdicToAscii()
{
    QFETCH(int, ebcdic);
    QFETCH(int, expected);
    QCOMPARE(EbcdicToAsciiTable[ebcdic], expected);
}

// The index runs over the whole byte range, so control codes and the values above 0x7E are checked
// to give 0 as well, with 0xFE as the one exception up there.
void TestTranslation::asciiToEbcdic_data()
{
    QTest::addColumn<int>("ascii");
    QTest::addColumn<int>("expected");
    for (int a = 0; a < 0x100; ++a)
        QTest::newRow(qPrintable(Hex(a))) << a << AsciiToEbcdicByRule(quint8(a));
}

void TestTranslation::asciiToEbcdic()
{
    QFETCH(int, ascii);
    QFETCH(int, expected);
    QCOMPARE(AsciiToEbcdicTable[ascii], expected);
}

void TestTranslation::ebcdicExceptions_data()
{
    // The bytes where the tables depart from code page 037: what 037 has there, what they give.
    QTest::addColumn<int>("ebcdic");
    QTest::addColumn<int>("inCodePage037");
    QTest::addColumn<int>("expected");
    // The five characters left out, each at its page 037 position. An expected 0 makes the test
    // check both directions: the byte gives nothing, and the character cannot be turned into the
    // byte.
    QTest::newRow("[") << 0xBA << int('[') << 0;
    QTest::newRow("]") << 0xBB << int(']') << 0;
    QTest::newRow("^") << 0xB0 << int('^') << 0;
    QTest::newRow("{") << 0xC0 << int('{') << 0;
    QTest::newRow("}") << 0xD0 << int('}') << 0;
    QTest::newRow("vertical bar gives 0xFE") << 0x4F << int('|') << 0xFE;
    QTest::newRow("broken bar gives vertical bar") << 0x6A << 0xA6 << int('|');
    QTest::newRow("e acute gives ampersand") << 0x51 << 0xE9 << int('&');
    // Here the table agrees with page 037. The row stands beside 0x51 because both bytes give the
    // ampersand and this is the one it returns to.
    QTest::newRow("ampersand") << 0x50 << int('&') << int('&');
}

void TestTranslation::ebcdicExceptions()
{
    QFETCH(int, ebcdic);
    QFETCH(int, inCodePage037);
    QFETCH(int, expected);
    // Comparing ICU's character first confirms that the row describes a real difference from page
    // 037, and not just what the table holds.
    QCOMPARE(Decode("IBM037", quint8(ebcdic)), inCodePage037);
    QCOMPARE(EbcdicToAsciiTable[ebcdic], expected);
    // A mapped character must lead back to its byte, apart from 0x51, whose ampersand leads to
    // 0x50. For an unmapped byte there is no result to look up, so the page 037 character is tried
    // instead: '[' must give 0.
    if (expected != 0)
        QCOMPARE(AsciiToEbcdicTable[expected], ebcdic == 0x51 ? 0x50 : ebcdic);
    else
        QCOMPARE(AsciiToEbcdicTable[inCodePage037], 0);
}

void TestTranslation::ebcdicTablesCountsAndInverse()
{
    std::set<int> distinct;
    int nonZero = 0;
    for (int e = 0; e < 0x100; ++e) {
        const int a = EbcdicToAsciiTable[e];
        // Zero marks an unmapped byte. Skipping it matters, since all those bytes share the value
        // and could not lead back to themselves.
        if (a == 0)
            continue;
        ++nonZero;
        distinct.insert(a);
        // 0x51 is the one byte that shares its character: the ampersand goes back to 0x50.
        QCOMPARE(AsciiToEbcdicTable[a], e == 0x51 ? 0x50 : e);
    }
    // There are 95 printable ASCII characters; without the five left out and with 0xFE added, 91
    // distinct values remain. The second ampersand, on 0x51, brings the mapped bytes to 92.
    QCOMPARE(nonZero, 92);
    QCOMPARE(distinct.size(), size_t(91));

    std::set<int> typed;
    for (int a = 0; a < 0x100; ++a) {
        if (AsciiToEbcdicTable[a] == 0)
            continue;
        typed.insert(a);
        // This direction needs no exception: the ampersand goes to 0x50, and 0x50 gives the
        // ampersand.
        QCOMPARE(EbcdicToAsciiTable[AsciiToEbcdicTable[a]], a);
    }
    // The characters that can be typed are exactly those that some byte can show, so neither table
    // knows a character that is foreign to the other.
    QCOMPARE(typed, distinct);
}

void TestTranslation::oemToAnsi_data()
{
    QTest::addColumn<int>("oem");
    QTest::addColumn<int>("expected");
    QTest::newRow("NUL") << 0x00 << 0x00;
    QTest::newRow("A") << 0x41 << 0x41;
    QTest::newRow("small e acute") << 0x82 << 0xE9;
    // A character that Windows-1252 lacks gives 0, the same number as the NUL row above. A caller
    // that must tell them apart has to look at the input byte.
    QTest::newRow("box drawing, absent from 1252") << 0xC4 << 0;
    // ICU's IBM437 rotates these three control codes; the ANSI side keeps them in place.
    QTest::newRow("SUB") << 0x1A << 0x1A;
    QTest::newRow("FS") << 0x1C << 0x1C;
    QTest::newRow("DEL") << 0x7F << 0x7F;
}

void TestTranslation::oemToAnsi()
{
    QFETCH(int, oem);
    QFETCH(int, expected);
    QCOMPARE(OemToAnsiChar(quint8(oem)), expected);
}

void TestTranslation::ansiToOem_data()
{
    QTest::addColumn<int>("ansi");
    QTest::addColumn<int>("expected");
    QTest::newRow("NUL") << 0x00 << 0x00;
    QTest::newRow("A") << 0x41 << 0x41;
    QTest::newRow("small e acute") << 0xE9 << 0x82;
    // In Windows-1252 byte 0x80 is the euro sign, for which code page 437 has no byte, so this
    // direction also reports the loss as 0.
    QTest::newRow("euro sign, absent from 437") << 0x80 << 0;
    QTest::newRow("SUB") << 0x1A << 0x1A;
    QTest::newRow("FS") << 0x1C << 0x1C;
    QTest::newRow("DEL") << 0x7F << 0x7F;
}

void TestTranslation::ansiToOem()
{
    QFETCH(int, ansi);
    QFETCH(int, expected);
    QCOMPARE(AnsiToOemChar(quint8(ansi)), expected);
}

void TestTranslation::oemAnsiAgreeWithIcuEncoders()
{
    int shared = 0;
    for (int b = 0; b < 0x100; ++b) {
        const quint8 c = quint8(b);
        // The 7-bit halves of both pages are ASCII, control codes included.
        const int toAnsi = b < 0x80 ? b : ConvertByIcu("IBM437", "windows-1252", c);
        // ANSI 0xE9, for example, decodes to e acute, which IBM437 encodes as 0x82; the euro on
        // 0x80 has no byte there and gives 0.
        const int toOem = b < 0x80 ? b : ConvertByIcu("windows-1252", "IBM437", c);
        QCOMPARE(OemToAnsiChar(c), toAnsi);
        QCOMPARE(AnsiToOemChar(c), toOem);
        // Bytes that convert to something other than 0 must survive the round trip. NUL converts
        // to 0 and is not counted, so the ASCII half adds 127 and the lower bound below needs at
        // least two bytes from the upper half.
        if (OemToAnsiChar(c) != 0) {
            ++shared;
            QCOMPARE(AnsiToOemChar(OemToAnsiChar(c)), b);
        }
    }
    // Some upper-half characters are shared, some are not: neither direction is all or nothing.
    QVERIFY(shared > 0x80);
    QVERIFY(shared < 0x100);
}

void TestTranslation::byteToDisplayChar_data()
{
    QTest::addColumn<int>("translation");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("maskWhiteSpaces");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("expected");

    // The mask comes last here, unlike in the columns, so that rows content with a full stop can
    // leave it out.
    const auto row = [](const char *name, int t, bool ws, int b, int expected, int mask = '.') {
        QTest::newRow(name) << t << mask << ws << b << expected;
    };
    row("ansi A", ttAnsi, true, 0x41, 'A');
    row("ansi tab masked", ttAnsi, true, 0x09, '.');
    // A second mask character shows that the argument is used and not a fixed full stop.
    row("ansi tab with another mask", ttAnsi, true, 0x09, '*', '*');
    row("ansi e acute", ttAnsi, true, 0xE9, 0xE9);
    row("ansi tab shown", ttAnsi, false, 0x09, 0x09);
    row("ansi NUL shown", ttAnsi, false, 0x00, 0x00);
    row("ansi space", ttAnsi, true, 0x20, 0x20);

    row("dos e acute", ttDos8, true, 0x82, 0xE9);
    row("dos A", ttDos8, true, 0x41, 'A');
    // Box drawing has no ANSI character, so it is masked whether or not control codes are shown.
    // The flag affects control codes alone.
    row("dos box drawing masked", ttDos8, true, 0xC4, '.');
    row("dos box drawing masked, control codes shown", ttDos8, false, 0xC4, '.');
    row("dos box drawing with another mask", ttDos8, false, 0xC4, '*', '*');
    row("dos tab masked", ttDos8, true, 0x09, '.');
    row("dos tab shown", ttDos8, false, 0x09, 0x09);
    // NUL and box drawing both convert to 0, yet NUL is shown as itself when control codes are,
    // and 0xC4 is not. The converted value alone therefore cannot decide the masking.
    row("dos NUL shown", ttDos8, false, 0x00, 0x00);
    row("dos NUL masked", ttDos8, true, 0x00, '.');
    // DEL passes unmasked even with the flag on: in these rows the masked control codes are those
    // below 0x20.
    row("dos DEL", ttDos8, true, 0x7F, 0x7F);

    // ASCII stops at 0x7F. Higher bytes are masked under either flag value, including 0x82, which
    // the DOS set would show as e acute.
    row("ascii e acute masked", ttASCII, true, 0xE9, '.');
    row("ascii e acute masked, control codes shown", ttASCII, false, 0xE9, '.');
    row("ascii 437 e acute byte masked", ttASCII, true, 0x82, '.');
    row("ascii high byte with another mask", ttASCII, false, 0x82, '*', '*');
    row("ascii A", ttASCII, true, 0x41, 'A');
    row("ascii tab masked", ttASCII, true, 0x09, '.');
    row("ascii tab shown", ttASCII, false, 0x09, 0x09);
    row("ascii DEL", ttASCII, true, 0x7F, 0x7F);

    row("mac e acute", ttMac, true, 0x8E, 0xE9);
    // Results are ANSI codes, not Unicode. The bullet appears as 0x80, the slot the Mac table
    // gives it, although that code is the euro in Windows-1252.
    row("mac bullet", ttMac, true, 0xA5, 0x80);
    row("mac currency sign", ttMac, true, 0xDB, 0xA4);
    row("mac A", ttMac, true, 0x41, 'A');
    row("mac first high byte", ttMac, true, 0x80, 0xC4);
    row("mac last high byte", ttMac, true, 0xFF, 0x9D);
    row("mac carriage return masked", ttMac, true, 0x0D, '.');
    row("mac carriage return shown", ttMac, false, 0x0D, 0x0D);

    row("ebcdic A", ttEBCDIC, true, 0xC1, 'A');
    row("ebcdic space", ttEBCDIC, true, 0x40, ' ');
    row("ebcdic digit 0", ttEBCDIC, true, 0xF0, '0');
    row("ebcdic cent sign masked", ttEBCDIC, true, 0x4A, '.');
    row("ebcdic NUL masked", ttEBCDIC, true, 0x00, '.');
    // Unlike in the DOS set, a NUL stays masked with control codes shown, because the EBCDIC table
    // has no character for it.
    row("ebcdic NUL masked, control codes shown", ttEBCDIC, false, 0x00, '.');
    row("ebcdic e acute byte gives ampersand", ttEBCDIC, true, 0x51, '&');
    row("ebcdic 0x4F", ttEBCDIC, true, 0x4F, 0xFE);
    row("ebcdic unmapped with another mask", ttEBCDIC, false, 0xBA, '*', '*');

    // Neither 5 nor 255 is one of the sets. Such a value must give the mask for every byte tried,
    // a plain letter and an unmasked NUL included.
    row("unknown set", 5, true, 0x41, '.');
    row("unknown set, control codes shown", 255, false, 0x00, '*', '*');
}

void TestTranslation::byteToDisplayChar()
{
    QFETCH(int, translation);
    QFETCH(int, mask);
    QFETCH(bool, maskWhiteSpaces);
    QFETCH(int, byte);
    QFETCH(int, expected);
    QCOMPARE(ByteToDisplayChar(TTranslationType(translation), quint8(mask), maskWhiteSpaces,
                               quint8(byte)),
             expected);
}

// The typed character is an ANSI code and the result is the byte to store, with 0 for a character
// the set cannot take. Enter, 0x0D, is refused in all five sets, though ByteToDisplayChar can show
// that code.
void TestTranslation::typedCharToByte_data()
{
    QTest::addColumn<int>("translation");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("expected");

    const auto row = [](const char *name, int t, int c, int expected) {
        QTest::newRow(name) << t << c << expected;
    };
    row("ansi A", ttAnsi, 'A', 'A');
    row("ansi e acute", ttAnsi, 0xE9, 0xE9);
    row("ansi Enter", ttAnsi, 0x0D, 0);
    row("ansi space", ttAnsi, ' ', ' ');

    row("dos e acute", ttDos8, 0xE9, 0x82);
    row("dos A", ttDos8, 'A', 'A');
    row("dos euro sign, absent from 437", ttDos8, 0x80, 0);
    row("dos Enter", ttDos8, 0x0D, 0);

    row("ascii e acute", ttASCII, 0xE9, 0);
    row("ascii A", ttASCII, 'A', 'A');
    row("ascii Enter", ttASCII, 0x0D, 0);
    row("ascii DEL", ttASCII, 0x7F, 0x7F);

    row("mac e acute", ttMac, 0xE9, 0x8E);
    // The way back for the bullet: the Mac table turns ANSI 0x80 into 0xA5, so a character shown
    // by ByteToDisplayChar can be typed again.
    row("mac euro slot gives the bullet", ttMac, 0x80, 0xA5);
    row("mac currency sign", ttMac, 0xA4, 0xDB);
    row("mac A", ttMac, 'A', 'A');
    row("mac Enter", ttMac, 0x0D, 0);

    row("ebcdic A", ttEBCDIC, 'A', 0xC1);
    // Bytes 0x50 and 0x51 both show an ampersand, but typing one stores 0x50. Retyping what is
    // displayed over a 0x51 therefore changes the byte.
    row("ebcdic ampersand", ttEBCDIC, '&', 0x50);
    row("ebcdic vertical bar", ttEBCDIC, '|', 0x6A);
    row("ebcdic [", ttEBCDIC, '[', 0);
    row("ebcdic 0xFE", ttEBCDIC, 0xFE, 0x4F);
    row("ebcdic e acute", ttEBCDIC, 0xE9, 0);
    row("ebcdic Enter", ttEBCDIC, 0x0D, 0);

    row("unknown set", 5, 'A', 0);
    row("unknown set, high value", 255, 0xE9, 0);
}

void TestTranslation::typedCharToByte()
{
    QFETCH(int, translation);
    QFETCH(int, typed);
    QFETCH(int, expected);
    QCOMPARE(TypedCharToByte(TTranslationType(translation), quint8(typed)), expected);
}

void TestTranslation::ansiToUnicode_data()
{
    QTest::addColumn<int>("ansi");
    QTest::addColumn<int>("expected");
    QTest::newRow("A") << 0x41 << 0x41;
    QTest::newRow("NUL") << 0x00 << 0x00;
    QTest::newRow("small e acute") << 0xE9 << 0xE9;
    QTest::newRow("euro sign") << 0x80 << 0x20AC;
    QTest::newRow("capital Y diaeresis") << 0x9F << 0x178;
    // Undefined bytes keep their own number as the character, which lets all 256 bytes have a
    // Unicode value and return from it.
    QTest::newRow("byte 1252 leaves undefined") << 0x81 << 0x81;
}

void TestTranslation::ansiToUnicode()
{
    QFETCH(int, ansi);
    QFETCH(int, expected);
    QCOMPARE(AnsiToUnicode(quint8(ansi)).unicode(), expected);
}

void TestTranslation::unicodeToAnsi_data()
{
    QTest::addColumn<int>("unicode");
    QTest::addColumn<int>("expected");
    QTest::newRow("A") << 0x41 << 0x41;
    // A missing character is -1 in this direction, so a 0 here really is NUL.
    QTest::newRow("NUL") << 0x00 << 0x00;
    QTest::newRow("euro sign") << 0x20AC << 0x80;
    QTest::newRow("small e acute") << 0xE9 << 0xE9;
    // U+0080 must not slip through to byte 0x80, which belongs to the euro sign. A plain cast of
    // small values would get this wrong.
    QTest::newRow("C1 control under the euro") << 0x80 << -1;
    QTest::newRow("box drawing") << 0x2500 << -1;
    QTest::newRow("noncharacter") << 0xFFFF << -1;
    QTest::newRow("lone surrogate") << 0xD800 << -1;
}

void TestTranslation::unicodeToAnsi()
{
    QFETCH(int, unicode);
    QFETCH(int, expected);
    QCOMPARE(UnicodeToAnsi(QChar(char16_t(unicode))), expected);
}

void TestTranslation::unicodeToAnsiAgreesWithIcu()
{
    QString all;
    for (int ch = 0; ch < 0x10000; ++ch) {
        // Surrogates are left out to keep one character per byte. In ascending order 0xDBFF would
        // stand right before 0xDC00, and the encoder would take the two as a single character.
        if (!QChar::isSurrogate(char32_t(ch)))
            all.append(QChar(char16_t(ch)));
    }
    // One call encodes all 63488 characters. Characters without a byte become 0 instead of a
    // question mark, which could not be told from a real 0x3F.
    QStringEncoder encoder("windows-1252", QStringEncoder::Flag::Stateless
                                               | QStringEncoder::Flag::ConvertInvalidToNull);
    const QByteArray bytes = encoder.encode(all);
    // The loop pairs characters and bytes by index, so it makes sense only if the lengths are
    // equal.
    QCOMPARE(bytes.size(), all.size());

    int found = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar ch = all.at(i);
        // A zero byte is genuine for U+0000 alone; for any other character it is the encoder's
        // mark for missing and is turned into the -1 that UnicodeToAnsi returns.
        const int expected = bytes.at(i) == 0 && !ch.isNull() ? -1 : quint8(bytes.at(i));
        QCOMPARE(UnicodeToAnsi(ch), expected);
        if (expected >= 0) {
            ++found;
            QCOMPARE(AnsiToUnicode(quint8(expected)), ch);
        }
    }
    // Each character found came back from its byte, so no two share one, and 256 of them means
    // that every byte value is reached.
    QCOMPARE(found, 256);
}

QTEST_APPLESS_MAIN(TestTranslation)
#include "tst_translation.moc"
