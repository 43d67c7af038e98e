// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetcopy.h"
#include "capture/packetstaging.h"
#include "flowtable.h"
#include "packetfields.h"
#include "readcache.h"
#include "spillfile.h"
#include "trafficsample.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TCaptureRecordWriter;
class TOpenedFile;

// The packet list's rows, and the one way to their bytes. A row keeps only what its texts
// need: its capture time, the header's total length, the lengths captured and on the wire, the
// flow it belongs to (addresses, protocol and ports, kept once per flow in a TFlowTable) and
// where its bytes lie: in the spill file, for a capture or a stream (TSpillFile), or in place
// in the capture file it was read from (TOpenedFile). That is 24 bytes a row whatever the
// datagram's size; the bytes are read back through a small fixed cache (TReadCache) whenever
// At asks for them.
//
// At is where everything reads a row's bytes: painting, filters on a field, copies, saving,
// the hex view's click, decoding. It consults the edits first: a row given edited bytes
// (SetEdited) reads as those until RestoreCaptured, and its fields follow them. Bytes that
// cannot be read back (the file changed or was cut short under the list, a read failed) read
// as an Unreadable copy, and ReadFailure says why; the row itself stays.
//
// Rows are appended, dropped from the oldest (a limit) or cleared. A row's index is its place
// now (0 is the oldest kept); its serial is its number since the store was made, which never
// changes and is never given twice. Not thread-safe: the window's thread alone uses it.
class TPacketStore
{
public:
    // The largest datagram a row may hold.
    static constexpr std::uint32_t MaxLength = MaxDatagramLength;

    TPacketStore();
    ~TPacketStore();
    TPacketStore(const TPacketStore &) = delete;
    TPacketStore &operator=(const TPacketStore &) = delete;

    // Rows staged in place from now on read their bytes from this capture file, through the
    // descriptor (which the store takes); the rows of files opened before keep theirs.
    void UseFile(int descriptor, const QString &path);

    // Copies the datagram into the spill file; lengths above MaxLength are cut to it. The frame
    // length is that of the frame that carried it on the wire (see PacketCopy::FrameLength); 0
    // when not known, the datagram's own length then standing for it.
    void Append(const std::uint8_t *bytes,
                std::uint32_t length,
                std::int64_t timestampUs,
                std::uint32_t frameLength = 0);
    // A staged datagram: whole (into the spill file), or in place in the file last used;
    // `tag` tells its flow from others of the same fields (see TFlowFields::Tag).
    void Append(const TStagedDatagram &datagram, std::uint32_t tag = TFlowFields::NoTag);
    // Makes every row appended so far readable. False when the spill file took no more:
    // then the rows whose bytes it did not take are gone (and any row after them), and nothing
    // more is kept until Clear; Failure() says why.
    bool Flush();
    bool Failed() const { return !failure_.isEmpty(); }
    const QString &Failure() const { return failure_; }
    // Appends again after a failure: the spill file goes on from the end of what it last took
    // whole (a disk that filled may have room again).
    void ResetFailure();

    int Count() const { return int(rows_.size()); }
    std::uint64_t Serial(int index) const { return firstSerial_ + std::uint64_t(index); }
    // The index of the row with that serial, -1 when it is no longer (or not yet) kept.
    int IndexOf(std::uint64_t serial) const;

    // The row's datagram (its edit, when it has one), valid until the next At or any change of
    // the store.
    PacketCopy At(int index) const;
    // The row's datagram as captured, whatever its edit.
    PacketCopy Captured(int index) const;
    // Why the last unreadable At failed, in Spanish; empty before any.
    const QString &ReadFailure() const { return readFailure_; }
    // Called when a read fails for a reason other than the last one told, with that reason.
    void SetReadFailureHook(std::function<void(const QString &)> hook)
    {
        readFailureHook_ = std::move(hook);
    }

    // The row's fields, as DecodeFields gives them from its bytes, without reading them.
    PacketFields Fields(int index) const;
    // The row's flow, and the table of flows for what is kept per flow.
    TFlowTable::TFlowId FlowOf(int index) const { return rows_[std::size_t(index)].Flow; }
    // The tag the row was appended with.
    std::uint32_t FlowTag(int index) const { return flows_.Key(FlowOf(index)).Tag; }
    const TFlowTable &Flows() const { return flows_; }
    TFlowTable &Flows() { return flows_; }
    // Bytes captured, and on the wire, of the row's datagram (of its edited bytes, if edited).
    std::uint32_t Length(int index) const;
    std::uint32_t OriginalLength(int index) const;
    // The frame's length on the wire (see PacketCopy::FrameLength), edited or not.
    std::uint32_t FrameLength(int index) const;
    // What the row adds to the traffic totals (TrafficSampleOf its bytes), without reading
    // them unless they were edited.
    std::optional<TTrafficSample> TrafficSample(int index) const;
    // Bytes captured of every row kept.
    std::uint64_t StoredBytes() const { return storedBytes_; }
    // The longest IPv6 address text (RFC 5952) of the rows kept since the last Clear, for the
    // address columns' width; empty while no row is IPv6's. Worked out once per flow.
    const std::string &LongestIPv6Text() const { return longestIPv6Text_; }

    // Lets go of the `count` oldest rows (their space in the spill file is reused).
    void DropOldest(int count);
    // Removes every row and frees what they held; the file last used stays for rows to come.
    void Clear();

    // Edits: the row reads as `bytes` (cut to MaxLength), with the captured and the original
    // length those bytes' count, until RestoreCaptured. Kept in memory, with the row.
    void SetEdited(int index, std::vector<std::uint8_t> bytes);
    // False when the row had no edit.
    bool RestoreCaptured(int index);
    bool IsEdited(int index) const;
    int EditedCount() const { return int(edited_.size()); }
    // Counts every change of the edits (one made, taken back, or gone with its row).
    std::uint64_t EditsRevision() const { return editsRevision_; }

    // Writes the records of `count` rows, the i-th being the row at indexOf(i), to a capture
    // file being saved: rows whose records lie back to back in the spill file are copied as
    // they stand, the others written anew. False, with the reason when a row's bytes cannot be
    // read, or with an empty reason when the writer failed.
    bool WriteRecords(TCaptureRecordWriter &writer,
                      int count,
                      const std::function<int(int)> &indexOf,
                      QString &error);

    // Heap bytes held by the rows, their flows, edits, the write buffer and the read cache,
    // for the benchmarks' figures.
    std::size_t AllocatedBytes() const;
    // The spill file, for tests and benchmarks.
    const TSpillFile &Spill() const { return spill_; }
    TSpillFile &Spill() { return spill_; }
    std::uint64_t FileReads() const { return cache_.FileReads(); }

private:
    // 24 bytes: Place packs the offset of the datagram's bytes (43 bits), whether they are in
    // a capture file rather than the spill file (1 bit) and the bytes captured (20 bits).
    struct TRow
    {
        std::int64_t TimestampUs;
        std::uint64_t Place;
        TFlowTable::TFlowId Flow;
        std::uint16_t TotalLength; // the header's total-length field; 0 when not received
        std::uint16_t Shortfall;   // original length - captured; LongShortfall: see below
    };
    static_assert(sizeof(TRow) == 24);
    static constexpr int OffsetBits = 43;
    static constexpr std::uint64_t OffsetMask = (std::uint64_t(1) << OffsetBits) - 1;
    static constexpr std::uint64_t InFileBit = std::uint64_t(1) << OffsetBits;
    static constexpr int LengthShift = OffsetBits + 1;
    static constexpr std::uint16_t LongShortfall = 0xFFFF;

    // A capture file read in place, and the serials of the rows staged while it was the last.
    struct TFileRows
    {
        std::unique_ptr<TOpenedFile> File;
        std::uint32_t CacheId;
        std::uint64_t FirstSerial;
    };

    void NoteIPv6Addresses(const TFlowFields &flow);
    std::uint32_t CapturedLength(int index) const;
    // The length on the wire of the datagram as captured, whatever its edit.
    std::uint32_t CapturedOriginalLength(int index) const;
    void RemoveNewest();
    void Forget(std::uint64_t serial);
    const TFileRows *FileOf(std::uint64_t serial) const;
    void CloseUnusedFiles();
    PacketCopy Unreadable(std::int64_t timestampUs, const QString &reason) const;

    std::deque<TRow> rows_; // a deque grows without the spare half a vector may hold
    std::uint64_t firstSerial_ = 0;
    std::uint64_t storedBytes_ = 0;
    std::uint64_t firstSpilled_ = 0; // no row before this serial is in the spill file
    TFlowTable flows_;
    TSpillFile spill_;
    std::vector<TFileRows> files_;  // oldest first; the last takes the rows staged in place
    std::uint32_t nextCacheId_ = 1; // 0 is the spill file's
    mutable TReadCache cache_;
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> edited_; // by serial
    std::uint64_t editsRevision_ = 0;
    std::unordered_map<std::uint64_t, std::uint32_t> longShortfalls_; // by serial
    QString failure_;
    std::string longestIPv6Text_;
    mutable QString readFailure_;
    std::function<void(const QString &)> readFailureHook_;
};

// What TFlowTable keeps of a datagram's fields for the rows of its flow.
TFlowFields FlowFieldsOf(const PacketFields &fields);
