// SPDX-License-Identifier: MIT
#include "hextexts.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Turns runs of bytes into text to copy, reads pasted or typed text back into bytes and offsets,
// and formats the values at the cursor. CopyText picks one writer per format; those that follow
// the view's rows need the run's absolute position, because it decides the column where the first
// byte falls. The parsers take the whole input or return nothing, so a caller never receives part
// of the bytes. Nothing here keeps state between calls.
const char Digits[] = "0123456789ABCDEF";

void AppendHexByte(QString &out, quint8 b)
{
    out += QLatin1Char(Digits[b >> 4]);
    out += QLatin1Char(Digits[b & 15]);
}

// Masking comes first and works on byte codes, then the result becomes Unicode: with the default
// layout 0x0A is shown as '.'.
QChar Shown(quint8 byte, const THexTextLayout &layout)
{
    return AnsiToUnicode(ByteToDisplayChar(layout.Translation, quint8(layout.MaskChar),
                                           layout.MaskWhiteSpaces, byte));
}

// The digits of a row's bytes first..last (positions within the row), each byte's two digits,
// a blank behind every complete group as the view leaves one, blanks for the bytes of the
// row outside first..last when `wholeRow`.
void AppendRowDigits(QString &out,
                     QByteArrayView row,
                     int first,
                     int last,
                     bool wholeRow,
                     const THexTextLayout &layout)
{
    const int from = wholeRow ? 0 : first;
    const int to = wholeRow ? layout.BytesPerLine - 1 : last;
    for (int k = from; k <= to; ++k) {
        if (k >= first && k <= last) {
            // The row view begins at position first, not at column 0, hence the shift.
            AppendHexByte(out, quint8(row[k - first]));
        } else {
            out += QLatin1String("  ");
        }
        // Groups are counted from the row's start, not from first. With two bytes a group, a run
        // 3..5 gets a blank behind 3 but none behind 5, its last byte; a whole row keeps that
        // final blank so that every row has the same width.
        if ((k + 1) % layout.BytesPerColumn == 0 && (wholeRow || k < to))
            out += QLatin1Char(' ');
    }
}

// Cuts the run where the view's rows end, so the first line may be short: with 16 bytes a row, 20
// bytes from position 10 give lines of 6 and 14 bytes. BytesPerLine and BytesPerColumn are
// divisors and must be above zero.
QString DigitsText(QByteArrayView bytes, qint64 position, const THexTextLayout &layout)
{
    QString out;
    // Two digits and at most one blank or line break per byte.
    out.reserve(bytes.size() * 3);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const int inRow = int((position + done) % layout.BytesPerLine);
        const int count
            = int(std::min<qsizetype>(layout.BytesPerLine - inRow, bytes.size() - done));
        if (done > 0)
            out += QLatin1Char('\n');
        AppendRowDigits(out, bytes.sliced(done, count), inRow, inRow + count - 1, false, layout);
        done += count;
    }
    return out;
}

QString CharactersText(QByteArrayView bytes, const THexTextLayout &layout)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out += Shown(quint8(b), layout);
    return out;
}

QString HexDumpText(QByteArrayView bytes, qint64 position, const THexTextLayout &layout)
{
    QString out;
    const int bpl = layout.BytesPerLine;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The division rounds down to the row's first byte: position 20 with 16 bytes a row gives
        // rowStart 16 and inRow 4. Later rounds start at inRow 0.
        const qint64 rowStart = (position + done) / bpl * bpl;
        const int inRow = int(position + done - rowStart);
        const int count = int(std::min<qsizetype>(bpl - inRow, bytes.size() - done));
        const QByteArrayView row = bytes.sliced(done, count);
        QString line = OffsetText(layout.OffsetDisplay, rowStart, layout.OffsetColumnChars,
                                  QChar::fromLatin1(layout.OffsetSeparator));
        line += QLatin1Char(' '); // the marker column
        AppendRowDigits(line, row, inRow, inRow + count - 1, true, layout);
        line += QLatin1Char(' '); // the gap column
        // Bytes outside the run become blanks, so each character stays in its own column even in a
        // partial first row.
        for (int k = 0; k < bpl; ++k)
            line += k >= inRow && k < inRow + count ? Shown(quint8(row[k - inRow]), layout)
                                                    : QChar(u' ');
        // This also removes characters of the run itself when they are shown as blanks at the end
        // of the row.
        while (line.endsWith(u' '))
            line.chop(1);
        if (done > 0)
            out += QLatin1Char('\n');
        out += line;
        done += count;
    }
    return out;
}

QString HexStreamText(QByteArrayView bytes)
{
    // fromRawData wraps the bytes without copying them; the wrapper lives only within this
    // expression, so it cannot outlast them.
    return QString::fromLatin1(
        QByteArray::fromRawData(bytes.data(), bytes.size()).toHex().toUpper());
}

QString CArrayText(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size() * 6 + 2);
    out += QLatin1Char('{');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The separator goes before a value, so no comma trails the last one and empty input gives
        // "{}". Value 16 opens the second line, its blank lining it up behind the brace.
        if (i > 0)
            out += i % 16 == 0 ? QLatin1String(",\n ") : QLatin1String(", ");
        out += QLatin1String("0x");
        AppendHexByte(out, quint8(bytes[i]));
    }
    out += QLatin1Char('}');
    return out;
}

bool IsSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u',';
}

} // namespace

QString
CopyText(THexCopyFormat format, QByteArrayView bytes, qint64 position, const THexTextLayout &layout)
{
    switch (format) {
    case THexCopyFormat::Digits:
        return DigitsText(bytes, position, layout);
    case THexCopyFormat::Characters:
        return CharactersText(bytes, layout);
    case THexCopyFormat::HexDump:
        return HexDumpText(bytes, position, layout);
    case THexCopyFormat::HexStream:
        return HexStreamText(bytes);
    case THexCopyFormat::CArray:
        return CArrayText(bytes);
    case THexCopyFormat::Base64:
        return QString::fromLatin1(QByteArray::fromRawData(bytes.data(), bytes.size()).toBase64());
    }
    // Reached only with a value outside the enum.
    return QString();
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<QByteArray> ParseHexText(const QString &text)
{
    QByteArray bytes;
    int high = -1; // a digit waiting for its pair
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsSeparator(c)) {
            if (high >= 0)
                return std::nullopt; // a byte is two digits
            continue;
        }
        // "0x" before a byte, not inside one.
        if (high < 0 && c == u'0' && i + 1 < text.size()
            && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
            // Steps over the "0" here and the "x" by this increment. Since high is empty again
            // after each full byte, "0x450x00" reads as 45 00.
            ++i;
            continue;
        }
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            bytes.append(char(high * 16 + d));
            high = -1;
        }
    }
    // A lone "0x" passes the loop but yields no byte, so it is refused here.
    if (high >= 0 || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ParseCharacterText(const QString &text, TTranslationType translation)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const int ansi = UnicodeToAnsi(c);
        if (ansi < 0)
            return std::nullopt;
        // Zero means that there is no byte to store. TypedCharToByte gives it for codes below 32,
        // so a single tab or line break refuses the whole text.
        const quint8 b = TypedCharToByte(translation, quint8(ansi));
        if (b == 0)
            return std::nullopt;
        bytes.append(char(b));
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Takes off a sign, reads the number in the base its marks call for, then checks the target
// against the data. With the cursor at 20, "-4" gives 16 and "+0x10" gives 36; without a sign the
// cursor plays no part.
std::optional<int> ParseGoToOffset(const QString &text, int cursor, int size, QString *reason)
{
    auto refuse = [reason](const QString &why) -> std::optional<int> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    QString t = text.trimmed();
    int sign = 0;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        sign = t.startsWith(u'+') ? 1 : -1;
        t = t.mid(1).trimmed();
    }
    bool ok = false;
    qint64 value = -1;
    // Hex needs its mark: "1C" alone matches no branch, leaves ok false and is refused.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else if (t.endsWith(u'h', Qt::CaseInsensitive))
        value = t.chopped(1).toLongLong(&ok, 16);
    else if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        value = t.toLongLong(&ok, 10);
    // A sign behind the prefix, as in "0x-4", parses to a negative number and is caught here.
    if (!ok || value < 0)
        return refuse(QStringLiteral("No es un desplazamiento: escriba 0x1C, 1Ch, 28, +16 o -4"));
    // Tested before the range, whose message names size - 1 as the last offset.
    if (size <= 0)
        return refuse(QStringLiteral("No hay datos"));
    const qint64 target = sign == 0 ? value : qint64(cursor) + sign * value;
    if (target < 0)
        return refuse(QStringLiteral("Antes del principio: el primer desplazamiento es 0x0"));
    if (target >= size)
        return refuse(QStringLiteral("Más allá del final: el último desplazamiento es 0x%1 (%2)")
                          .arg(QString::number(size - 1, 16).toUpper())
                          .arg(size - 1));
    // The target now lies in 0..size - 1, so the narrowing loses nothing.
    return int(target);
}

TCursorValues TCursorValues::Read(int position, QByteArrayView bytes)
{
    TCursorValues v;
    if (position < 0 || bytes.isEmpty())
        return v;
    v.Position = position;
    // Available tells which fields count: with three bytes U8 and the 16-bit values are filled,
    // while the 32-bit ones stay 0 and Ipv4 stays empty.
    v.Available = int(std::min<qsizetype>(bytes.size(), 4));
    // Unsigned access matters where char is signed: 0xC0 must read as 192. Bytes C0 A8 give U16Be
    // 49320 and U16Le 43200.
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    v.U8 = p[0];
    if (v.Available >= 2) {
        v.U16Be = qFromBigEndian<quint16>(p);
        v.U16Le = qFromLittleEndian<quint16>(p);
    }
    if (v.Available >= 4) {
        v.U32Be = qFromBigEndian<quint32>(p);
        v.U32Le = qFromLittleEndian<quint32>(p);
        v.Ipv4 = QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
    }
    return v;
}

QString TCursorValues::Text() const
{
    if (Position < 0)
        return QString();
    // Two digits are a minimum: position 12 is written 0x0C and 300 is written 0x12C.
    QString text = QStringLiteral("Desplazamiento 0x%1: ")
                       .arg(QString::number(Position, 16).toUpper().rightJustified(2, u'0'));
    if (Available >= 4)
        return text + QStringLiteral("%1 · u16 BE %2 · u32 BE %3").arg(Ipv4).arg(U16Be).arg(U32Be);
    if (Available >= 2)
        return text + QStringLiteral("u8 %1 · u16 BE %2").arg(U8).arg(U16Be);
    return text + QStringLiteral("u8 %1").arg(U8);
}
