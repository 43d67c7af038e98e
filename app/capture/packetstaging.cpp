// SPDX-License-Identifier: MIT
#include "packetstaging.h"

#include <QElapsedTimer>

#include <cstring>

namespace {

// A buffer that held a burst is given back once it has been emptied.
constexpr std::size_t KeptCapacity = 4 << 20;

void Release(std::vector<std::uint8_t> &buffer)
{
    if (buffer.capacity() > KeptCapacity)
        std::vector<std::uint8_t>().swap(buffer);
    else
        buffer.clear();
}

} // namespace

void TPacketStaging::Append(const std::uint8_t *bytes,
                            std::uint32_t length,
                            std::int64_t timestampUs,
                            std::uint32_t frameLength)
{
    const Header header{timestampUs, length, frameLength};
    const std::size_t at = batch_.size();
    batch_.resize(at + sizeof header + length);
    std::memcpy(batch_.data() + at, &header, sizeof header);
    if (length > 0)
        std::memcpy(batch_.data() + at + sizeof header, bytes, length);
    ++batchCount_;
}

bool TPacketStaging::HandOver()
{
    if (batchCount_ == 0)
        return false;
    {
        const std::lock_guard lock(mutex_);
        if (shared_.empty())
            shared_.swap(batch_);
        else
            shared_.insert(shared_.end(), batch_.begin(), batch_.end());
        waiting_ += batchCount_;
    }
    Release(batch_);
    batchCount_ = 0;
    return !told_.exchange(true);
}

bool TPacketStaging::Take(const Sink &sink, std::int64_t maxNs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (int taken = 0;; ++taken) {
        if (takeOffset_ == taking_.size()) {
            Release(taking_);
            takeOffset_ = 0;
            // Cleared before the swap: a hand-over after this point tells again.
            told_.store(false);
            const std::lock_guard lock(mutex_);
            taking_.swap(shared_);
            if (taking_.empty())
                return false;
        }
        if (taken % 256 == 255 && elapsed.nsecsElapsed() >= maxNs)
            return true;
        Header header;
        std::memcpy(&header, taking_.data() + takeOffset_, sizeof header);
        sink(taking_.data() + takeOffset_ + sizeof header, header.Length, header.TimestampUs,
             header.FrameLength);
        takeOffset_ += sizeof header + header.Length;
        --waiting_;
    }
}

void TPacketStaging::Discard()
{
    Release(taking_);
    takeOffset_ = 0;
    const std::lock_guard lock(mutex_);
    Release(shared_);
    waiting_ = 0;
}
