// SPDX-License-Identifier: MIT
#pragma once

#include "packets/consoleline.h"
#include "packets/datagramfilterrow.h"
#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/jsonlineformat.h"
#include "packets/decoding/tcpsequencetable.h"
#include "packets/displayfilter.h"

#include <cstdint>
#include <string>

// What the console mode prints for each datagram, in the order the datagrams come: the
// list's line, the line and its tree of fields (detail), or a JSON object (export), for the
// datagrams the display filter shows. It keeps the TCP flows seen so far, for the relative
// sequence numbers.
class TConsolePrinter
{
public:
    enum class TOutput { Lines, Detail, Json };

    TConsolePrinter(TOutput output, const TDisplayFilter &filter);

    // Appends what the datagram prints to `out`; false when the filter hides it.
    bool Append(std::string &out,
                const std::uint8_t *bytes,
                std::uint32_t length,
                std::int64_t timestampUs);

private:
    TOutput output_;
    TDisplayFilter filter_;
    TDatagramFilterRow row_;
    TConsoleLineFormat line_;
    TJsonLineFormat json_;
    TTcpSequenceTable flows_;
    TDatagramDecoder decoder_;
    TFieldTree tree_;
    TDatagramSummary summary_;
};
