// SPDX-License-Identifier: MIT
#pragma once

#include "filterrow.h"

class TPacketStore;
class TRowEdits;

// The packet list's rows for the display filter: a row's edit when it has one, else what the
// list's store holds.
class TListFilterRow final : public TFilterRow
{
public:
    TListFilterRow(const TPacketStore &store, const TRowEdits &edits)
        : store_(store)
        , edits_(edits)
    {}

protected:
    PacketCopy ReadPacket(int sourceRow) const override;

private:
    const TPacketStore &store_;
    const TRowEdits &edits_;
};
