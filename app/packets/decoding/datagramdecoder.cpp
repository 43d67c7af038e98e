// SPDX-License-Identifier: MIT
#include "datagramdecoder.h"

#include "decodecontext.h"
#include "networklayer.h"

// Sets up one TDecodeContext per datagram and starts the network layer at its first byte. Decode
// gives it a tree and the flows; Summarize gives it neither, so adding a field does nothing there.
TDatagramDecoder::TDatagramDecoder(TTcpFlowBases *flows)
    : flows_(flows)
{}

void TDatagramDecoder::Decode(const std::uint8_t *bytes,
                              std::size_t length,
                              TFieldTree &tree,
                              TDatagramSummary &summary) const
{
    tree.Reset(bytes, length);
    summary.Clear();
    TDecodeContext context(bytes, length, &tree, summary, flows_);
    DecodeNetworkLayer(context, 0);
}

void TDatagramDecoder::Summarize(const std::uint8_t *bytes,
                                 std::size_t length,
                                 TDatagramSummary &summary,
                                 bool verifyChecksums) const
{
    summary.Clear();
    // Nothing in a summary is relative: the flows are neither asked nor taught.
    TDecodeContext context(bytes, length, nullptr, summary, nullptr);
    // Set before decoding starts: with no tree this flag alone decides, and it begins as true.
    context.SetVerifiesChecksums(verifyChecksums);
    DecodeNetworkLayer(context, 0);
}
