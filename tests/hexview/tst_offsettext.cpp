// SPDX-License-Identifier: MIT
// The offset column's texts and widths in its four styles, without a widget.
#include "hexview/offsettext.h"

#include <QTest>

// Checks the free functions that build the offset column by comparing their results with literal
// texts and widths. Apart from padLeft, each test is a pair: the slot ending in _data fills a
// table, and Qt Test then runs the slot of the same name once per row, where QFETCH reads the
// columns by name and type. The tests share no state, so they can run in any order. rowText chains
// two functions, feeding the width from OffsetColumnCharsFor into OffsetText, so a change to
// either can break it.
class TestOffsetText : public QObject
{
    Q_OBJECT

private slots:
    void octalText_data();
    void octalText();
    void padLeft();
    void columnChars_data();
    void columnChars();
    void rowText_data();
    void rowText();
    void emptyBufferText_data();
    void emptyBufferText();
};

void TestOffsetText::octalText_data()
{
    // The stream operator does not convert numbers to the column's type, hence the qint64 casts
    // here and the int casts on the enum values in the later tables.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    // The octal digits follow a leading zero that marks the base, so zero gives two characters.
    QTest::newRow("zero") << qint64(0) << "00";
    QTest::newRow("seven") << qint64(7) << "07";
    QTest::newRow("eight") << qint64(8) << "010";
    QTest::newRow("255") << qint64(255) << "0377";
    QTest::newRow("largest position") << qint64(0x7FFFFFFF) << "017777777777";
}

void TestOffsetText::octalText()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(OctalText(value), text);
}

void TestOffsetText::padLeft()
{
    QCOMPARE(PadLeft(u' ', QStringLiteral("16"), 3), QStringLiteral(" 16"));
    QCOMPARE(PadLeft(u'0', QStringLiteral("16"), 2), QStringLiteral("16"));
    QCOMPARE(PadLeft(u'0', QStringLiteral("1234"), 2), QStringLiteral("1234")); // never cut
    // QString compares null and empty as equal, so this row does not tell them apart.
    QCOMPARE(PadLeft(u'0', QString(), 0), QString());
}

// Width in characters when the last row starts at lastRowStart.
void TestOffsetText::columnChars_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<qint64>("lastRowStart");
    QTest::addColumn<int>("chars");

    // Hex takes two characters for 0x, the digits and one for the separator: 2 + 1 + 1 = 4 for
    // offset 0.
    QTest::newRow("hex, empty") << int(odHex) << qint64(0) << 4;
    QTest::newRow("dec, empty") << int(odDec) << qint64(0) << 2;
    // Octal takes two for the letter and blank, then the OctalText length and the separator: 2 + 2
    // + 1 = 5.
    QTest::newRow("octal, empty") << int(odOctal) << qint64(0) << 5;
    QTest::newRow("none, empty") << int(odNone) << qint64(0) << 0;
    QTest::newRow("hex, 33 bytes of 16 a row") << int(odHex) << qint64(0x20) << 5;
    QTest::newRow("hex, last row at 496") << int(odHex) << qint64(496) << 6;
    QTest::newRow("dec, last row at 496") << int(odDec) << qint64(496) << 4;
    // 496 is 760 in octal, 0760 with its leading zero, so 2 + 4 + 1 = 7.
    QTest::newRow("octal, last row at 496") << int(odOctal) << qint64(496) << 7;
    QTest::newRow("none, last row at 496") << int(odNone) << qint64(496) << 0;
    // This row and the next three sit on either side of a digit boundary, where one more offset
    // widens the column by one.
    QTest::newRow("hex, 0xFFFF") << int(odHex) << qint64(0xFFFF) << 7;
    QTest::newRow("hex, 0x10000") << int(odHex) << qint64(0x10000) << 8;
    QTest::newRow("dec, 99999") << int(odDec) << qint64(99999) << 6;
    QTest::newRow("dec, 100000") << int(odDec) << qint64(100000) << 7;
    QTest::newRow("hex, largest") << int(odHex) << qint64(0x7FFFFFFF) << 11;
    QTest::newRow("octal, largest") << int(odOctal) << qint64(0x7FFFFFFF) << 15;
}

void TestOffsetText::columnChars()
{
    QFETCH(int, style);
    QFETCH(qint64, lastRowStart);
    QFETCH(int, chars);
    QCOMPARE(OffsetColumnCharsFor(TOffsetDisplayStyle(style), lastRowStart), chars);
}

// A row's text, in the width that the column has for the last row's start; the text fills
// the column exactly (the blank of odNone aside, which the zero-wide column clips).
void TestOffsetText::rowText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<qint64>("lineStart");
    QTest::addColumn<qint64>("lastRowStart");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("hex") << int(odHex) << qint64(16) << qint64(496) << QChar(u':') << "0x010:";
    QTest::newRow("dec") << int(odDec) << qint64(16) << qint64(496) << QChar(u':') << " 16:";
    // The last row's 0760 needs four characters, so 020 is padded with a zero to 0020. Decimal
    // pads with blanks instead.
    QTest::newRow("octal") << int(odOctal) << qint64(16) << qint64(496) << QChar(u':') << "o 0020:";
    QTest::newRow("none") << int(odNone) << qint64(16) << qint64(496) << QChar(u':') << " ";
    QTest::newRow("hex digits upper case")
        << int(odHex) << qint64(0xABCD0) << qint64(0xABCD0) << QChar(u':') << "0xABCD0:";
    QTest::newRow("hex, first row")
        << int(odHex) << qint64(0) << qint64(0x10000) << QChar(u'|') << "0x00000|";
    QTest::newRow("dec, first row")
        << int(odDec) << qint64(0) << qint64(100000) << QChar(u' ') << "     0 ";
    QTest::newRow("octal, first row")
        << int(odOctal) << qint64(0) << qint64(8) << QChar(u':') << "o 000:";
    QTest::newRow("octal, last row")
        << int(odOctal) << qint64(8) << qint64(8) << QChar(u':') << "o 010:";
}

void TestOffsetText::rowText()
{
    QFETCH(int, style);
    QFETCH(qint64, lineStart);
    QFETCH(qint64, lastRowStart);
    QFETCH(QChar, separator);
    QFETCH(QString, text);

    const auto s = TOffsetDisplayStyle(style);
    const int width = OffsetColumnCharsFor(s, lastRowStart);
    QCOMPARE(OffsetText(s, lineStart, width, separator), text);
    // With odNone the width is 0 but the text is one blank, so the lengths differ.
    if (s != odNone)
        QCOMPARE(text.size(), width);
}

void TestOffsetText::emptyBufferText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("text");
    QTest::newRow("hex") << int(odHex) << "0x0:";
    QTest::newRow("dec") << int(odDec) << "0:";
    // No width is passed for an empty buffer, and the octal text has a single zero, unlike
    // OctalText(0), which gives two.
    QTest::newRow("octal") << int(odOctal) << "o 0:";
    QTest::newRow("none") << int(odNone) << "   ";
}

void TestOffsetText::emptyBufferText()
{
    QFETCH(int, style);
    QFETCH(QString, text);
    QCOMPARE(EmptyOffsetText(TOffsetDisplayStyle(style), u':'), text);
}

// No application object is created, so code tested here must not depend on one.
QTEST_APPLESS_MAIN(TestOffsetText)
#include "tst_offsettext.moc"
