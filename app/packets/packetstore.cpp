// SPDX-License-Identifier: MIT
#include "packetstore.h"

#include <algorithm>
#include <cstring>

void TPacketStore::Append(const std::uint8_t *bytes,
                          std::uint32_t length,
                          std::int64_t timestampUs,
                          std::uint32_t frameLength)
{
    length = std::min(length, MaxLength);
    const std::size_t size = HeaderSize + length;
    if (used_ + size > lastCapacity_) {
        const std::size_t capacity = std::max(ChunkSize, size);
        chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(capacity));
        chunkFirstRow_.push_back(Count());
        used_ = 0;
        lastCapacity_ = capacity;
        chunkBytes_ += capacity;
    }
    std::uint8_t *record = chunks_.back().get() + used_;
    std::memcpy(record, &timestampUs, sizeof timestampUs);
    std::memcpy(record + sizeof timestampUs, &length, sizeof length);
    std::memcpy(record + sizeof timestampUs + sizeof length, &frameLength, sizeof frameLength);
    if (length > 0)
        std::memcpy(record + HeaderSize, bytes, length);
    offsets_.push_back(std::uint32_t(used_));
    used_ += size;
}

PacketCopy TPacketStore::At(int index) const
{
    const auto next = std::upper_bound(chunkFirstRow_.begin(), chunkFirstRow_.end(), index);
    const std::size_t chunk = std::size_t(next - chunkFirstRow_.begin()) - 1;
    const std::uint8_t *record = chunks_[chunk].get() + offsets_[std::size_t(index)];
    PacketCopy copy;
    std::memcpy(&copy.TimestampUs, record, sizeof copy.TimestampUs);
    std::memcpy(&copy.Length, record + sizeof copy.TimestampUs, sizeof copy.Length);
    std::memcpy(&copy.FrameLength, record + sizeof copy.TimestampUs + sizeof copy.Length,
                sizeof copy.FrameLength);
    copy.Bytes = record + HeaderSize;
    return copy;
}

void TPacketStore::Clear()
{
    std::vector<std::unique_ptr<std::uint8_t[]>>().swap(chunks_);
    std::vector<int>().swap(chunkFirstRow_);
    std::deque<std::uint32_t>().swap(offsets_);
    used_ = 0;
    lastCapacity_ = 0;
    chunkBytes_ = 0;
}

std::size_t TPacketStore::AllocatedBytes() const
{
    return chunkBytes_ + offsets_.size() * sizeof(std::uint32_t)
           + chunkFirstRow_.capacity() * sizeof(int) + chunks_.capacity() * sizeof(void *);
}
