// SPDX-License-Identifier: MIT
#include "decodecontext.h"

#include <bit>

// Builds the tree's fields and records problems for the decoders. The inline methods of the class
// test for a tree and call the field builders here only when there is one, so those use tree_
// unchecked; Problem is called either way and tests for itself. A new field's index is the tree's
// count less one, taken just after adding it.
TDecodeContext::TDecodeContext(const std::uint8_t *bytes,
                               std::size_t length,
                               TFieldTree *tree,
                               TDatagramSummary &summary,
                               TTcpFlowBases *flows)
    : bytes_(bytes)
    , length_(length)
    , tree_(tree)
    , summary_(summary)
    , flows_(flows)
{}

int TDecodeContext::AddField(TFieldKey key,
                             const char *name,
                             TFieldFormat format,
                             std::uint32_t offset,
                             std::uint32_t length,
                             std::uint64_t value)
{
    TPacketField &field = tree_->Add();
    field.Key = key;
    field.Name = name;
    field.Format = format;
    field.Offset = offset;
    field.Length = length;
    field.Value = value;
    return tree_->Count() - 1;
}

int TDecodeContext::AddNumberField(TFieldKey key,
                                   const char *name,
                                   TFieldFormat format,
                                   std::uint32_t offset,
                                   std::uint32_t length,
                                   std::uint32_t mask)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        value = value << 8 | bytes_[offset + i];
    // The masked bits are shifted down to the bottom: 0x8180 under the mask 0x0100 gives 1.
    if (mask != 0)
        value = (value & mask) >> std::countr_zero(mask);
    // Hex values show as many digits as the whole field's bytes hold, masked or not.
    const std::uint32_t digits = 2 * length;
    // A bit field covers only the bytes its bits lie in, and its mask is kept for those.
    if (mask != 0) {
        // With mask 0x7800 over two bytes, bits 11 to 14 make both lowByte and highByte 1: the
        // offset stays, the length becomes 1 and the mask 0x78, all within the first byte.
        const std::uint32_t lowByte = std::uint32_t(std::countr_zero(mask)) / 8;
        const std::uint32_t highByte = std::uint32_t(31 - std::countl_zero(mask)) / 8;
        offset += length - 1 - highByte;
        length = highByte - lowByte + 1;
        mask >>= 8 * lowByte;
    }
    const int index = AddField(key, name, format, offset, length, value);
    tree_->At(index).BitMask = mask;
    if (format == TFieldFormat::Hex)
        tree_->At(index).HexDigits = std::uint8_t(digits);
    return index;
}

int TDecodeContext::OpenField(const char *name, std::uint32_t offset, std::uint32_t length)
{
    const int index = AddField(TFieldKey::None, name, TFieldFormat::Node, offset, length, 0);
    tree_->Nest();
    return index;
}

void TDecodeContext::Problem(int index, TFieldProblem problem, const std::string &detail)
{
    // Counted before the tree is tested, so that a summary-only decoding has its problems too. The
    // first kind is kept; later ones add to the count.
    ++summary_.Problems;
    if (summary_.FirstProblem == TFieldProblem::None)
        summary_.FirstProblem = problem;
    if (problem == TFieldProblem::BadChecksum)
        summary_.BadChecksum = true;
    if (tree_ == nullptr)
        return;
    // With no field and no open group there is nowhere to write the problem, but the summary has
    // it already.
    const int target = index >= 0 ? index : tree_->OpenGroup();
    if (target < 0)
        return;
    TPacketField &field = tree_->At(target);
    field.Problem = problem;
    // A second problem on a field replaces the kind, but its text joins the first one's.
    if (!field.Detail.empty())
        field.Detail += "; ";
    field.Detail += detail;
}
