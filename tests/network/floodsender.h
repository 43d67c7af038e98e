// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class FloodPattern;

// Sends a flood's datagrams, built whole, through a raw IPv4 socket from a thread of its own:
// in sequence order, up to the end the test allows, then it waits for more. Bounded in count
// (the flood's datagrams) and in time (a deadline from construction); the first failed send
// ends it, as does the deadline.
class FloodSender
{
public:
    FloodSender(const FloodPattern &pattern, std::chrono::seconds limit);
    ~FloodSender();
    FloodSender(const FloodSender &) = delete;
    FloodSender &operator=(const FloodSender &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Lets the sender go on until the datagram before `end` has been sent.
    void SendUpTo(int end);
    // Moves to `sequence` without sending what lies before it; only while paused.
    void SkipTo(int sequence);
    // True when the sender has sent up to its end, or has ended.
    bool Paused() const;
    // Blocks (without running any event loop) until Paused(), or for at most timeoutMs.
    bool WaitUntilPaused(int timeoutMs) const;
    // The next sequence number to send; every number below it that was not skipped was sent.
    int Next() const { return next_.load(); }
    // Whether the sender ended early, and the errno of a failed send (0 for the deadline).
    bool Ended() const { return ended_.load(); }
    int Error() const { return error_.load(); }

private:
    void Run();
    void End(int error);

    const FloodPattern &pattern_;
    const std::chrono::steady_clock::time_point deadline_;
    int fd_ = -1;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int end_ = 0;
    bool quitting_ = false;
    std::atomic<int> next_{0};
    std::atomic<bool> ended_{false};
    std::atomic<int> error_{0};
    std::thread thread_;
};
