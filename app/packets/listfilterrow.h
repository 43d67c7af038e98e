// SPDX-License-Identifier: MIT
#pragma once

#include "filterrow.h"

class TPacketStore;

// The packet list's rows for the display filter, read from the list's store: the fields from
// the rows themselves, the bytes (for a term that needs more) through TPacketStore::At.
class TListFilterRow final : public TFilterRow
{
public:
    explicit TListFilterRow(const TPacketStore &store)
        : store_(store)
    {}

protected:
    PacketCopy ReadPacket(int sourceRow) const override;
    PacketFields ReadFields(int sourceRow) const override;

private:
    const TPacketStore &store_;
};
