// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Datagrams on their way from the thread that reads the capture to the window's thread, in
// batches. The reading thread appends to a batch of its own without locking and hands it over
// now and then; the window's thread takes what was handed over, as much as its time allows, and
// keeps the rest for its next turn. Order is kept throughout.
class TPacketStaging
{
public:
    // A datagram as TPacketCapture::Sink receives it.
    using Sink = std::function<void(const std::uint8_t *bytes,
                                    std::uint32_t length,
                                    std::int64_t timestampUs,
                                    std::uint32_t frameLength)>;

    // Reading thread: adds a datagram to its batch.
    void Append(const std::uint8_t *bytes,
                std::uint32_t length,
                std::int64_t timestampUs,
                std::uint32_t frameLength);
    std::size_t BatchCount() const { return batchCount_; }
    std::size_t BatchBytes() const { return batch_.size(); }
    // Reading thread: hands the batch over. True when the window's thread must be told: the
    // first hand-over since it last took everything.
    bool HandOver();

    // Window's thread: passes handed-over datagrams to the sink in order until none is left or
    // maxNs have passed. True when some are left for the next turn.
    bool Take(const Sink &sink, std::int64_t maxNs);
    // Window's thread: forgets everything handed over and not yet taken.
    void Discard();
    // Datagrams handed over and not yet taken (approximate while the reading thread runs).
    std::size_t Waiting() const { return waiting_.load(); }

private:
    struct Header
    {
        std::int64_t TimestampUs;
        std::uint32_t Length;
        std::uint32_t FrameLength;
    };

    std::vector<std::uint8_t> batch_; // reading thread's own
    std::size_t batchCount_ = 0;

    std::mutex mutex_;
    std::vector<std::uint8_t> shared_; // handed over, guarded by mutex_
    std::atomic<bool> told_{false};
    std::atomic<std::size_t> waiting_{0};

    std::vector<std::uint8_t> taking_; // window's thread's own
    std::size_t takeOffset_ = 0;
};
