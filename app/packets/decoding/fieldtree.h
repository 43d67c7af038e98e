// SPDX-License-Identifier: MIT
#pragma once

#include "packetfield.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The fields of one decoded datagram as a tree kept flat: in the order they were added, each
// field after its parent, a field's descendants right after it (up to its End). A tree keeps
// its room between decodings, so that decoding datagram after datagram allocates little.
// The bytes it was decoded from stay the caller's: Bytes() is valid while they are.
class TFieldTree
{
public:
    // Empties the tree for a decoding of `length` bytes at `bytes`.
    void Reset(const std::uint8_t *bytes, std::size_t length);

    int Count() const { return count_; }
    const TPacketField &At(int index) const { return fields_[std::size_t(index)]; }
    TPacketField &At(int index) { return fields_[std::size_t(index)]; }
    const std::uint8_t *Bytes() const { return bytes_; }
    std::size_t Length() const { return length_; }

    // Adds a field under the open group (at the top when none is open) and returns it.
    TPacketField &Add();
    // The fields added until the next Close go under the last field added.
    void Nest();
    void Close();
    // The index of the group now open, or -1.
    int OpenGroup() const { return open_; }

    // The innermost field whose bytes hold the byte at `offset`; -1 when none does.
    int InnermostAt(std::uint32_t offset) const;
    // The index of the first field with this key at or after `from`; -1 when none.
    int Find(TFieldKey key, int from = 0) const;
    // How many fields have a problem.
    int ProblemCount() const;

private:
    std::vector<TPacketField> fields_;
    int count_ = 0;
    int open_ = -1;
    const std::uint8_t *bytes_ = nullptr;
    std::size_t length_ = 0;
};
