// SPDX-License-Identifier: MIT
#include "flowtable.h"

#include <cstring>

namespace {

// Gives each distinct key an id, counts the references to it and finds it again through a hash
// index with linear probing. Intern finds or files a key; Release drops a reference and, at zero,
// takes the id out of the index and frees it. The index holds ids alone, so an entry's home slot
// is worked out by hashing its key in keys_ again. Its size starts at this power of two and
// doubles, because slots are chosen with a mask of size minus one.
constexpr std::size_t FirstSlots = 16;

} // namespace

std::uint64_t TFlowTable::Hash(const TFlowFields &key)
{
    // The fields fill the 48 bytes without padding, so equal keys give the same six words.
    std::uint64_t words[sizeof(TFlowFields) / 8];
    std::memcpy(words, &key, sizeof words);
    std::uint64_t hash = 0;
    for (const std::uint64_t word : words) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
        // Multiplication carries only towards the high bits, while the slot comes from the low
        // ones; this folds the high bits down.
        hash ^= hash >> 29;
    }
    return hash;
}

TFlowTable::TFlowId TFlowTable::Intern(const TFlowFields &key)
{
    // At most half the slots are used, so a probe always meets an Empty one and ends. Of 16 slots,
    // eight flows fit and the ninth grows the index to 32. It also makes the first slots before
    // the mask is taken.
    if ((Count() + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::size_t(Hash(key)) & mask;
    for (; slots_[slot] != Empty; slot = (slot + 1) & mask) {
        const TFlowId id = slots_[slot];
        if (keys_[id] == key) {
            ++references_[id];
            return id;
        }
    }
    TFlowId id;
    if (free_.empty()) {
        id = TFlowId(keys_.size());
        keys_.push_back(key);
        references_.push_back(1);
    } else {
        id = free_.back();
        free_.pop_back();
        keys_[id] = key;
        references_[id] = 1;
    }
    slots_[slot] = id;
    return id;
}

void TFlowTable::Release(TFlowId id)
{
    if (--references_[id] != 0)
        return;
    // The key stays in keys_ until the id is reused, so SlotOf can still hash it here.
    Unlink(SlotOf(id));
    free_.push_back(id);
    if (forgotten_)
        forgotten_(id);
}

void TFlowTable::Clear()
{
    std::deque<TFlowFields>().swap(keys_);
    std::deque<std::uint32_t>().swap(references_);
    std::vector<TFlowId>().swap(free_);
    std::vector<std::uint32_t>().swap(slots_);
}

std::size_t TFlowTable::SlotOf(TFlowId id) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::size_t(Hash(keys_[id])) & mask;
    // The id must be in the index, or this loop would not end.
    while (slots_[slot] != id)
        slot = (slot + 1) & mask;
    return slot;
}

// Backward-shift deletion: the entries after the hole that would no longer be found from
// their home slot move into it, so that no tombstone is left behind.
void TFlowTable::Unlink(std::size_t slot)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slot;
    for (std::size_t next = (hole + 1) & mask; slots_[next] != Empty; next = (next + 1) & mask) {
        const std::size_t home = std::size_t(Hash(keys_[slots_[next]])) & mask;
        // The entry stays where it is when its home lies cyclically in (hole, next].
        const bool stays
            = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!stays) {
            // With the hole at 3, an entry at 5 whose home is 2 moves to 3, since a probe from 2
            // would stop at the hole; 5 is then the hole.
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = Empty;
}

void TFlowTable::Grow()
{
    std::vector<std::uint32_t> old(std::max(FirstSlots, slots_.size() * 2), Empty);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t id : old) {
        if (id == Empty)
            continue;
        std::size_t slot = std::size_t(Hash(keys_[id])) & mask;
        while (slots_[slot] != Empty)
            slot = (slot + 1) & mask;
        slots_[slot] = id;
    }
}

std::size_t TFlowTable::AllocatedBytes() const
{
    return keys_.size() * sizeof(TFlowFields) + references_.size() * sizeof(std::uint32_t)
           + free_.capacity() * sizeof(TFlowId) + slots_.capacity() * sizeof(std::uint32_t);
}
