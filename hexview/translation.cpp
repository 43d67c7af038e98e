/*
 * Passes character codes through by value, masking those below 32 on display when asked and
 * refusing them when typed.
 */
#include "translation.h"

quint8 OemToAnsiChar(quint8 c) { return c; }
quint8 AnsiToOemChar(quint8 c) { return c; }
quint8 ByteToDisplayChar(TTranslationType, quint8 maskChar, bool maskWhiteSpaces, quint8 b)
{
    return maskWhiteSpaces && b < 32 ? maskChar : b;
}
quint8 TypedCharToByte(TTranslationType, quint8 c) { return c < 32 ? 0 : c; }
QChar AnsiToUnicode(quint8 c) { return QChar(c); }
int UnicodeToAnsi(QChar ch) { return ch.unicode() < 256 ? ch.unicode() : -1; }
