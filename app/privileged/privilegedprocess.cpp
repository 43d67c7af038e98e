// SPDX-License-Identifier: MIT
#include "privilegedprocess.h"

#include <sys/capability.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Strips a process of inherited state and rights through direct system calls, in separate steps
// that share no data. ForgetInheritedState resets the signal dispositions, so handlers set by
// CatchStopSignals last only if they are installed after it.
bool ForgetInheritedState()
{
    clearenv();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            std::signal(signal, SIG_DFL);
    }
    // Comes after the loop, which would put SIGPIPE back to its default of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    close_range(3, ~0U, 0);
    umask(077);
    return chdir("/") == 0;
}

void CatchStopSignals(void (*handler)(int))
{
    struct sigaction stop = {};
    stop.sa_handler = handler;
    sigfillset(&stop.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &stop, nullptr);
}

std::string DropAllCapabilities()
{
    cap_t none = cap_init();
    const bool dropped = none != nullptr && cap_set_proc(none) == 0;
    cap_free(none);
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    if (!dropped || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("cannot drop capabilities: ") + std::strerror(errno);
    // Reads the process's capability sets back and compares them with an empty one, rather than
    // relying on the results of the calls above.
    cap_t now = cap_get_proc();
    cap_t empty = cap_init();
    const bool emptyNow = now != nullptr && empty != nullptr && cap_compare(now, empty) == 0;
    cap_free(now);
    cap_free(empty);
    if (!emptyNow)
        return "capabilities still held after dropping them";
    return {};
}
