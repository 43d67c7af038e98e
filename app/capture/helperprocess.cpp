// SPDX-License-Identifier: MIT
#include "helperprocess.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// The capture stream may come in floods; a large pipe lets the reader fall behind for a moment
// without the helper waiting (and the kernel's capture buffer filling) meanwhile.
constexpr int PipeSize = 1 << 20;

// ns must stay below 1'000'000'000, the limit of tv_nsec. A signal may cut the pause short, which
// only makes the caller poll sooner.
void Sleep(long ns)
{
    timespec pause{0, ns};
    nanosleep(&pause, nullptr);
}

} // namespace

// Closes only the pipe ends nobody took; a taken one is -1 here and belongs to the caller.
THelperProcess::~THelperProcess()
{
    if (pid_ > 0) {
        Terminate();
        Wait(2000);
    }
    for (const int fd : {output_, errors_}) {
        if (fd >= 0)
            close(fd);
    }
}

bool THelperProcess::Start(const std::string &program, const std::vector<std::string> &arguments)
{
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the pipe ends out of the child and of other programs started meanwhile. The
    // copies made by dup2 lose the flag, so the child keeps just its standard streams.
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (pipe2(err, O_CLOEXEC) != 0) {
        // close may change errno, which the caller reads as the reason.
        const int saved = errno;
        close(out[0]);
        close(out[1]);
        errno = saved;
        return false;
    }
    // Only an improvement: if the kernel refuses the size, the pipe works with its default one.
    fcntl(out[0], F_SETPIPE_SZ, PipeSize);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child starts with no blocked signal and default actions, whatever this process set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    char *environment[] = {nullptr};
    pid_t pid = -1;
    const int spawned
        = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop its write ends, or its reader would never see the end of the stream
    // after the child has gone.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        // posix_spawn returns its error number instead of setting errno.
        errno = spawned;
        return false;
    }
    pid_ = pid;
    output_ = out[0];
    errors_ = err[0];
    return true;
}

int THelperProcess::TakeOutput()
{
    const int fd = output_;
    output_ = -1;
    return fd;
}

int THelperProcess::TakeErrors()
{
    const int fd = errors_;
    errors_ = -1;
    return fd;
}

// The check matters because kill with pid -1 would signal every process this one may signal.
void THelperProcess::Terminate()
{
    if (pid_ > 0)
        kill(pid_, SIGTERM);
}

// Polls every 5 ms, so a limit of 2000 means about 400 pauses. Once the child is reaped, further
// calls return the stored status at once.
int THelperProcess::Wait(int timeoutMs)
{
    if (pid_ <= 0)
        return status_;
    for (int waited = 0;; waited += 5) {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno != EINTR)) {
            // When waitpid fails for a reason other than EINTR, there is no child left to wait for
            // and the status becomes 0.
            status_ = ended == pid_ ? status : 0;
            pid_ = -1;
            return status_;
        }
        if (waited >= timeoutMs) {
            // SIGKILL cannot be caught or ignored, so the waitpid below can block without a time
            // limit.
            kill(pid_, SIGKILL);
            if (waitpid(pid_, &status, 0) == pid_)
                status_ = status;
            // After reaping, the system may give the number to another process, so it must not be
            // signalled again.
            pid_ = -1;
            return status_;
        }
        Sleep(5'000'000);
    }
}
