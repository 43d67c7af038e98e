// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// What both helpers that hold a right (vantrel-quilvane-capture and vantrel-quilvane-owners) do
// to the process they run in. POSIX and libcap only: no Qt, no path, nothing read from outside.

// The process starts from what its caller left it: an environment, a signal mask, signal
// dispositions, open descriptors, a working folder and a umask. None of it is used: the
// environment is cleared, no signal is blocked, every disposition is the default but SIGPIPE's,
// ignored (a reader that went away is seen as a failed write), every descriptor above standard
// error is closed, the working folder is "/" and the umask 077. False when the working folder
// cannot be changed.
bool ForgetInheritedState();

// SIGTERM, SIGINT and SIGHUP call `handler`, with every signal blocked while it runs, and without
// SA_RESTART: a call they interrupt returns, so that a helper waiting in one ends.
void CatchStopSignals(void (*handler)(int));

// Drops every capability, the ambient ones too, sets NO_NEW_PRIVS so that none can be gained
// again, and checks that none is left. Empty when done; otherwise what failed.
std::string DropAllCapabilities();
