// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A hash index over entries that live elsewhere (a vector, by their place in it): it files each
// entry's id under the entry's hash and finds it again by that hash and a test of the entry.
// Open addressing with linear probing in one array of 8-byte slots kept at most three quarters
// full, so that an entry costs about 11 bytes here whatever its key, and a lookup touches one
// cache line in the common case. Ids are never removed; an index starts again as a new one.
class TKeyIndex
{
public:
    // The id of the entry filed under `hash` for which matches(id) holds; -1 when none.
    template<typename Matches> std::int32_t Find(std::uint32_t hash, Matches &&matches) const
    {
        if (slots_.empty())
            return -1;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const TSlot &slot = slots_[at];
            if (slot.IdPlusOne == 0)
                return -1;
            if (slot.Hash == hash && matches(std::int32_t(slot.IdPlusOne - 1)))
                return std::int32_t(slot.IdPlusOne - 1);
        }
    }

    // Files a new id under its hash; the caller has made sure no entry of the same key is filed.
    void Insert(std::uint32_t hash, std::uint32_t id);
    std::size_t AllocatedBytes() const { return slots_.capacity() * sizeof(TSlot); }

private:
    struct TSlot
    {
        std::uint32_t Hash = 0;
        std::uint32_t IdPlusOne = 0; // 0: an empty slot
    };

    void Place(std::uint32_t hash, std::uint32_t idPlusOne);
    void Grow();

    std::vector<TSlot> slots_; // a power of two in size, or empty
    std::size_t count_ = 0;
};
