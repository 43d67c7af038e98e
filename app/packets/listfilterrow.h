// SPDX-License-Identifier: MIT
#pragma once

#include "filterrow.h"

#include <cstdint>

class TOwnerTracker;
class TPacketStore;

// The packet list's rows for the display filter, read from the list's store (the fields from
// the rows themselves, the bytes, for a term that needs more, through TPacketStore::At, which
// gives a row's edit when it has one), and
// their owners through each row's flow (its tag is the owner tracker's). Rows of one flow follow
// each other: the last flow's owner is kept, so that a long run of them asks the tracker once.
class TListFilterRow final : public TFilterRow
{
public:
    explicit TListFilterRow(const TPacketStore &store, const TOwnerTracker *owners = nullptr)
        : store_(store)
        , owners_(owners)
    {}

protected:
    PacketCopy ReadPacket(int sourceRow) const override;
    PacketFields ReadFields(int sourceRow) const override;
    const TFlowOwner &ReadOwner(int sourceRow) const override;

private:
    const TPacketStore &store_;
    const TOwnerTracker *owners_;
    mutable std::uint32_t ownerFlow_ = UINT32_MAX;
    mutable TFlowOwner owner_;
};
