// SPDX-License-Identifier: MIT
#include "offsettext.h"

// Writes row offsets as hexadecimal, decimal or octal text ending in a separator, or as blanks
// when no offset is wanted. OffsetColumnCharsFor and OffsetText must agree on what surrounds the
// digits: three characters for hexadecimal and octal, one for decimal. Widths are minimums, so a
// longer number widens the text and is not cut.
QString OctalText(qint64 value)
{
    return QStringLiteral("0") + QString::number(value, 8);
}

QString PadLeft(QChar fill, const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

int OffsetColumnCharsFor(TOffsetDisplayStyle style, qint64 lastRowStart)
{
    switch (style) {
    case odNone:
        return 0;
    case odHex:
        // Three more for "0x" and the separator: 0x1230 needs 7, and OffsetText at width 7 gives
        // "0x1230" plus the separator.
        return int(QString::number(lastRowStart, 16).size()) + 3;
    case odDec:
        return int(QString::number(lastRowStart).size()) + 1;
    case odOctal:
        // OctalText's leading zero is counted already: 8 gives "010", so the width is 6.
        return int(OctalText(lastRowStart).size()) + 3;
    }
    return 0;
}

QString OffsetText(TOffsetDisplayStyle style, qint64 lineStart, int width, QChar separator)
{
    switch (style) {
    case odHex:
        return QStringLiteral("0x")
               + PadLeft(u'0', QString::number(lineStart, 16).toUpper(), width - 3) + separator;
    case odDec:
        return PadLeft(u' ', QString::number(lineStart), width - 1) + separator;
    case odOctal:
        return QStringLiteral("o ") + PadLeft(u'0', OctalText(lineStart), width - 3) + separator;
    case odNone:
        return QStringLiteral(" ");
    }
    return QString();
}

QString EmptyOffsetText(TOffsetDisplayStyle style, QChar separator)
{
    switch (style) {
    case odHex:
        return QStringLiteral("0x0") + separator;
    case odDec:
        return QStringLiteral("0") + separator;
    case odOctal:
        return QStringLiteral("o 0") + separator;
    case odNone:
        return QStringLiteral("   ");
    }
    return QString();
}
