// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What the program's arguments ask for, worked out before anything graphical starts, so that
// --help, --version and a usage error never need a display. The console mode's own options
// are recognised here and checked in detail by the console mode itself; Qt's window options
// (-platform X, -style X, -reverse, ...) are left for QApplication, which takes them out of
// argv itself.
class TCommandLine
{
public:
    enum class TMode {
        Window,     // open the window, with CaptureFile() when one is named
        Console,    // the console mode: hand argv to RunConsoleList
        Help,       // print HelpText() on standard output, exit 0
        Version,    // print the version, exit 0
        UsageError, // print Error() and the synopsis on standard error, exit 2
    };

    static TCommandLine Parse(int argc, const char *const argv[]);

    TMode Mode() const { return mode_; }
    // The capture file to open in the window; "-" is standard input; empty when none.
    const QString &CaptureFile() const { return captureFile_; }
    // Why the arguments were refused, in Spanish, without the program's name.
    const QString &Error() const { return error_; }

private:
    TMode mode_ = TMode::Window;
    QString captureFile_;
    QString error_;
};

// The whole --help text: the synopsis, the options and the exit statuses, UTF-8.
const char *HelpText();

// Prints "vantrel-quilvane: <error>" and the synopsis on standard error; returns 2, the exit
// status of a usage error.
int ReportUsageError(const QString &error);

// The options that select the console mode rather than the window.
bool IsConsoleOption(const char *argument);
