// SPDX-License-Identifier: MIT
#pragma once

#include "filterrow.h"

// One datagram at hand as the display filter sees a row: for whatever filters datagrams as
// they come rather than rows of a list (the console's --show).
class TDatagramFilterRow final : public TFilterRow
{
public:
    // The datagram the terms see next; the bytes stay the caller's and must live while the
    // filter matches it.
    void Show(const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs)
    {
        copy_.Bytes = bytes;
        copy_.Length = length;
        copy_.TimestampUs = timestampUs;
        MoveTo(0);
    }

protected:
    PacketCopy ReadPacket(int) const override { return copy_; }

private:
    PacketCopy copy_;
};
