// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

// The processes now running the program file at `path` (compared after resolving links), by
// process id; the tests look for capture helpers left behind.
QList<qint64> ProcessesRunning(const QString &path);

// The effective capabilities of a process (CapEff of /proc/PID/status), or -1 when unknown.
qint64 EffectiveCapabilities(qint64 pid);
