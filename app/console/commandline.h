// SPDX-License-Identifier: MIT
#pragma once

#include "packets/keeplimit.h"

#include <QString>

// What the console mode is asked to do, as the command line gave it.
struct TConsoleOptions
{
    QString Interface;
    QString File; // "-": standard input
    QString Filter;
    quint64 Count = 0; // 0: until interrupted
    // --ipv6: IPv6 datagrams are listed beside IPv4 ones (always for an IPv6 address).
    bool IPv6 = false;
    // --process: each line ends in one more field, the column "Proceso" (the flow's owner).
    bool Process = false;
    // --process-helper: --process, with the owners helper started to name short-lived
    // processes too.
    bool ProcessHelper = false;
    // What each datagram prints: its line followed by its tree of fields (--detail), or one
    // JSON object (--export json) instead of the line.
    bool Detail = false;
    bool ExportJson = false;
    // The display filter (--show), as the window's field "Mostrar" takes it; empty: all.
    QString Show;
    // --stats TABLE[,TABLE]: the traffic tables printed at the end (TConsoleStats::TTable
    // flags); 0 for none. With them --list is not needed.
    unsigned Stats = 0;
    bool List = false; // --list given: the lines too
    // -N, --names: host and service names in the tables where known.
    bool Names = false;
    // The console mode's own usage error (a missing --list, a bad --count, an argument it does
    // not take), in Spanish, without the program's name; empty when the options are sound. The
    // console mode reports it, as it reports everything else about its run.
    QString Error;
};

// What the program's arguments ask for, worked out in one pass before anything graphical
// starts, so that --help, --version and a usage error never need a display. Qt's window
// options (-platform X, -style X, -reverse, ...) are left for QApplication, which takes them
// out of argv itself.
class TCommandLine
{
public:
    enum class TMode {
        Window,     // open the window, with CaptureFile() when one is named
        Console,    // the console mode: hand Console() to RunConsoleList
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
    // The console mode's options, for TMode::Console.
    const TConsoleOptions &Console() const { return console_; }
    // What the window's list keeps of a long capture (--keep N, --keep-size SIZE); none set by
    // default.
    const TKeepLimit &KeepLimit() const { return keepLimit_; }

private:
    TMode mode_ = TMode::Window;
    QString captureFile_;
    TKeepLimit keepLimit_;
    QString error_;
    TConsoleOptions console_;
};

// The whole --help text: the synopsis, the options and the exit statuses, UTF-8.
const char *HelpText();

// Prints "vantrel-quilvane: <error>" and the synopsis on standard error; returns 2, the exit
// status of a usage error.
int ReportUsageError(const QString &error);
