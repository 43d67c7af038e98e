// SPDX-License-Identifier: MIT
#include "packetstaging.h"

#include <QElapsedTimer>

#include <cstring>

namespace {

// A buffer that held a burst is given back once it has been emptied.
constexpr std::size_t KeptCapacity = 4 << 20;

void Release(std::vector<std::uint8_t> &buffer)
{
    // clear() keeps the capacity, so a large buffer is swapped with an empty one to free its
    // memory.
    if (buffer.capacity() > KeptCapacity)
        std::vector<std::uint8_t>().swap(buffer);
    else
        buffer.clear();
}

} // namespace

void TPacketStaging::Append(const TStagedDatagram &datagram)
{
    const Header header{datagram.TimestampUs,    datagram.FileOffset, datagram.Length,
                        datagram.OriginalLength, datagram.Carried,    datagram.FrameLength};
    const std::size_t at = batch_.size();
    batch_.resize(at + sizeof header + datagram.Carried);
    std::memcpy(batch_.data() + at, &header, sizeof header);
    if (datagram.Carried > 0)
        std::memcpy(batch_.data() + at + sizeof header, datagram.Bytes, datagram.Carried);
    ++batchCount_;
}

TStagedDatagram TStagedDatagram::Carrying(const std::uint8_t *bytes,
                                          std::uint32_t length,
                                          std::int64_t timestampUs,
                                          std::uint32_t frameLength)
{
    TStagedDatagram datagram;
    datagram.Bytes = bytes;
    datagram.Carried = datagram.Length = datagram.OriginalLength = length;
    datagram.TimestampUs = timestampUs;
    datagram.FrameLength = frameLength;
    return datagram;
}

bool TPacketStaging::HandOver()
{
    if (batchCount_ == 0)
        return false;
    {
        std::unique_lock lock(mutex_);
        // What waits was told to the window when it was handed over (the flag is cleared
        // only as the window takes it all), so the window comes to take it and make room.
        if (bound_ > 0)
            room_.wait(lock, [this] { return aborted_ || shared_.size() < bound_; });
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
            {
                const std::lock_guard lock(mutex_);
                taking_.swap(shared_);
            }
            room_.notify_all();
            if (taking_.empty())
                return false;
        }
        if (taken % 256 == 255 && elapsed.nsecsElapsed() >= maxNs)
            return true;
        Header header;
        std::memcpy(&header, taking_.data() + takeOffset_, sizeof header);
        TStagedDatagram datagram;
        datagram.Bytes = taking_.data() + takeOffset_ + sizeof header;
        datagram.Carried = header.Carried;
        datagram.Length = header.Length;
        datagram.OriginalLength = header.OriginalLength;
        datagram.TimestampUs = header.TimestampUs;
        datagram.FileOffset = header.FileOffset;
        datagram.FrameLength = header.FrameLength;
        sink(datagram);
        takeOffset_ += sizeof header + header.Carried;
        --waiting_;
    }
}

void TPacketStaging::Discard()
{
    // What a stopped reader appended and never handed over goes too, or a new reader would
    // hand it over with its own; and the buffers' memory goes back, the source having ended.
    std::vector<std::uint8_t>().swap(batch_);
    batchCount_ = 0;
    std::vector<std::uint8_t>().swap(taking_);
    takeOffset_ = 0;
    {
        const std::lock_guard lock(mutex_);
        std::vector<std::uint8_t>().swap(shared_);
        waiting_ = 0;
        aborted_ = false;
    }
    // The next hand-over tells the window again: nothing it was told of is left to take.
    told_.store(false);
    room_.notify_all();
}

void TPacketStaging::SetBound(std::size_t bytes)
{
    {
        const std::lock_guard lock(mutex_);
        bound_ = bytes;
    }
    room_.notify_all();
}

void TPacketStaging::Abort()
{
    {
        const std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    room_.notify_all();
}
