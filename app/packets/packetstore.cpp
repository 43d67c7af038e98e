// SPDX-License-Identifier: MIT
#include "packetstore.h"

#include "capture/capturefilewriter.h"
#include "capture/ipv6header.h"
#include "ipheader.h"
#include "openedfile.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>

namespace {

// Turns staged datagrams into fixed-size rows and rebuilds their bytes, fields and traffic figures
// on request. Append settles where the bytes lie, interns the decoded fields as a flow and packs
// the rest into the row; reading goes back through the edits, then the spill file's buffer or the
// read cache. Edits and long shortfalls sit in side tables keyed by serial, so they stay right
// when dropping old rows shifts the indexes, and every removal has to clear them too. The first
// failure stops Append until Clear or ResetFailure.
constexpr std::uint32_t SpillCacheId = 0;

// An error of 0 means that no system call failed: the file simply ended before the bytes wanted,
// so strerror would have nothing useful to say.
QString ReadError(const QString &where, int error)
{
    return QStringLiteral("no se pueden leer los bytes de la fila en %1 (%2)")
        .arg(where, error == 0 ? QStringLiteral("el archivo termina antes que ellos")
                               : QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

// Present tells a field that was missing from one that is zero: source port 0 sets HasSourcePort,
// while -1 leaves it unset. An IPv4 address takes the first 4 bytes of the 16 in memory order, and
// Fields copies it back the same way.
TFlowFields FlowFieldsOf(const PacketFields &fields)
{
    TFlowFields key;
    key.Family = fields.IsIPv6() ? AF_INET6 : AF_INET;
    if (fields.HasSource) {
        if (fields.IsIPv6())
            key.Source = fields.Source6;
        else
            std::memcpy(key.Source.data(), &fields.Source, 4);
        key.Present |= TFlowFields::HasSource;
    }
    if (fields.HasDestination) {
        if (fields.IsIPv6())
            key.Destination = fields.Destination6;
        else
            std::memcpy(key.Destination.data(), &fields.Destination, 4);
        key.Present |= TFlowFields::HasDestination;
    }
    if (fields.Protocol >= 0) {
        key.Protocol = std::uint8_t(fields.Protocol);
        key.Present |= TFlowFields::HasProtocol;
    }
    if (fields.SourcePort >= 0) {
        key.SourcePort = std::uint16_t(fields.SourcePort);
        key.Present |= TFlowFields::HasSourcePort;
    }
    if (fields.DestinationPort >= 0) {
        key.DestinationPort = std::uint16_t(fields.DestinationPort);
        key.Present |= TFlowFields::HasDestinationPort;
    }
    return key;
}

// The hook captures this, which stays valid because the store can be neither copied nor assigned.
TPacketStore::TPacketStore()
{
    // What the spill file writes anew is read from the file again, never from an old block.
    spill_.SetWrittenHook(
        [this](std::uint64_t from, std::uint64_t to) { cache_.Forget(SpillCacheId, from, to); });
}

// Defined here, where TOpenedFile is a complete type: the header only declares it, and the
// unique_ptr in TFileRows needs the full type to delete it.
TPacketStore::~TPacketStore() = default;

void TPacketStore::UseFile(int descriptor, const QString &path)
{
    // FirstSerial is the serial the next row will get: with firstSerial_ 10 and 5 rows kept, it is
    // 15. The new cache id keeps this file's blocks apart from those of files opened before.
    files_.push_back({std::make_unique<TOpenedFile>(descriptor, path), nextCacheId_++,
                      firstSerial_ + rows_.size()});
    CloseUnusedFiles();
}

void TPacketStore::Append(const std::uint8_t *bytes,
                          std::uint32_t length,
                          std::int64_t timestampUs,
                          std::uint32_t frameLength)
{
    Append(TStagedDatagram::Carrying(bytes, length, timestampUs, frameLength));
}

void TPacketStore::Append(const TStagedDatagram &datagram, std::uint32_t tag)
{
    // Every failure below returns before a flow is interned or a row pushed, so a refused datagram
    // leaves no reference or half-made row behind.
    if (Failed())
        return;
    const std::uint32_t length = std::min(datagram.Length, MaxLength);
    const std::uint32_t available = std::min(datagram.Carried, length);
    // Never below length, so that the shortfall and the frame extra worked out further down cannot
    // wrap around: a length of 100 with an original length of 0 gives an original of 100 and a
    // shortfall of 0.
    const std::uint32_t original = std::max(datagram.OriginalLength, length);
    // Where the bytes lie: in place in the file last used, or in the spill file.
    const bool inFile = !datagram.Whole();
    std::uint64_t offset = 0;
    if (inFile) {
        offset = std::uint64_t(datagram.FileOffset);
        // The end of the bytes must fit the offset's 43 bits as well as their start; a larger
        // offset would spill into InFileBit and the length.
        if (files_.empty() || offset + length > OffsetMask) {
            failure_ = QStringLiteral("no se puede leer en su sitio un datagrama a más de 8 TiB "
                                      "del principio del archivo");
            return;
        }
    } else if (!spill_.Append(datagram.Bytes, length, original, datagram.TimestampUs, offset)
               || offset + length > OffsetMask) {
        failure_ = spill_.Failed() ? spill_.Failure()
                                   : QStringLiteral("el archivo temporal de la lista está lleno");
        return;
    }
    // The fields of the bytes carried: the whole datagram, or enough of its start for every
    // field (the transport header's ports lie within its first 64 bytes).
    const PacketFields fields = DecodeFields(datagram.Bytes, available, datagram.TimestampUs);
    // Zeroed, so TotalLength stays 0 when too few bytes came to hold the field.
    TRow row{};
    row.TimestampUs = datagram.TimestampUs;
    // For 60 bytes at offset 1000 of a capture file: 1000 in the low 43 bits, bit 43 set, and 60
    // from bit 44 up.
    row.Place = offset | (inFile ? InFileBit : 0) | (std::uint64_t(length) << LengthShift);
    TFlowFields flow = FlowFieldsOf(fields);
    // Decided now, while the bytes are at hand, and before Intern, since TrafficSample reads the
    // flag back from the flow's key.
    if (HasCountableHeader(datagram.Bytes, available, length))
        flow.Present |= TFlowFields::Countable;
    flow.Tag = tag;
    // Only the excess over the datagram is kept: a frame of 1514 around an original length of 1500
    // gives 14, which FrameLength adds back. An unknown frame length of 0 gives no excess.
    flow.FrameExtra = datagram.FrameLength > original ? datagram.FrameLength - original : 0;
    row.Flow = flows_.Intern(flow);
    // A new IPv6 flow may bring a longer address text than the list has shown so far.
    if (flow.Family == AF_INET6 && flows_.References(row.Flow) == 1)
        NoteIPv6Addresses(flow);
    // IPv4's total length, or IPv6's payload length (the row's fields tell them apart).
    const int lengthAt
        = fields.IsIPv6() ? ipv6header::PayloadLengthOffset : ipheader::TotalLengthOffset;
    if (available >= std::uint32_t(lengthAt + 2))
        row.TotalLength = qFromBigEndian<quint16>(datagram.Bytes + lengthAt);
    const std::uint32_t shortfall = original - length;
    // Shortfalls up to 65534 fit in the row. From 65535 on, the row holds the LongShortfall mark
    // and the true value goes into the map, under the serial this row gets when it is pushed just
    // below.
    row.Shortfall = std::uint16_t(std::min<std::uint32_t>(shortfall, LongShortfall));
    if (shortfall >= LongShortfall)
        longShortfalls_[firstSerial_ + rows_.size()] = shortfall;
    rows_.push_back(row);
    storedBytes_ += length;
}

bool TPacketStore::Flush()
{
    if (!Failed() && spill_.Flush())
        return true;
    if (failure_.isEmpty())
        failure_ = spill_.Failure();
    // The rows whose bytes the file did not take were never shown: they go, with any row after
    // the first of them, so that the rows kept are those that came before the failure.
    for (std::uint64_t lost = spill_.UnwrittenRecords(); lost > 0 && !rows_.empty();) {
        // Only spilled rows count towards the loss, but rows read in place go too when they are
        // newer. With rows spilled, in place, spilled, in place and one record unwritten, the last
        // two go and the first two stay.
        if ((rows_.back().Place & InFileBit) == 0)
            --lost;
        RemoveNewest();
    }
    spill_.ForgetUnwritten();
    return false;
}

void TPacketStore::ResetFailure()
{
    // Both failures have to be cleared: Append looks at this one first, and the spill file keeps
    // its own.
    failure_.clear();
    spill_.ResetFailure();
}

int TPacketStore::IndexOf(std::uint64_t serial) const
{
    // With firstSerial_ 500 and 20 rows, serial 507 is index 7, while 499 and 520 give -1. The
    // range check comes first because the unsigned subtraction would wrap for a dropped row.
    if (serial < firstSerial_ || serial >= firstSerial_ + rows_.size())
        return -1;
    return int(serial - firstSerial_);
}

std::uint32_t TPacketStore::CapturedLength(int index) const
{
    return std::uint32_t(rows_[std::size_t(index)].Place >> LengthShift);
}

std::uint32_t TPacketStore::Length(int index) const
{
    // Most calls find no edits at all, so the empty test spares them the hash lookup.
    if (!edited_.empty()) {
        if (const auto edited = edited_.find(Serial(index)); edited != edited_.end())
            return std::uint32_t(edited->second.size());
    }
    return CapturedLength(index);
}

std::uint32_t TPacketStore::CapturedOriginalLength(int index) const
{
    // The mark always has its map entry: Append writes both together, and Forget erases the entry
    // only as the row goes. A row with 96 bytes captured and a shortfall of 1404 gives 1500.
    const TRow &row = rows_[std::size_t(index)];
    return CapturedLength(index)
           + (row.Shortfall != LongShortfall ? row.Shortfall : longShortfalls_.at(Serial(index)));
}

std::uint32_t TPacketStore::OriginalLength(int index) const
{
    // An edited row is as long on the wire as its edit, so a saved record shows no bytes cut off.
    return IsEdited(index) ? Length(index) : CapturedOriginalLength(index);
}

std::uint32_t TPacketStore::FrameLength(int index) const
{
    return CapturedOriginalLength(index) + flows_.Key(rows_[std::size_t(index)].Flow).FrameExtra;
}

PacketCopy TPacketStore::Unreadable(std::int64_t timestampUs, const QString &reason) const
{
    PacketCopy copy;
    copy.TimestampUs = timestampUs;
    copy.Unreadable = true;
    // Painting may hit the same broken file for many rows, and the hook is told once for a run of
    // equal reasons. The reason is stored before the hook runs, so a hook that reads rows again
    // does not set itself off with the same one.
    if (reason != readFailure_) {
        readFailure_ = reason;
        if (readFailureHook_)
            readFailureHook_(reason);
    }
    return copy;
}

PacketCopy TPacketStore::At(int index) const
{
    if (!edited_.empty()) {
        if (const auto edited = edited_.find(Serial(index)); edited != edited_.end()) {
            // An edit changes the bytes, not what went on the wire.
            PacketCopy copy;
            copy.TimestampUs = rows_[std::size_t(index)].TimestampUs;
            copy.FrameLength = FrameLength(index);
            // Points into the edit's own vector, so replacing or removing the edit ends its
            // validity.
            copy.Bytes = edited->second.data();
            copy.Length = std::uint32_t(edited->second.size());
            return copy;
        }
    }
    return Captured(index);
}

PacketCopy TPacketStore::Captured(int index) const
{
    const TRow &row = rows_[std::size_t(index)];
    PacketCopy copy;
    copy.TimestampUs = row.TimestampUs;
    copy.FrameLength = FrameLength(index);
    copy.Length = CapturedLength(index);
    // An empty datagram needs no read and is not an unreadable one.
    if (copy.Length == 0)
        return copy;
    const std::uint64_t offset = row.Place & OffsetMask;
    int error = 0;
    bool filled = false;
    if ((row.Place & InFileBit) == 0) {
        // Bytes still in the write buffer are not in the file yet, so the buffer is asked before
        // the cache.
        copy.Bytes = spill_.Buffered(offset, copy.Length);
        if (copy.Bytes == nullptr)
            copy.Bytes = cache_.Read(SpillCacheId, spill_.Descriptor(), offset, copy.Length, error,
                                     filled);
        if (copy.Bytes == nullptr)
            return Unreadable(row.TimestampUs, ReadError(TSpillFile::Folder(), error));
        return copy;
    }
    // Bytes once read and kept are the row's own whatever became of the file since; a read
    // of the file itself is checked against it (it may have been cut short or written over).
    const TFileRows *file = FileOf(Serial(index));
    QString reason;
    // Asked before the cache, so a file known to be unusable gives its reason without another
    // read.
    if (!file->File->Usable(reason))
        return Unreadable(row.TimestampUs, reason);
    copy.Bytes
        = cache_.Read(file->CacheId, file->File->Descriptor(), offset, copy.Length, error, filled);
    // Checked up to the end of this row's bytes, and only when the file was really read. On
    // failure all the file's blocks are dropped, or the doubtful ones just read would later pass
    // for bytes kept from before.
    if (filled && !file->File->Check(offset + copy.Length, reason)) {
        cache_.Forget(file->CacheId);
        return Unreadable(row.TimestampUs, reason);
    }
    if (copy.Bytes == nullptr)
        return Unreadable(row.TimestampUs, ReadError(file->File->Path(), error));
    return copy;
}

PacketFields TPacketStore::Fields(int index) const
{
    // An edit may change any field, so the flow and the lengths stored at capture no longer
    // describe the row and its bytes are decoded afresh.
    if (!edited_.empty()) {
        if (const auto edited = edited_.find(Serial(index)); edited != edited_.end())
            return DecodeFields(edited->second.data(), edited->second.size(),
                                rows_[std::size_t(index)].TimestampUs);
    }
    const TRow &row = rows_[std::size_t(index)];
    const TFlowFields &key = flows_.Key(row.Flow);
    const std::uint32_t length = CapturedLength(index);
    PacketFields fields;
    fields.TimestampUs = row.TimestampUs;
    fields.HasSource = key.Has(TFlowFields::HasSource);
    fields.HasDestination = key.Has(TFlowFields::HasDestination);
    if (key.Family == AF_INET6) {
        fields.Version = 6;
        fields.Source6 = key.Source;
        fields.Destination6 = key.Destination;
        // As DecodeFields reads it: the header's 40 bytes and the payload, or the received
        // length where the payload length is 0 on a whole header.
        if (length >= std::uint32_t(ipv6header::PayloadLengthOffset + 2)) {
            // A payload length of 20 gives a Size of 40 + 20 = 60; a payload length of 0 with 1500
            // bytes received gives 1500.
            const bool unsaid
                = row.TotalLength == 0 && length >= std::uint32_t(ipv6header::HeaderLength);
            fields.Size = unsaid ? std::int32_t(length)
                                 : ipv6header::HeaderLength + std::int32_t(row.TotalLength);
        }
    } else {
        std::memcpy(&fields.Source, key.Source.data(), 4);
        std::memcpy(&fields.Destination, key.Destination.data(), 4);
    }
    // As DecodeFields reads it: the received length where offload left the field 0 on a
    // datagram whose whole header was received.
    if (key.Family != AF_INET6 && length >= ipheader::TotalLengthOffset + 2) {
        // A field of 0 with 1500 bytes received gives 1500; with only 12 received the header is
        // not whole, and Size is 0.
        const bool offloaded
            = row.TotalLength == 0 && length >= std::uint32_t(ipheader::MinimumHeaderLength);
        fields.Size = offloaded ? std::int32_t(length) : std::int32_t(row.TotalLength);
    }
    if (key.Has(TFlowFields::HasProtocol))
        fields.Protocol = key.Protocol;
    if (key.Has(TFlowFields::HasSourcePort))
        fields.SourcePort = key.SourcePort;
    if (key.Has(TFlowFields::HasDestinationPort))
        fields.DestinationPort = key.DestinationPort;
    return fields;
}

std::optional<TTrafficSample> TPacketStore::TrafficSample(int index) const
{
    if (!edited_.empty()) {
        if (const auto edited = edited_.find(Serial(index)); edited != edited_.end())
            return TrafficSampleOf(edited->second.data(), edited->second.size(),
                                   rows_[std::size_t(index)].TimestampUs, FrameLength(index));
    }
    // The header check needs bytes that are not read here, so the answer Append stored stands in
    // for it.
    if (!flows_.Key(rows_[std::size_t(index)].Flow).Has(TFlowFields::Countable))
        return std::nullopt;
    return TrafficSampleOf(Fields(index), FrameLength(index));
}

const TPacketStore::TFileRows *TPacketStore::FileOf(std::uint64_t serial) const
{
    // Finds the first file that starts after the serial and steps back one. With files starting at
    // 0, 40 and 40, serial 39 belongs to the first and 40 to the third, the second having had no
    // rows. Call it only for rows read in place: these have a file starting at or before them, so
    // the step back stays inside the vector.
    const auto after = std::upper_bound(
        files_.begin(), files_.end(), serial,
        [](std::uint64_t wanted, const TFileRows &file) { return wanted < file.FirstSerial; });
    return &*(after - 1);
}

void TPacketStore::Forget(std::uint64_t serial)
{
    // The revision moves only when an edit really went, so dropping unedited rows does not look
    // like a change of the edits.
    if (!edited_.empty() && edited_.erase(serial) != 0)
        ++editsRevision_;
    if (!longShortfalls_.empty())
        longShortfalls_.erase(serial);
}

void TPacketStore::RemoveNewest()
{
    const TRow &row = rows_.back();
    storedBytes_ -= row.Place >> LengthShift;
    flows_.Release(row.Flow);
    // Must come before pop_back, while Count() - 1 still names the row being removed.
    Forget(Serial(Count() - 1));
    rows_.pop_back();
}

void TPacketStore::DropOldest(int count)
{
    count = std::min(count, Count());
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        const TRow &row = rows_.front();
        storedBytes_ -= row.Place >> LengthShift;
        flows_.Release(row.Flow);
        // firstSerial_ is still the front row's serial here; it moves on only once the row is
        // popped.
        Forget(firstSerial_);
        rows_.pop_front();
        ++firstSerial_;
    }
    // The spill file's segments before the oldest row still in it are free again. The search
    // goes on from where the last one stopped: the rows before that were read in place.
    std::uint64_t oldestSpilled = UINT64_MAX;
    // If rows 105 to 109 were read in place and 110 spilled, the search stops at 110 and the next
    // drop starts there, so each row is passed over once however many drops there are.
    firstSpilled_ = std::max(firstSpilled_, firstSerial_);
    for (; firstSpilled_ < firstSerial_ + rows_.size(); ++firstSpilled_) {
        const TRow &row = rows_[std::size_t(firstSpilled_ - firstSerial_)];
        if ((row.Place & InFileBit) == 0) {
            oldestSpilled = row.Place & OffsetMask;
            break;
        }
    }
    spill_.ReleaseBefore(oldestSpilled);
    CloseUnusedFiles();
}

// The longest text only grows: dropping the rows that brought it does not shorten it, and only
// Clear starts again.
void TPacketStore::NoteIPv6Addresses(const TFlowFields &flow)
{
    const auto note = [this](const std::array<std::uint8_t, 16> &address) {
        char text[INET6_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET6, address.data(), text, sizeof text) != nullptr
            && std::strlen(text) > longestIPv6Text_.size())
            longestIPv6Text_ = text;
    };
    if (flow.Has(TFlowFields::HasSource))
        note(flow.Source);
    if (flow.Has(TFlowFields::HasDestination))
        note(flow.Destination);
}

void TPacketStore::Clear()
{
    longestIPv6Text_.clear();
    // Taken from the size before the rows go. Serials given out earlier then fall below
    // firstSerial_, and IndexOf answers -1 for them.
    firstSerial_ += rows_.size();
    // Swapping with an empty deque gives its memory back, which clear() need not do.
    std::deque<TRow>().swap(rows_);
    storedBytes_ = 0;
    flows_.Clear();
    spill_.Clear();
    cache_.Release();
    if (!edited_.empty())
        ++editsRevision_;
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>>().swap(edited_);
    std::unordered_map<std::uint64_t, std::uint32_t>().swap(longShortfalls_);
    failure_.clear();
    CloseUnusedFiles();
}

// Files whose rows have all gone are closed, except the last used: rows may still come for it.
void TPacketStore::CloseUnusedFiles()
{
    // The next file's first serial marks the end of the front file's rows: with files starting at
    // 0 and 100, the first closes once firstSerial_ reaches 100. Its cached blocks go with it.
    while (files_.size() > 1 && files_[1].FirstSerial <= firstSerial_) {
        cache_.Forget(files_.front().CacheId);
        files_.erase(files_.begin());
    }
}

void TPacketStore::SetEdited(int index, std::vector<std::uint8_t> bytes)
{
    if (bytes.size() > MaxLength)
        bytes.resize(MaxLength);
    edited_[Serial(index)] = std::move(bytes);
    ++editsRevision_;
}

bool TPacketStore::RestoreCaptured(int index)
{
    // Nothing erased means nothing changed, so the revision stays as it is.
    if (edited_.erase(Serial(index)) == 0)
        return false;
    ++editsRevision_;
    return true;
}

bool TPacketStore::IsEdited(int index) const
{
    return !edited_.empty() && edited_.count(Serial(index)) != 0;
}

bool TPacketStore::WriteRecords(TCaptureRecordWriter &writer,
                                int count,
                                const std::function<int(int)> &indexOf,
                                QString &error)
{
    // Copy reads through the descriptor, so records still in the write buffer have to reach the
    // file first. A failure here removes no rows, unlike Flush.
    if (!spill_.Flush()) {
        error = spill_.Failure();
        return false;
    }
    // A run of records lying back to back in the spill file, not yet copied.
    std::uint64_t runStart = 0;
    std::uint64_t runEnd = 0;
    const auto copyRun = [&] {
        // An empty run counts as copied, so callers can end a run without asking whether there is
        // one.
        const bool copied
            = runEnd == runStart || writer.Copy(spill_.Descriptor(), runStart, runEnd - runStart);
        runStart = runEnd = 0;
        return copied;
    };
    for (int i = 0; i < count; ++i) {
        const int index = indexOf(i);
        const TRow &row = rows_[std::size_t(index)];
        if ((row.Place & InFileBit) == 0 && !IsEdited(index)) {
            // Place points at the datagram, and its record header lies just before it. Supposing a
            // 16-byte header, datagrams at 1016 to 1076 and 1092 to 1152 are records 1000 to 1076
            // and 1076 to 1152, copied as one run.
            const std::uint64_t start = (row.Place & OffsetMask) - TSpillFile::RecordHeaderSize;
            const std::uint64_t end = (row.Place & OffsetMask) + CapturedLength(index);
            // A gap, or a row out of file order, ends the run; the row then starts a new one.
            if (start != runEnd && !copyRun())
                return false;
            if (runStart == runEnd)
                runStart = start;
            runEnd = end;
            continue;
        }
        // The pending run holds earlier rows, so it goes out first to keep the order indexOf asks
        // for.
        if (!copyRun())
            return false;
        const PacketCopy copy = At(index);
        if (copy.Unreadable) {
            // Unreadable has just recorded this row's reason there, even if the hook was not
            // called.
            error = readFailure_;
            return false;
        }
        if (!writer.Write(copy, OriginalLength(index)))
            return false;
    }
    // The last run has no later row to end it. A writer failure leaves the error text untouched.
    return copyRun();
}

std::size_t TPacketStore::AllocatedBytes() const
{
    std::size_t edits = 0;
    // Counts capacity rather than size, as that is what the vector holds: an edit with a capacity
    // of 100 adds 132.
    for (const auto &[serial, bytes] : edited_)
        edits += bytes.capacity() + 32;
    return rows_.size() * sizeof(TRow) + flows_.AllocatedBytes() + spill_.AllocatedBytes()
           + cache_.AllocatedBytes() + edits + longShortfalls_.size() * 32;
}
