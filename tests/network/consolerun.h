// SPDX-License-Identifier: MIT
#pragma once

// The program's console as the suites that define VQ_PROGRAM run it.
#include "programrun.h"

// Runs the program in UTC to its end; whileRunning, if given, is called once it has started
// and gets a test of whether it still runs.
inline TProgramRun RunProgram(const QStringList &arguments,
                              const std::function<void(const std::function<bool()> &)> &whileRunning
                              = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return RunToEnd(QStringLiteral(VQ_PROGRAM), arguments, environment, 30000, whileRunning);
}
