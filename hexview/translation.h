#pragma once

#include <QChar>

// (Placeholder until the translation unit lands.)
enum TTranslationType : quint8 { ttAnsi, ttDos8, ttASCII, ttMac, ttEBCDIC };

quint8 OemToAnsiChar(quint8 c);
quint8 AnsiToOemChar(quint8 c);
quint8 ByteToDisplayChar(TTranslationType t, quint8 maskChar, bool maskWhiteSpaces, quint8 b);
quint8 TypedCharToByte(TTranslationType t, quint8 c);
QChar AnsiToUnicode(quint8 c);
int UnicodeToAnsi(QChar ch);
