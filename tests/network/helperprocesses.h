// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>

// The processes now running the program file at `path` (compared after resolving links), by
// process id; the tests look for capture helpers left behind.
QList<qint64> ProcessesRunning(const QString &path);

// A mask of a process as /proc/PID/status gives it in hexadecimal: a capability set ("CapEff",
// "CapPrm") or a set of signals ("SigCgt", bit n - 1 for signal n); nothing when unknown.
std::optional<quint64> StatusMask(qint64 pid, const char *field);
