// SPDX-License-Identifier: MIT
#include "filterrow.h"

#include "packets/decoding/datagramdecoder.h"

#include <new>

// Both build the row's data in place: a copy through a temporary costs a stalled load on every
// row (the temporary's fields are written one by one and read back whole), which is about half
// of what matching a million rows takes. Both types are trivially destructible.
void TFilterRow::LoadPacket() const
{
    new (&copy_) PacketCopy(ReadPacket(row_));
    haveCopy_ = true;
}

void TFilterRow::DecodeRowFields() const
{
    new (&fields_) PacketFields(ReadFields(row_));
    haveFields_ = true;
}

PacketFields TFilterRow::ReadFields(int) const
{
    const PacketCopy &copy = Packet();
    return DecodeFields(copy.Bytes, copy.Length, copy.TimestampUs);
}

const TFlowOwner &TFilterRow::ReadOwner(int) const
{
    static const TFlowOwner none;
    return none;
}

// A summary with checksums says everything one without them does: it serves both.
void TFilterRow::Summarize(bool checksums) const
{
    const PacketCopy &copy = Packet();
    TDatagramDecoder().Summarize(copy.Bytes, copy.Length, summary_, checksums);
    haveSummary_ = true;
    haveCheckedSummary_ = checksums;
}
