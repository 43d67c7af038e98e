// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

// The processes now running the program file at `path` (compared after resolving links), by
// process id; the tests look for capture helpers left behind.
QList<qint64> ProcessesRunning(const QString &path);

// A capability set of a process, as /proc/PID/status gives it ("CapEff", "CapPrm", ...), or -1
// when unknown.
qint64 Capabilities(qint64 pid, const char *set);
