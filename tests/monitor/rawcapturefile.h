// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// Writes the datagrams to a capture file of raw IPv4 (link type RAW), one record each, whole,
// the i-th stamped with timeOf(i) in microseconds since the epoch. False when the file cannot
// be written.
bool WriteRawCapture(const QString &path,
                     const QList<QByteArray> &datagrams,
                     const std::function<std::int64_t(int)> &timeOf);
