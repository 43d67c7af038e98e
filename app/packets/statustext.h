// SPDX-License-Identifier: MIT
#pragma once

#include "capture/capturesession.h"

#include <QString>

#include <cstdint>

// The Spanish texts that the window and the console mode show, made from plain values.

enum class TDigitGrouping {
    Spanish, // "12.345": the window's
    None,    // "12345": the console's, for scripts that read its summary
};

// "1 fila", "0 filas", "12.345 filas": the count with the word in its number.
QString CountText(quint64 count,
                  const char *singular,
                  const char *plural,
                  TDigitGrouping grouping = TDigitGrouping::Spanish);

// A text the user typed, for quoting in a sentence: «…», at most 60 characters, control
// characters shown as U+FFFD.
QString QuotedText(const QString &text);

// Where a capture or a capture file failed.
enum class TFailureStep {
    Start, // a live capture did not start
    Open,  // a capture file or standard input could not be opened
    Read,  // reading a capture, a file or standard input ended with an error
};

// Who reads a failure's text: the window's status line and message boxes (whole sentences,
// with what to do), or the console mode's standard error (after "vantrel-quilvane: ").
enum class TFailureReader { Window, Console };

// What a failure's text may name; each text uses the facts it needs.
struct TFailureFacts
{
    QString Typed;             // the address or host name typed or chosen
    QString Interface;         // the interface that owns it
    std::uint32_t Address = 0; // network byte order
    QString AddressText;       // the address of either family; when empty, Address dotted
    QString Detail;            // what the resolver, libpcap, the system or the helper said
    QString Helper;            // the capture helper's file
    QString Group;             // the group the helper is kept for, when this user is not in it
    QString Filter;            // the capture filter
    QString Source;            // the capture file's path, "-" for standard input
    quint64 Rows = 0;          // rows read before a read failed
};

// The facts of a live capture's start that failed: `typed` is what was typed or chosen.
TFailureFacts FactsOf(const TCaptureSession &attempt, const QString &typed, const QString &filter);

// Why a capture did not start, a file could not be opened or a read ended, worded for its
// reader; every such text of the program comes from one table.
QString FailureText(TFailureStep step,
                    TCaptureFailure failure,
                    const TFailureFacts &facts,
                    TFailureReader reader);
