// SPDX-License-Identifier: MIT
#pragma once

struct TConsoleOptions;

// The console mode: prints the packet list's rows as tab-separated lines, from a live capture
// (--list --interface ADDRESS [--count N]) or from a capture file (--list --read FILE), and
// at the end the counts of datagrams received and dropped by the kernel on standard error.
// TCommandLine tells when the arguments ask for it, and with which options.

// Runs the console mode; returns the process's exit code: 0 done, 1 the capture or the file
// failed, 2 bad arguments. SIGINT and SIGTERM end the listing as its end does.
int RunConsoleList(const TConsoleOptions &options);
