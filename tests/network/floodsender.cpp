// SPDX-License-Identifier: MIT
#include "floodsender.h"

#include "floodpattern.h"

#include <cerrno>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// One thread builds and sends datagrams while the test moves the end it may reach. The mutex
// guards that end and the quit flag, and the condition variable serves both directions: it wakes
// the sender for more work and wakes a waiter when the sender pauses or ends. next_ is atomic
// because the sender advances it without the lock.
FloodSender::FloodSender(const FloodPattern &pattern, std::chrono::seconds limit)
    : pattern_(pattern)
    , deadline_(std::chrono::steady_clock::now() + limit)
{
    // IPPROTO_RAW implies IP_HDRINCL: the kernel sends the header as built, filling in only
    // the checksum and total length, which the pattern already holds.
    fd_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
    if (fd_ >= 0)
        thread_ = std::thread(&FloodSender::Run, this);
}

FloodSender::~FloodSender()
{
    {
        const std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    changed_.notify_all();
    // The thread must be gone before its socket closes; none was started if the socket did not
    // open.
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        close(fd_);
}

void FloodSender::SendUpTo(int end)
{
    {
        const std::lock_guard lock(mutex_);
        end_ = std::min(end, int(FloodPattern::Count));
    }
    changed_.notify_all();
}

void FloodSender::SkipTo(int sequence)
{
    const std::lock_guard lock(mutex_);
    if (next_.load() >= end_)
        next_ = sequence;
    // Paused at 100 with end 100, a skip to 500 moves both to 500, so the sender stays paused
    // until SendUpTo().
    end_ = std::max(end_, next_.load());
}

bool FloodSender::Paused() const
{
    const std::lock_guard lock(mutex_);
    return ended_.load() || next_.load() >= end_;
}

bool FloodSender::WaitUntilPaused(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return ended_.load() || next_.load() >= end_; });
}

void FloodSender::End(int error)
{
    {
        const std::lock_guard lock(mutex_);
        // Stored before ended_, so whoever sees Ended() true reads the matching error.
        error_ = error;
        ended_ = true;
    }
    changed_.notify_all();
}

void FloodSender::Run()
{
    std::vector<std::uint8_t> datagram(FloodPattern::MaxSize);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = pattern_.Destination();
    for (;;) {
        int sequence = 0;
        {
            std::unique_lock lock(mutex_);
            // next_ was advanced without a notification; notifying under the lock means a waiter
            // has either seen the new value or is already waiting.
            changed_.notify_all(); // a waiter may be waiting for the pause
            changed_.wait(lock, [this] { return quitting_ || next_.load() < end_; });
            if (quitting_)
                return;
            sequence = next_.load();
        }
        if (std::chrono::steady_clock::now() > deadline_)
            return End(0);
        const int size = pattern_.Build(sequence, datagram.data());
        if (sendto(fd_, datagram.data(), std::size_t(size), 0, reinterpret_cast<sockaddr *>(&to),
                   sizeof to)
            != size)
            return End(errno);
        next_ = sequence + 1;
    }
}
