// SPDX-License-Identifier: MIT
#pragma once

// `producer | vantrel-quilvane -` in a suite: the window opens "-" while its standard input is
// a pipe of the test's own, which the test then writes as the producer would.

#include "window/mainwindow.h"

#include <fcntl.h>
#include <unistd.h>

// Opens "-" in the window reading a new pipe, and gives back the pipe's writing end in
// `writer` (the test closes it); the process's own standard input is back in place on return.
// False when the pipe could not be made or the window did not open it.
inline bool OpenPipedInput(TformMenuPrincipal &window, int &writer)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const int savedInput = dup(STDIN_FILENO);
    const bool redirected = dup2(ends[0], STDIN_FILENO) == STDIN_FILENO;
    close(ends[0]);
    const bool opened = redirected && window.OpenCaptureFile(QStringLiteral("-"));
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    if (!opened) {
        close(ends[1]);
        return false;
    }
    writer = ends[1];
    return true;
}
