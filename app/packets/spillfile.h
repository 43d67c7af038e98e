// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// The spill file: the bytes of the datagrams that a capture or a stream brought to the list,
// kept on disk instead of in memory, as pcap records (the 16-byte record header that libpcap
// writes, in the host's byte order, then the bytes), so that saving them is a copy.
//
// The file never has a name. It is made unnamed in its folder (O_TMPFILE, and never to be
// linked), or, where the file system cannot, under a random name that is unlinked at once
// (a file of that kind that a kill left in between is deleted by the next spill file made);
// it is owner-only (0600) either way. So it goes with its last descriptor, on every way out of
// the program, a signal and a kill included, and no other process can open it by a name. The
// folder is one on disk: $TMPDIR when set, else /var/tmp, else the temporary folder.
//
// Records are laid out in segments of SegmentSize bytes, and a record never crosses a segment's
// end. As the list lets go of its oldest rows (a limit), the segments before the oldest row
// kept are released and reused for new records, so the file grows no larger than what the rows
// kept hold plus about two segments. Appends gather in a write buffer that Flush writes out;
// the file is made at the first append. Failures (the file cannot be made, a write fails, the
// disk is full) leave the file as it was at the last Flush that succeeded, and end appending
// until Clear; Failure() says what happened, in Spanish.
class TSpillFile
{
public:
    static constexpr std::uint64_t SegmentSize = std::uint64_t(8) << 20;
    static constexpr std::uint32_t RecordHeaderSize = 16;

    TSpillFile() = default;
    ~TSpillFile();
    TSpillFile(const TSpillFile &) = delete;
    TSpillFile &operator=(const TSpillFile &) = delete;

    // Adds a record; its datagram's bytes lie at `offset` (readable through Buffered until
    // the next Flush, and in the file after it). False when the file failed, now or before.
    bool Append(const std::uint8_t *bytes,
                std::uint32_t length,
                std::uint32_t originalLength,
                std::int64_t timestampUs,
                std::uint64_t &offset);
    // Writes out the write buffer (an append does too, when the buffer is full). False when the
    // file failed: what the buffer held is lost, and the file holds what earlier writes wrote.
    bool Flush();
    // Records appended and not (or no longer, after a failure) to be written: the newest ones;
    // ForgetUnwritten once the caller has let go of them.
    std::uint64_t UnwrittenRecords() const { return records_ - writtenRecords_; }
    void ForgetUnwritten() { records_ = writtenRecords_; }
    // The bytes at `offset` when they are still in the write buffer, else null.
    const std::uint8_t *Buffered(std::uint64_t offset, std::uint32_t length) const;

    // Lets go of the segments before the one that holds `offset` (the oldest datagram still
    // kept), for reuse.
    void ReleaseBefore(std::uint64_t offset);
    // Empties the file and frees the write buffer; appending may start again.
    void Clear();
    // Appending may start again after a failure, at the end of what the file last took whole.
    void ResetFailure() { failure_.clear(); }

    int Descriptor() const { return fd_; }
    bool Failed() const { return !failure_.isEmpty(); }
    const QString &Failure() const { return failure_; }
    // Bytes the file spans, and segments in use.
    std::uint64_t FileSize() const;
    std::size_t Segments() const { return segments_.size(); }
    // Heap bytes held (the write buffer), for the benchmarks' figures.
    std::size_t AllocatedBytes() const { return buffer_.capacity(); }

    // Called after each write of the file with the range written, so that whoever keeps copies
    // of its bytes (a read cache) lets go of those.
    void SetWrittenHook(std::function<void(std::uint64_t from, std::uint64_t to)> hook)
    {
        written_ = std::move(hook);
    }

    // For tests: the write after `writes` more writes fails (-1: none), as a full disk fails
    // it; and the named-then-unlinked way of making the file, as where O_TMPFILE is missing.
    void FailWriteAfter(int writes) { failAfter_ = writes; }
    static void SetNamedFilesForTesting(bool named);

    // The folder spill files are made in, with no '/' at the end.
    static QString Folder();

private:
    struct TSegment
    {
        std::uint64_t Slot; // its place in the file, in segments
        std::uint64_t Used; // bytes taken by records
    };

    bool Create();
    bool StartSegment();
    bool Fail(const char *what, int error);
    // Segments the file spans: those in use and those free for reuse.
    std::uint64_t SpannedSlots() const { return segments_.size() + freeSlots_.size(); }

    int fd_ = -1;
    QString folder_;
    std::deque<TSegment> segments_; // oldest first; the last takes the new records
    std::vector<std::uint64_t> freeSlots_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;    // where buffer_[0] goes in the file
    std::uint64_t records_ = 0;        // appended since the last Clear
    std::uint64_t writtenRecords_ = 0; // of those, written whole to the file
    QString failure_;
    int failAfter_ = -1;
    std::function<void(std::uint64_t, std::uint64_t)> written_;
};
