// SPDX-License-Identifier: MIT
#pragma once

#include "packets/consoleline.h"
#include "packets/datagramfilterrow.h"
#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/jsonlineformat.h"
#include "packets/decoding/tcpsequencetable.h"
#include "packets/displayfilter.h"

#include <cstdint>
#include <functional>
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

    // A last field for each datagram shown (the column "Proceso"): after the line's seven
    // fields, tab-separated, and as "vq.process" at the end of a JSON object.
    using TLastField = std::function<std::string(
        const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs)>;
    void SetLastField(TLastField field) { lastField_ = std::move(field); }

    // Whether the display filter shows the datagram, with nothing printed (--stats alone).
    bool Shows(const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs);
    // Appends what the datagram prints to `out`; false when the filter hides it.
    bool Append(std::string &out,
                const std::uint8_t *bytes,
                std::uint32_t length,
                std::int64_t timestampUs);

private:
    // The list's line, with the last field when there is one.
    void AppendLine(std::string &out,
                    const PacketFields &fields,
                    const std::uint8_t *bytes,
                    std::uint32_t length,
                    std::int64_t timestampUs);

    TOutput output_;
    TLastField lastField_;
    TDisplayFilter filter_;
    TDatagramFilterRow row_;
    TConsoleLineFormat line_;
    TJsonLineFormat json_;
    TTcpSequenceTable flows_;
    TDatagramDecoder decoder_;
    TFieldTree tree_;
    TDatagramSummary summary_;
};
