// SPDX-License-Identifier: MIT
#pragma once

#include "capture/capturesession.h"

#include <QString>

// The status line's Spanish texts, made from plain values.

// "1 fila", "0 filas", "12.345 filas": the count in Spanish digits with the word in its number.
QString CountText(quint64 count, const char *singular, const char *plural);

// A text the user typed, for quoting in a sentence: «…», at most 60 characters, control
// characters shown as U+FFFD.
QString QuotedText(const QString &text);

// A capture that did not start because its filter was refused, with libpcap's reason (or the
// capture helper's rule on filter texts).
QString FilterRefusedText(const QString &reason);

// Why a capture did not start, and what to do about it. `text` is what was typed or chosen,
// `helper` the capture helper's file.
QString
StartFailureText(const TCaptureSession &attempt, const QString &text, const QString &helper);
