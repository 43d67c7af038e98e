// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetcopy.h"
#include "owners/flowowner.h"
#include "packetfields.h"
#include "packets/decoding/datagramsummary.h"

// A row as the display filter's terms see it while they match it. Nothing is read before a
// term asks: the bytes come from where the rows are kept (ReadPacket) on first use, the fields
// once (ReadFields: decoded from the bytes, unless the rows keep their fields apart), and both
// stay valid until the filter moves on to the next row.
// One object serves row after row (MoveTo), so that matching a row allocates nothing.
//
// A term that needs more than the list's columns reads Packet() and decodes what it needs. When
// several kinds of term need the same costly decoding of a row, it belongs here beside Fields(),
// made once per row.
class TFilterRow
{
public:
    virtual ~TFilterRow() = default;

    // Makes the row at `sourceRow` the one the terms see; nothing is read yet.
    void MoveTo(int sourceRow)
    {
        row_ = sourceRow;
        haveCopy_ = false;
        haveFields_ = false;
        haveSummary_ = false;
        haveCheckedSummary_ = false;
    }

    // The row's place among all rows of the list, shown or not: the key of whatever is kept
    // per row beside the rows' bytes.
    int SourceRow() const { return row_; }
    // The datagram as the list holds it (IPv4 header first).
    const PacketCopy &Packet() const
    {
        if (!haveCopy_)
            LoadPacket();
        return copy_;
    }
    // The fields the list's columns show.
    const PacketFields &Fields() const
    {
        if (!haveFields_)
            DecodeRowFields();
        return fields_;
    }
    // The owner of the row's flow (the column "Proceso"); empty when it has none.
    const TFlowOwner &Owner() const { return ReadOwner(row_); }

    // What the field decoder says of the datagram (TDatagramSummary: TTL, TCP flags, ICMP
    // type, DNS name, ...), without checksums worked out; and with them, for the terms that
    // need its problems.
    const TDatagramSummary &Summary() const
    {
        if (!haveSummary_ && !haveCheckedSummary_)
            Summarize(false);
        return summary_;
    }
    const TDatagramSummary &CheckedSummary() const
    {
        if (!haveCheckedSummary_)
            Summarize(true);
        return summary_;
    }

protected:
    // The bytes of the row at `sourceRow`, valid until the next call.
    virtual PacketCopy ReadPacket(int sourceRow) const = 0;
    // Its fields; decoded from Packet() unless the rows keep them without their bytes.
    virtual PacketFields ReadFields(int sourceRow) const;
    // The owner of the row at `sourceRow`, valid until the next call; rows kept with no owners
    // have none.
    virtual const TFlowOwner &ReadOwner(int sourceRow) const;

private:
    void LoadPacket() const;
    void DecodeRowFields() const;
    void Summarize(bool checksums) const;

    int row_ = -1;
    mutable bool haveCopy_ = false;
    mutable bool haveFields_ = false;
    mutable bool haveSummary_ = false;
    mutable bool haveCheckedSummary_ = false;
    mutable PacketCopy copy_;
    mutable PacketFields fields_;
    mutable TDatagramSummary summary_;
};
