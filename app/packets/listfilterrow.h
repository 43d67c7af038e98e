// SPDX-License-Identifier: MIT
#pragma once

#include "filterrow.h"

class TPacketStore;

// The packet list's rows for the display filter, read from the list's store.
class TListFilterRow final : public TFilterRow
{
public:
    explicit TListFilterRow(const TPacketStore &store)
        : store_(store)
    {}

protected:
    PacketCopy ReadPacket(int sourceRow) const override;

private:
    const TPacketStore &store_;
};
