// SPDX-License-Identifier: MIT
#pragma once

#include "capture/helperprocess.h"

#include <QString>

#include <atomic>
#include <thread>

class TOwnerTracker;

// The owners helper (vantrel-quilvane-owners) as the window and the console mode start it,
// when the user turns it on: its records of each new flow's process are read on a thread of
// their own and handed to the owner tracker, which then names short-lived processes that the
// socket table no longer holds. The window and the console hold no right; the helper does.
// Stopped when destroyed.
class TOwnerEvents
{
public:
    explicit TOwnerEvents(TOwnerTracker &tracker);
    ~TOwnerEvents();
    TOwnerEvents(const TOwnerEvents &) = delete;
    TOwnerEvents &operator=(const TOwnerEvents &) = delete;

    // The helper program to start: the one beside this program whenever there is one there,
    // else the one on PATH. Tests and benchmarks may name another.
    static QString HelperProgram();
    static void SetHelperProgram(const QString &path);

    // Starts the helper and waits until its programs are attached (true), or it has failed
    // (false; FailureText says why, in the helper's or the system's words).
    bool Start();
    // Ends the helper and the reading.
    void Stop();
    bool Running() const { return running_.load(); }
    const QString &FailureText() const { return failure_; }
    // Records read so far.
    std::uint64_t Records() const { return records_.load(); }

private:
    void Run();
    bool Fail(const QString &reason);

    TOwnerTracker &tracker_;
    THelperProcess helper_;
    int output_ = -1;
    int errors_ = -1;
    int cancel_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> records_{0};
    QString failure_;
    std::thread thread_;
};
