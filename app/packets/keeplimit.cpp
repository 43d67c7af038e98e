// SPDX-License-Identifier: MIT
#include "keeplimit.h"

#include "statustext.h"

#include <QLocale>

// Reads sizes typed by a user and writes sizes and keep limits as text. ParseSize parts the digits
// from the unit, cuts the unit to one letter and shifts by its power of 1024. SizeText divides
// back but rounds to one decimal, and KeepLimitText joins its result to the row count.
std::optional<std::uint64_t> ParseSize(QStringView text)
{
    text = text.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    // Nineteen digits always fit in 64 unsigned bits.
    if (digits == 0 || digits > 19)
        return std::nullopt;
    bool ok = false;
    const std::uint64_t number = text.left(digits).toULongLong(&ok);
    if (!ok || number == 0)
        return std::nullopt;
    QString unit = text.mid(digits).trimmed().toString().toLower();
    // "kib" and "kb" both become "k"; a lone "b" is too short for either cut and stays as bytes.
    if (unit.endsWith(QLatin1String("ib")) && unit.size() == 3)
        unit.chop(2);
    else if (unit.endsWith(u'b') && unit.size() == 2)
        unit.chop(1);
    int shift = 0;
    if (unit.isEmpty() || unit == QLatin1String("b"))
        shift = 0;
    else if (unit == QLatin1String("k"))
        shift = 10;
    else if (unit == QLatin1String("m"))
        shift = 20;
    else if (unit == QLatin1String("g"))
        shift = 30;
    else if (unit == QLatin1String("t"))
        shift = 40;
    else
        return std::nullopt;
    // "16777216T" would be 2^64 and lose its only set bit in the shift; 16777215 is the largest
    // number taken with T.
    if (shift > 0 && number > (UINT64_MAX >> shift))
        return std::nullopt;
    return number << shift;
}

QString SizeText(std::uint64_t bytes)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    static const char *const Units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return CountText(bytes, "byte", "bytes");
    double value = double(bytes);
    int unit = -1;
    // At least 1024 bytes get here, so the loop runs once or more and unit is a valid index: 1536
    // becomes 1.5 with unit 0.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const bool whole = value == double(std::uint64_t(value));
    return spanish.toString(value, 'f', whole ? 0 : 1) + u' ' + QLatin1String(Units[unit]);
}

QString KeepLimitText(const TKeepLimit &limit)
{
    QString text;
    if (limit.Rows != 0)
        text = CountText(limit.Rows, "fila", "filas");
    if (limit.Bytes != 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" o ")) + SizeText(limit.Bytes);
    return text;
}
