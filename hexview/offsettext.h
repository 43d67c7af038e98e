// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// How the offset column writes the position at which a row starts.
enum TOffsetDisplayStyle : quint8 { odHex, odDec, odOctal, odNone };

// Octal digits of a non-negative value behind one leading "0": 0 gives "00", 8 "010".
QString OctalText(qint64 value);

// Text with fill characters put in front until it is at least width long.
QString PadLeft(QChar fill, const QString &text, int width);

// Width of the offset column in characters when the last row starts at lastRowStart.
int OffsetColumnCharsFor(TOffsetDisplayStyle style, qint64 lastRowStart);

// The offset column's text for a row starting at lineStart, in a column width chars wide.
QString OffsetText(TOffsetDisplayStyle style, qint64 lineStart, int width, QChar separator);

// The offset column's text of the single row shown while the buffer is empty.
QString EmptyOffsetText(TOffsetDisplayStyle style, QChar separator);
