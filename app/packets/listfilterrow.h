// SPDX-License-Identifier: MIT
#pragma once

#include "filterrow.h"

#include <cstdint>
#include <deque>

class TOwnerTracker;
class TPacketStore;
class TRowEdits;

// The packet list's rows for the display filter: a row's edit when it has one, else what the
// list's store holds; and their owners through each row's flow. Rows of one flow follow each
// other: the last flow's owner is kept, so that a long run of them asks the tracker once.
class TListFilterRow final : public TFilterRow
{
public:
    TListFilterRow(const TPacketStore &store,
                   const TRowEdits &edits,
                   const std::deque<std::uint32_t> *rowFlow = nullptr,
                   const TOwnerTracker *owners = nullptr)
        : store_(store)
        , edits_(edits)
        , rowFlow_(rowFlow)
        , owners_(owners)
    {}

protected:
    PacketCopy ReadPacket(int sourceRow) const override;
    const TFlowOwner &ReadOwner(int sourceRow) const override;

private:
    const TPacketStore &store_;
    const TRowEdits &edits_;
    const std::deque<std::uint32_t> *rowFlow_;
    const TOwnerTracker *owners_;
    mutable std::uint32_t ownerFlow_ = UINT32_MAX;
    mutable TFlowOwner owner_;
};
