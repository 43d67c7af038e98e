// SPDX-License-Identifier: MIT
// The hex view's texts without a widget: each copy format, hex and character text as pasted,
// the offsets Go to takes, and the values read at the cursor.
#include "hexview/hextexts.h"

#include <QTest>

// Checks the hex view's text conversions by calling them directly: bytes to copied text, pasted
// text to bytes, a typed offset to a position, and the bytes at the cursor to values. Qt Test
// pairs each test slot with the slot of the same name ending in _data and runs it once per row
// added there. Values reach the test through QFETCH by column name, so names and types must match
// on both sides. The class holds no state, so a row depends only on its own columns.
class TestHexTexts : public QObject
{
    Q_OBJECT

private slots:
    void copyFormats_data();
    void copyFormats();
    void pastedHex_data();
    void pastedHex();
    void pastedCharacters_data();
    void pastedCharacters();
    void goToOffsets_data();
    void goToOffsets();
    void cursorValues_data();
    void cursorValues();
};

// `bytes` starting at `position`, with 16 bytes a row, 2 a group and the offset column 6
// characters wide ("0x" + 3 digits + ":"), unless `bpl`/`bpc` say otherwise.
void TestHexTexts::copyFormats_data()
{
    // Row values are streamed in the order of these columns, and Qt Test aborts on a value whose
    // type differs from its column's. The enum therefore travels as an int, and copyFormats()
    // casts it back.
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("bpl");
    QTest::addColumn<int>("bpc");
    QTest::addColumn<QString>("text");

    // The explicit length keeps the zero bytes: built from the literal alone, the array would end
    // at the first zero and hold one byte.
    const QByteArray ip("\x45\x00\x00\x28", 4);
    const int digits = int(THexCopyFormat::Digits);
    QTest::newRow("digits: one group's pair") << digits << ip << 0 << 16 << 2 << "4500 0028";
    QTest::newRow("digits: one byte") << digits << QByteArray("\xAB", 1) << 7 << 16 << 2 << "AB";
    // Groups are counted from the start of the view's row, not from the first copied byte. Byte 1
    // closes the group 0-1, so 45 stands alone, 00 00 fill bytes 2-3 and 28 opens the next group.
    QTest::newRow("digits: starting inside a group")
        << digits << ip << 1 << 16 << 2 << "45 0000 28";
    QTest::newRow("digits: groups of four")
        << digits << ip + ip << 0 << 16 << 4 << "45000028 45000028";
    // With 8 bytes a row, bytes 6 and 7 end one row and byte 8 starts the next, so a line break
    // replaces the blank between those two groups.
    QTest::newRow("digits: across rows")
        << digits << ip + ip << 6 << 8 << 2 << "4500\n0028 4500 0028";
    // The zero byte and the tab become dots, so the text keeps one character per byte.
    QTest::newRow("characters: masked") << int(THexCopyFormat::Characters)
                                        << QByteArray("Hi\x00\x09!", 5) << 0 << 16 << 2 << "Hi..!";
    QTest::newRow("characters: Windows-1252")
        << int(THexCopyFormat::Characters) << QByteArray("caf\xE9", 4) << 0 << 16 << 2
        << QStringLiteral("café");
    // Starting at byte 3 would split a group in the digits format; the stream has no groups, so
    // the position leaves no trace.
    QTest::newRow("hex stream") << int(THexCopyFormat::HexStream) << ip << 3 << 16 << 2
                                << "45000028";
    QTest::newRow("C array") << int(THexCopyFormat::CArray) << ip << 0 << 16 << 2
                             << "{0x45, 0x00, 0x00, 0x28}";
    // The seventeenth byte forces the break: the comma stays on the first line, and one blank
    // indents the second to align with the text after the brace.
    QTest::newRow("C array: sixteen a line")
        << int(THexCopyFormat::CArray) << QByteArray(17, '\x01') << 0 << 16 << 2
        << "{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, "
           "0x01, 0x01,\n 0x01}";
    QTest::newRow("base64") << int(THexCopyFormat::Base64) << ip << 0 << 16 << 2 << "RQAAKA==";
    QTest::newRow("hex dump: a whole row")
        << int(THexCopyFormat::HexDump) << QByteArray("0123456789ABCDEF") << 16 << 16 << 2
        << "0x010: 3031 3233 3435 3637 3839 4142 4344 4546  0123456789ABCDEF";
    // Bytes 14 to 17 end one row and start the next. A group takes five characters, a blank and
    // four digits, so seven missing groups give 35 blanks, plus the one before 4142: 36. The 16
    // after it are the gap of two and 14 absent characters. In the second row 35 and the gap make
    // 37, and nothing pads the line after CD.
    QTest::newRow("hex dump: parts of two rows, the rest blank")
        << int(THexCopyFormat::HexDump) << QByteArray("ABCD") << 14 << 16 << 2
        << QStringLiteral("0x000:") + QString(36, u' ') + QStringLiteral("4142") + QString(16, u' ')
               + QStringLiteral("AB\n0x010: 4344") + QString(37, u' ') + QStringLiteral("CD");
}

void TestHexTexts::copyFormats()
{
    QFETCH(int, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    QFETCH(int, bpl);
    QFETCH(int, bpc);
    QFETCH(QString, text);

    THexTextLayout layout;
    layout.BytesPerLine = bpl;
    layout.BytesPerColumn = bpc;
    layout.OffsetColumnChars = 6;
    QCOMPARE(CopyText(THexCopyFormat(format), bytes, position, layout), text);
}

void TestHexTexts::pastedHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a stream") << "45000028" << true << QByteArray("\x45\x00\x00\x28", 4);
    QTest::newRow("groups") << "4500 0028" << true << QByteArray("\x45\x00\x00\x28", 4);
    QTest::newRow("lower case") << "abcdef" << true << QByteArray("\xAB\xCD\xEF", 3);
    QTest::newRow("0x prefixes and commas")
        << "0x45, 0x00,0X01" << true << QByteArray("\x45\x00\x01", 3);
    QTest::newRow("lines") << "45 00\r\n00 28\n" << true << QByteArray("\x45\x00\x00\x28", 4);
    QTest::newRow("tabs") << "\t45\t00" << true << QByteArray("\x45\x00", 2);
    QTest::newRow("a lone digit") << "450" << false << QByteArray();
    // The digit count is even here, so counting digits is not enough: both digits of a byte must
    // be adjacent.
    QTest::newRow("a byte split by a blank") << "4 500" << false << QByteArray();
    QTest::newRow("not a digit") << "45 0g" << false << QByteArray();
    // Braces are refused, so text copied as a C array does not paste back as hex.
    QTest::newRow("braces") << "{0x45}" << false << QByteArray();
    QTest::newRow("a dump line") << "0x000: 4500" << false << QByteArray();
    QTest::newRow("nothing") << "" << false << QByteArray();
    // Separators are skipped, but text that yields no byte is refused rather than accepted as an
    // empty array.
    QTest::newRow("blanks only") << " , \n" << false << QByteArray();
}

void TestHexTexts::pastedHex()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, bytes);
    const auto parsed = ParseHexText(text);
    QCOMPARE(parsed.has_value(), accepted);
    // The result is read only when there is one; in refused rows the bytes column is just a
    // placeholder.
    if (parsed)
        QCOMPARE(*parsed, bytes);
}

void TestHexTexts::pastedCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("translation");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ANSI") << QStringLiteral("café") << int(ttAnsi) << true << QByteArray("caf\xE9");
    // The same text gives other bytes under another translation: A is C1 here, while in ANSI it
    // would be 41.
    QTest::newRow("EBCDIC") << "AB&" << int(ttEBCDIC) << true << QByteArray("\xC1\xC2\x50");
    QTest::newRow("Mac") << QStringLiteral("é") << int(ttMac) << true << QByteArray("\x8E");
    // One character without a byte refuses the whole text; a and b are not kept on their own.
    QTest::newRow("a line break has no byte") << "a\nb" << int(ttAnsi) << false << QByteArray();
    QTest::newRow("outside Windows-1252")
        << QStringLiteral("ж") << int(ttAnsi) << false << QByteArray();
    QTest::newRow("ASCII has no é") << QStringLiteral("é") << int(ttASCII) << false << QByteArray();
    QTest::newRow("EBCDIC has no [") << "[" << int(ttEBCDIC) << false << QByteArray();
    QTest::newRow("nothing") << "" << int(ttAnsi) << false << QByteArray();
}

void TestHexTexts::pastedCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, translation);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, bytes);
    const auto parsed = ParseCharacterText(text, TTranslationType(translation));
    QCOMPARE(parsed.has_value(), accepted);
    if (parsed)
        QCOMPARE(*parsed, bytes);
}

// 60 bytes, the cursor on byte 10.
void TestHexTexts::goToOffsets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("target"); // -1: refused
    QTest::addColumn<QString>("reason");

    const QString notAnOffset
        = QStringLiteral("No es un desplazamiento: escriba 0x1C, 1Ch, 28, +16 o -4");
    QTest::newRow("0x1C") << "0x1C" << 60 << 28 << "";
    QTest::newRow("0X1c") << "0X1c" << 60 << 28 << "";
    QTest::newRow("1Ch") << "1Ch" << 60 << 28 << "";
    QTest::newRow("1cH") << "1cH" << 60 << 28 << "";
    QTest::newRow("decimal") << "28" << 60 << 28 << "";
    QTest::newRow("blanks around") << "  28 " << 60 << 28 << "";
    // A sign makes the offset relative to the cursor: 10 + 16 = 26, and below 10 - 4 = 6.
    QTest::newRow("forward") << "+16" << 60 << 26 << "";
    QTest::newRow("back") << "-4" << 60 << 6 << "";
    QTest::newRow("forward in hex") << "+0x10" << 60 << 26 << "";
    QTest::newRow("the last byte") << "59" << 60 << 59 << "";
    QTest::newRow("0") << "0" << 60 << 0 << "";
    // The size itself is already out of range: with 60 bytes the last offset is 59, or 0x3B.
    QTest::newRow("past the end")
        << "60" << 60 << -1
        << QStringLiteral("Más allá del final: el último desplazamiento es 0x3B (59)");
    QTest::newRow("forward past the end")
        << "+50" << 60 << -1
        << QStringLiteral("Más allá del final: el último desplazamiento es 0x3B (59)");
    // 10 - 11 gives -1, which is also the mark for a refusal, so the reason column is what tells
    // the cases apart.
    QTest::newRow("back past the start")
        << "-11" << 60 << -1
        << QStringLiteral("Antes del principio: el primer desplazamiento es 0x0");
    // Without data even offset 0 is refused, with a reason of its own.
    QTest::newRow("no data") << "0" << 0 << -1 << QStringLiteral("No hay datos");
    QTest::newRow("not a number") << "abc" << 60 << -1 << notAnOffset;
    QTest::newRow("empty") << "" << 60 << -1 << notAnOffset;
    QTest::newRow("0x alone") << "0x" << 60 << -1 << notAnOffset;
    QTest::newRow("two signs") << "+-4" << 60 << -1 << notAnOffset;
    // Twenty nines do not fit in 64 bits, and the reason is the one for unreadable text, not the
    // one for past the end.
    QTest::newRow("far too large") << "99999999999999999999" << 60 << -1 << notAnOffset;
}

void TestHexTexts::goToOffsets()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(int, target);
    QFETCH(QString, reason);
    QString why;
    const auto offset = ParseGoToOffset(text, 10, size, &why);
    QCOMPARE(offset.value_or(-1), target);
    // Accepted rows expect an empty reason, so a success must leave the string empty.
    QCOMPARE(why, reason);
}

void TestHexTexts::cursorValues_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("u32le");
    QTest::addColumn<uint>("u16le");

    // C0 A8 read big-endian is 192 * 256 + 168 = 49320, while the little-endian fields hold the
    // same bytes reversed. The fifth byte, FF, affects none of the values.
    QTest::newRow("four bytes and more")
        << 12 << QByteArray("\xC0\xA8\x01\x07\xFF", 5)
        << QStringLiteral("Desplazamiento 0x0C: 192.168.1.7 · u16 BE 49320 · u32 BE 3232235783")
        << 0x0701A8C0u << 0xA8C0u;
    // Three bytes are too few for the address and the 32-bit value: the text falls back to u8 and
    // u16, and the little-endian 32-bit field stays 0.
    QTest::newRow("three bytes left")
        << 300 << QByteArray("\x01\x02\x03", 3)
        << QStringLiteral("Desplazamiento 0x12C: u8 1 · u16 BE 258") << 0u << 0x0201u;
    QTest::newRow("two bytes left")
        << 0 << QByteArray("\xFF\xFE", 2)
        << QStringLiteral("Desplazamiento 0x00: u8 255 · u16 BE 65534") << 0u << 0xFEFFu;
    QTest::newRow("the last byte")
        << 59 << QByteArray("\x2A", 1) << QStringLiteral("Desplazamiento 0x3B: u8 42") << 0u << 0u;
    // Position -1 with no bytes stands for no cursor value, and the text is empty rather than a
    // bare offset.
    QTest::newRow("no data") << -1 << QByteArray() << QString() << 0u << 0u;
}

void TestHexTexts::cursorValues()
{
    QFETCH(int, position);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(uint, u32le);
    QFETCH(uint, u16le);
    const TCursorValues values = TCursorValues::Read(position, bytes);
    QCOMPARE(values.Text(), text);
    QCOMPARE(values.U32Le, u32le);
    QCOMPARE(values.U16Le, u16le);
    // At most four bytes count as available, so the row with five expects 4. The template argument
    // is needed because size() and the literal 4 have different types.
    QCOMPARE(values.Available, int(std::min<qsizetype>(bytes.size(), 4)));
    QCOMPARE(values.Ipv4.isEmpty(), bytes.size() < 4);
}

// Runs the tests without creating an application object, so code called here must not need one, as
// widgets and the clipboard do.
QTEST_APPLESS_MAIN(TestHexTexts)
#include "tst_hextexts.moc"
