// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

// A pcap stream arriving through a pipe (the capture helper's output, or standard input), made
// into a FILE for libpcap's savefile reader. Three things set it apart from a plain file:
// before a read would wait for more bytes it calls the idle hook (the moment to hand over or
// flush what has been read so far); Cancel ends it early, as if the stream had ended; and it
// reads the capture helper's report lines from a second descriptor on the side, so that the
// helper never stalls on a full report pipe.
//
// One thread reads the stream (through the FILE) at a time; Cancel and the counters may be
// used from any thread, and Cancel from a signal handler.
class TStreamInput
{
public:
    // Takes ownership of the descriptors; statsFd may be -1 (no report lines).
    explicit TStreamInput(int dataFd, int statsFd = -1);
    ~TStreamInput();
    TStreamInput(const TStreamInput &) = delete;
    TStreamInput &operator=(const TStreamInput &) = delete;

    // A FILE that reads the stream; whoever opens it closes it (libpcap does, with its handle).
    // The FILE must be closed before this object goes.
    FILE *OpenFile();

    // Called on the reading thread each time a read is about to wait for the pipe.
    void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    // Called on the reading thread with every run of bytes read, in order, before the FILE's
    // reader sees them (a capture file's framing is followed this way; see TRecordLocator).
    using ReadTap = std::function<void(const std::uint8_t *bytes, std::size_t count)>;
    void SetReadTap(ReadTap tap) { readTap_ = std::move(tap); }
    // Bytes read from the stream so far; any thread.
    std::uint64_t BytesRead() const noexcept { return bytesRead_.load(); }

    // Ends the stream for its reader: the read under way, and every later one, sees its end.
    // Async-signal-safe.
    void Cancel() noexcept;
    bool Cancelled() const noexcept { return cancelled_.load(); }

    int DataFd() const { return dataFd_; }

    // Waits until the first counters' line arrives (true) or the report pipe closes or the
    // time is up (false). Used before the stream is read.
    bool WaitForFirstStats(int timeoutMs);
    // Reads the remaining report lines until the writer closes its side or the time is up.
    void DrainReports(int timeoutMs);

    // The kernel's counters from the newest counters' line; 0 before the first.
    std::uint64_t Received() const noexcept { return received_.load(); }
    std::uint64_t Dropped() const noexcept { return dropped_.load(); }
    // The last report line that was not a counters' line: the writer's reason for failing.
    std::string FailureLine() const;

private:
    static ssize_t ReadCookie(void *cookie, char *buffer, size_t size);
    ssize_t Read(char *buffer, size_t size);
    // Reads what waits on the report pipe without blocking, and closes the pipe once the
    // writer has closed its side (or reading it fails).
    void ReadReports();
    void TakeReportLine(const std::string &line);
    // Polls the data, report and cancel descriptors; the result tells which are ready.
    struct Ready
    {
        bool Data = false;
        bool Reports = false;
        bool Cancel = false;
    };
    Ready Poll(int timeoutMs, bool withData);

    int dataFd_;
    int statsFd_;
    int cancelFd_;
    std::atomic<bool> cancelled_{false};
    std::function<void()> idleHook_;
    ReadTap readTap_;
    std::atomic<std::uint64_t> bytesRead_{0};
    std::string partialLine_;
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<bool> statsSeen_{false};
    mutable std::mutex failureMutex_;
    std::string failureLine_;
};
