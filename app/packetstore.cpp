/*
 * Keeps captured packets back to back in fixed-size chunks, each record holding its time stamp,
 * its length and then its bytes. Append writes at the fill mark of the last chunk and notes the
 * record's offset; At finds a row's chunk from the chunks' first rows, then the record from that
 * offset. What At returns points into the chunk, so its bytes last only until Clear.
 */
#include "packetstore.h"

#include <algorithm>
#include <cstring>

void TPacketStore::Append(const std::uint8_t *bytes, std::uint32_t length,
                          std::int64_t timestampUs)
{
    length = std::min(length, MaxLength);
    const std::size_t size = HeaderSize + length;
    // A record is not split over two chunks. Count() is read before offsets_ grows, so it is this
    // row's index.
    if (used_ + size > ChunkSize) {
        chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(ChunkSize));
        chunkFirstRow_.push_back(Count());
        used_ = 0;
    }
    std::uint8_t *record = chunks_.back().get() + used_;
    std::memcpy(record, &timestampUs, sizeof timestampUs);
    std::memcpy(record + sizeof timestampUs, &length, sizeof length);
    // memcpy may not be given a null pointer, even for no bytes.
    if (length > 0)
        std::memcpy(record + HeaderSize, bytes, length);
    offsets_.push_back(std::uint32_t(used_));
    used_ += size;
}

PacketCopy TPacketStore::At(int index) const
{
    // With first rows 0, 500 and 900, row 500 finds the entry 900 at position 2; one less is chunk
    // 1.
    const auto next = std::upper_bound(chunkFirstRow_.begin(), chunkFirstRow_.end(), index);
    const std::size_t chunk = std::size_t(next - chunkFirstRow_.begin()) - 1;
    const std::uint8_t *record = chunks_[chunk].get() + offsets_[std::size_t(index)];
    PacketCopy copy;
    std::memcpy(&copy.TimestampUs, record, sizeof copy.TimestampUs);
    std::memcpy(&copy.Length, record + sizeof copy.TimestampUs, sizeof copy.Length);
    copy.Bytes = record + HeaderSize;
    return copy;
}

void TPacketStore::Clear()
{
    chunks_.clear();
    chunks_.shrink_to_fit();
    chunkFirstRow_.clear();
    chunkFirstRow_.shrink_to_fit();
    offsets_.clear();
    offsets_.shrink_to_fit();
    // A mark at the end makes the next Append open a chunk before it uses chunks_.back().
    used_ = ChunkSize;
}

std::size_t TPacketStore::AllocatedBytes() const
{
    return chunks_.size() * ChunkSize + offsets_.capacity() * sizeof(std::uint32_t)
           + chunkFirstRow_.capacity() * sizeof(int);
}
