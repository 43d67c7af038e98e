// SPDX-License-Identifier: MIT
#include "programrun.h"

// Starts a program, hands control to the caller while it runs, then gathers its exit state and
// output; a program that never started gives back the default TProgramRun.
TProgramRun RunToEnd(const QString &program,
                     const QStringList &arguments,
                     const QProcessEnvironment &environment,
                     int timeoutMs,
                     const std::function<void(const std::function<bool()> &)> &whileRunning)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    TProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    if (whileRunning)
        whileRunning([&process] { return process.state() != QProcess::NotRunning; });
    // waitForFinished returns false for a process already over, as one may be after whileRunning,
    // so the state is tested first.
    run.Finished = process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    if (!run.Finished) {
        process.kill();
        // Only after this wait are the exit status and the output final.
        process.waitForFinished();
    }
    run.Status = process.exitStatus();
    if (run.Finished && run.Status == QProcess::NormalExit)
        run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}
