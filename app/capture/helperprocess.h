// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A child program whose standard output and standard error come back through two pipes: the
// capture helper, as the window and the console mode start it. Its standard input is
// /dev/null and its environment empty. The child is ended (SIGTERM, then SIGKILL) and reaped
// when the object goes, unless it was waited for before.
class THelperProcess
{
public:
    THelperProcess() = default;
    ~THelperProcess();
    THelperProcess(const THelperProcess &) = delete;
    THelperProcess &operator=(const THelperProcess &) = delete;

    // Starts the program with the arguments; false with errno set when it cannot be started
    // (ENOENT when there is no such program, EACCES when it may not be run).
    bool Start(const std::string &program, const std::vector<std::string> &arguments);

    // The read ends of the child's standard output and error; the caller takes them over.
    int TakeOutput();
    int TakeErrors();

    // Asks the child to end (SIGTERM).
    void Terminate();
    // Waits up to timeoutMs for the child to end, then kills it; returns its wait status.
    int Wait(int timeoutMs);
    // The child's process id while it runs (or has ended unreaped); -1 otherwise.
    pid_t Pid() const { return pid_; }
    // True once the child has ended and been reaped.
    bool Reaped() const { return pid_ <= 0; }
    // The wait status from Wait.
    int Status() const { return status_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
    int status_ = 0;
};
