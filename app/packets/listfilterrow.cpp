// SPDX-License-Identifier: MIT
#include "listfilterrow.h"

#include "packetstore.h"
#include "rowedits.h"

PacketCopy TListFilterRow::ReadPacket(int sourceRow) const
{
    const PacketCopy *edited = edits_.Find(sourceRow);
    return edited ? *edited : store_.At(sourceRow);
}
