// SPDX-License-Identifier: MIT
#pragma once

#include "datagramsummary.h"
#include "fieldtree.h"

#include <cstddef>
#include <cstdint>

class TTcpFlowBases;

// Turns a received datagram (network header first) into its tree of fields and its summary,
// reading only the bytes received. The network header is chosen by its version and each
// protocol inside by the one before it (networklayer.h); TCP's relative numbers come from the
// flows' bases when there are any (raw numbers otherwise). A decoder keeps nothing between
// datagrams but what the flows learn.
class TDatagramDecoder
{
public:
    explicit TDatagramDecoder(TTcpFlowBases *flows = nullptr);

    // The tree (replacing what it held; it points at `bytes`) and the summary.
    void Decode(const std::uint8_t *bytes,
                std::size_t length,
                TFieldTree &tree,
                TDatagramSummary &summary) const;
    // The summary alone: cheaper, with checksums worked out only when asked, and the flows
    // left alone.
    void Summarize(const std::uint8_t *bytes,
                   std::size_t length,
                   TDatagramSummary &summary,
                   bool verifyChecksums) const;

private:
    TTcpFlowBases *flows_;
};
