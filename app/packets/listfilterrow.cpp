// SPDX-License-Identifier: MIT
#include "listfilterrow.h"

#include "packetstore.h"

PacketCopy TListFilterRow::ReadPacket(int sourceRow) const
{
    return store_.At(sourceRow);
}

PacketFields TListFilterRow::ReadFields(int sourceRow) const
{
    return store_.Fields(sourceRow);
}
