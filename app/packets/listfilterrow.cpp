// SPDX-License-Identifier: MIT
#include "listfilterrow.h"

#include "packetstore.h"

#include "owners/ownertracker.h"

PacketCopy TListFilterRow::ReadPacket(int sourceRow) const
{
    return store_.At(sourceRow);
}

PacketFields TListFilterRow::ReadFields(int sourceRow) const
{
    return store_.Fields(sourceRow);
}

const TFlowOwner &TListFilterRow::ReadOwner(int sourceRow) const
{
    const std::uint32_t flow
        = owners_ != nullptr ? store_.FlowTag(sourceRow) : TOwnerTracker::NoFlow;
    if (flow != ownerFlow_) {
        // A flow still looked up shows no owner yet: it is asked again next time.
        owner_ = flow == TOwnerTracker::NoFlow ? TFlowOwner() : owners_->Owner(flow);
        ownerFlow_ = owners_ != nullptr && flow != TOwnerTracker::NoFlow && owners_->Pending(flow)
                         ? TOwnerTracker::NoFlow - 1
                         : flow;
    }
    return owner_;
}
