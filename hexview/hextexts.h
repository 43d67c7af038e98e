// SPDX-License-Identifier: MIT
#pragma once

#include "offsettext.h"
#include "translation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The texts a hex view copies and pastes, the offsets it goes to and the values it reads at
// the cursor, with no widget inside. The texts of characters are as the view shows them
// (the character set, MaskChar and MaskWhiteSpaces applied).

// How the view lays its bytes out, which the copies that look like it follow.
struct THexTextLayout
{
    int BytesPerLine = 16;
    int BytesPerColumn = 2;
    TOffsetDisplayStyle OffsetDisplay = odHex;
    char OffsetSeparator = ':';
    int OffsetColumnChars = 6;
    TTranslationType Translation = ttAnsi;
    char MaskChar = '.';
    bool MaskWhiteSpaces = true;
};

enum class THexCopyFormat {
    Digits,     // upper-case digits in the view's groups, rows on lines of their own
    Characters, // the characters as the view shows them
    HexDump,    // offset, digits and characters of each row the bytes touch, as the view shows
    HexStream,  // digits only: "45000028"
    CArray,     // {0x45, 0x00, 0x00, 0x28}, sixteen values a line
    Base64,
};

// The text of `bytes`, which start at byte `position` of the data.
QString CopyText(THexCopyFormat format,
                 QByteArrayView bytes,
                 qint64 position,
                 const THexTextLayout &layout);

// The value of one hex digit in either case, -1 for any other character.
int HexDigitValue(QChar c);

// Hex digits as pasted: blanks, line breaks, commas and "0x" prefixes between bytes are
// ignored; anything else, a digit left without its pair, or no digit at all, gives nothing.
std::optional<QByteArray> ParseHexText(const QString &text);

// Text as pasted into the characters: each character's byte in the character set; a
// character the set has no byte for, or no character at all, gives nothing.
std::optional<QByteArray> ParseCharacterText(const QString &text, TTranslationType translation);

// An offset to go to, given as "0x1C", "1Ch", "28", or relative to the cursor's byte as
// "+16", "-4" (also "+0x10"). Nothing, with the reason in Spanish, when it is no offset or
// lies outside the data.
std::optional<int> ParseGoToOffset(const QString &text, int cursor, int size, QString *reason);

// The bytes at the cursor read as numbers, and as an IPv4 address when four bytes remain.
struct TCursorValues
{
    int Position = -1; // -1: no data
    int Available = 0; // bytes from the position to the end, at most 4
    quint8 U8 = 0;
    quint16 U16Be = 0;
    quint16 U16Le = 0;
    quint32 U32Be = 0;
    quint32 U32Le = 0;
    QString Ipv4;

    // `bytes` start at `position` (at most four are read).
    static TCursorValues Read(int position, QByteArrayView bytes);
    // One line for a status bar: "Desplazamiento 0x0C: 192.168.1.7 · u16 BE 49320 · u32 BE
    // 3232235783"; with two or three bytes left "u8 … · u16 BE …", with one "u8 …"; empty
    // with no data.
    QString Text() const;
};
