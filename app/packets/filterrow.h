// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetcopy.h"
#include "packetfields.h"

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

protected:
    // The bytes of the row at `sourceRow`, valid until the next call.
    virtual PacketCopy ReadPacket(int sourceRow) const = 0;
    // Its fields; decoded from Packet() unless the rows keep them without their bytes.
    virtual PacketFields ReadFields(int sourceRow) const;

private:
    void LoadPacket() const;
    void DecodeRowFields() const;

    int row_ = -1;
    mutable bool haveCopy_ = false;
    mutable bool haveFields_ = false;
    mutable PacketCopy copy_;
    mutable PacketFields fields_;
};
