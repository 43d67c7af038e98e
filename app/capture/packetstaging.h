// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// A datagram staged for the packet list: its bytes whole, or, for a capture file read in place,
// its place in the file and its first bytes (enough for the list's columns and the flow it
// belongs to). The bytes are valid during the call that hands it over only.
struct TStagedDatagram
{
    const std::uint8_t *Bytes = nullptr; // IPv4 header first; Carried of them
    std::uint32_t Carried = 0;
    std::uint32_t Length = 0;         // bytes captured
    std::uint32_t OriginalLength = 0; // its length as the frame's header told it
    std::int64_t TimestampUs = 0;     // microseconds since the Unix epoch
    std::int64_t FileOffset = -1;     // where its bytes lie in the file read; -1: all carried
    // The whole frame's length on the wire, link-layer header included (see
    // PacketCopy::FrameLength); 0 when not known, as for a datagram staged by hand.
    std::uint32_t FrameLength = 0;

    bool Whole() const { return FileOffset < 0; }
    // A datagram whose bytes are all carried and all captured.
    static TStagedDatagram Carrying(const std::uint8_t *bytes,
                                    std::uint32_t length,
                                    std::int64_t timestampUs,
                                    std::uint32_t frameLength);
};

// Datagrams on their way from the thread that reads the capture to the window's thread, in
// batches. The reading thread appends to a batch of its own without locking and hands it over
// now and then; the window's thread takes what was handed over, as much as its time allows, and
// keeps the rest for its next turn. Order is kept throughout.
//
// A bound (for a capture file, which can wait) makes a hand-over wait while that many bytes
// already wait for the window; a live capture sets none, since it must never stall its reader.
class TPacketStaging
{
public:
    using Sink = std::function<void(const TStagedDatagram &datagram)>;
    // Sees a datagram, whole, as it is read (before it is staged), with the length of the frame
    // that carried it on the wire (link-layer header included, bytes not captured too).
    using Observer = std::function<void(const std::uint8_t *bytes,
                                        std::uint32_t length,
                                        std::int64_t timestampUs,
                                        std::uint32_t frameLength)>;

    // Reading thread: adds a datagram to its batch, whole or as its place in the file.
    void Append(const TStagedDatagram &datagram);
    std::size_t BatchCount() const { return batchCount_; }
    std::size_t BatchBytes() const { return batch_.size(); }
    // Reading thread: hands the batch over, first waiting while the bound is reached (until
    // the window takes some, or Abort). True when the window's thread must be told: the first
    // hand-over since it last took everything.
    bool HandOver();

    // Window's thread: passes handed-over datagrams to the sink in order until none is left or
    // maxNs have passed. True when some are left for the next turn.
    bool Take(const Sink &sink, std::int64_t maxNs);
    // Window's thread, while no reader runs: forgets everything appended and not yet taken,
    // frees the buffers, and ends an Abort.
    void Discard();
    // Datagrams handed over and not yet taken (approximate while the reading thread runs).
    std::size_t Waiting() const { return waiting_.load(); }

    // Bytes waiting for the window at which a hand-over waits; 0: no bound.
    void SetBound(std::size_t bytes);
    // Any thread: a hand-over waiting for room returns at once, and so do later ones until
    // Discard. For stopping a reader that may be waiting.
    void Abort();

private:
    struct Header
    {
        std::int64_t TimestampUs;
        std::int64_t FileOffset;
        std::uint32_t Length;
        std::uint32_t OriginalLength;
        std::uint32_t Carried;
        std::uint32_t FrameLength;
    };

    std::vector<std::uint8_t> batch_; // reading thread's own
    std::size_t batchCount_ = 0;

    std::mutex mutex_;
    std::condition_variable room_;
    std::vector<std::uint8_t> shared_; // handed over, guarded by mutex_
    std::size_t bound_ = 0;            // guarded by mutex_
    bool aborted_ = false;             // guarded by mutex_
    std::atomic<bool> told_{false};
    std::atomic<std::size_t> waiting_{0};

    std::vector<std::uint8_t> taking_; // window's thread's own
    std::size_t takeOffset_ = 0;
};
