// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

// A program run to its end, as the suites that start programs see it.
struct TProgramRun
{
    bool Finished = false; // it started and ended within the time given
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1; // -1 unless it ended normally
    QByteArray Out;
    QByteArray Err;
};

// Runs the program with the environment given and waits for its end, killing it after
// timeoutMs. whileRunning, if given, is called once the program has started, with a test of
// whether it still runs.
TProgramRun RunToEnd(const QString &program,
                     const QStringList &arguments,
                     const QProcessEnvironment &environment,
                     int timeoutMs,
                     const std::function<void(const std::function<bool()> &)> &whileRunning = {});
