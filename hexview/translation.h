// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QtGlobal>

// The character sets of the hex view's character area and the mappings between stored bytes and
// the characters shown and typed. Characters on this side are bytes of the ANSI code page
// (Windows-1252); the OEM code page is code page 437. Both are converted by ICU through Qt's
// text codecs, never by tables of our own. GUI thread; no state beyond tables built once.

enum TTranslationType : quint8 { ttAnsi, ttDos8, ttASCII, ttMac, ttEBCDIC };

// Mac OS Roman as it was before the euro (0xDB is the currency sign) onto Windows-1252, indexed
// by the byte minus 128; a permutation of 128..255, and AnsiToMacTable is its exact inverse.
extern const quint8 MacToAnsiTable[128];
extern const quint8 AnsiToMacTable[128];

// EBCDIC code page 037 limited to printable 7-bit ASCII; 0 where a byte has no counterpart.
extern const quint8 EbcdicToAsciiTable[256];
extern const quint8 AsciiToEbcdicTable[256];

// One character from code page 437 to Windows-1252 and back. 0 stays 0; a non-zero character
// that the target page lacks gives 0, which callers read as "no character".
quint8 OemToAnsiChar(quint8 c);
quint8 AnsiToOemChar(quint8 c);

// The ANSI character that the character area shows for stored byte b. maskChar replaces what
// cannot be shown: bytes outside the set, and characters below 32 when maskWhiteSpaces is on.
quint8 ByteToDisplayChar(TTranslationType t, quint8 maskChar, bool maskWhiteSpaces, quint8 b);

// The byte to store for ANSI character c typed into the character area; 0 means none.
quint8 TypedCharToByte(TTranslationType t, quint8 c);

// Where ANSI characters cross into Qt: the Unicode character drawn for a Windows-1252 byte, and
// the Windows-1252 byte of a Unicode character, -1 when the page has none.
QChar AnsiToUnicode(quint8 c);
int UnicodeToAnsi(QChar ch);
