// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetcopy.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Append-only storage of the packet list's datagrams. Records are packed back to back in
// chunks (capture time, length, frame length, bytes), so a row costs its bytes plus about 21
// bytes of bookkeeping instead of a heap block of its own. A datagram too large for a chunk gets
// a chunk of its own size. Clear frees everything.
class TPacketStore
{
public:
    // The largest datagram a record may hold.
    static constexpr std::uint32_t MaxLength = MaxDatagramLength;

    // Copies the datagram in; lengths above MaxLength are cut to it. The frame length is kept as
    // given (see PacketCopy::FrameLength).
    void Append(const std::uint8_t *bytes,
                std::uint32_t length,
                std::int64_t timestampUs,
                std::uint32_t frameLength);

    int Count() const { return int(offsets_.size()); }
    PacketCopy At(int index) const;
    void Clear();

    // Heap bytes held for records and their index, for the benchmark's figures.
    std::size_t AllocatedBytes() const;

private:
    static constexpr std::size_t HeaderSize = sizeof(std::int64_t) + 2 * sizeof(std::uint32_t);
    static constexpr std::size_t ChunkSize = std::size_t(256) << 10;

    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::vector<int> chunkFirstRow_;    // index of the first record of each chunk
    std::deque<std::uint32_t> offsets_; // each record's offset inside its chunk; a deque
                                        // grows without the spare half a vector may hold
    std::size_t used_ = 0;              // bytes used in the last chunk
    std::size_t lastCapacity_ = 0;      // size of the last chunk
    std::size_t chunkBytes_ = 0;        // size of all chunks
};
