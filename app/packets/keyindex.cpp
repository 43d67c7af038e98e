// SPDX-License-Identifier: MIT
#include "keyindex.h"

namespace {

constexpr std::size_t FirstSize = 16;

} // namespace

void TKeyIndex::Insert(std::uint32_t hash, std::uint32_t id)
{
    if ((count_ + 1) * 4 > slots_.size() * 3)
        Grow();
    Place(hash, id + 1);
    ++count_;
}

void TKeyIndex::Place(std::uint32_t hash, std::uint32_t idPlusOne)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].IdPlusOne != 0)
        at = (at + 1) & mask;
    slots_[at] = {hash, idPlusOne};
}

// Twice the slots; every id is filed again under the hash kept beside it, so no entry is read.
void TKeyIndex::Grow()
{
    std::vector<TSlot> old(slots_.empty() ? FirstSize : slots_.size() * 2);
    old.swap(slots_);
    for (const TSlot &slot : old) {
        if (slot.IdPlusOne != 0)
            Place(slot.Hash, slot.IdPlusOne);
    }
}
