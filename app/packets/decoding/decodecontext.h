// SPDX-License-Identifier: MIT
#pragma once

#include "datagramsummary.h"
#include "fieldtree.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class TTcpFlowBases;

// What a network header hands to the decoder of the protocol it carries.
struct TNetworkPayload
{
    std::uint8_t Family = 4; // 4 or 6: the pseudo-header's form
    std::array<std::uint8_t, 16> Source{};
    std::array<std::uint8_t, 16> Destination{};
    std::uint8_t Protocol = 0;
    std::uint32_t Offset = 0; // where the payload begins in the datagram
    // The payload's length as the network header counts it; the received bytes may end
    // sooner (Available).
    std::uint32_t Length = 0;
    std::uint32_t Available = 0; // payload bytes received, at most Length
    // The checksums of what it carries cannot be trusted as received: segmentation offload
    // handed over a datagram its hardware was to finish.
    bool Offloaded = false;
    // A first fragment: what it carries goes on in other fragments, so its lengths may count
    // more than it holds and its checksum covers bytes it does not have.
    bool Fragmented = false;
};

// One decoding under way: the received bytes, the tree being built (none when only the summary
// is asked for), the summary, and the TCP flows' bases. Every protocol's decoder reads through
// it and adds its fields with it; nothing here reads past the received bytes. Fields are
// addressed by index, since adding one may move the others.
class TDecodeContext
{
public:
    TDecodeContext(const std::uint8_t *bytes,
                   std::size_t length,
                   TFieldTree *tree,
                   TDatagramSummary &summary,
                   TTcpFlowBases *flows);

    std::size_t Length() const { return length_; }
    const std::uint8_t *Bytes() const { return bytes_; }
    // Whether `width` bytes at `offset` were received.
    bool Holds(std::size_t offset, std::size_t width) const
    {
        return offset <= length_ && width <= length_ - offset;
    }
    // Readers of received bytes: the caller has checked Holds.
    std::uint8_t U8(std::size_t offset) const { return bytes_[offset]; }
    std::uint16_t U16(std::size_t offset) const
    {
        return std::uint16_t(bytes_[offset] << 8 | bytes_[offset + 1]);
    }
    std::uint32_t U32(std::size_t offset) const
    {
        return std::uint32_t(U16(offset)) << 16 | U16(offset + 2);
    }

    // True when fields are wanted, not only the summary.
    bool Detailed() const { return tree_ != nullptr; }
    TDatagramSummary &Summary() { return summary_; }
    TTcpFlowBases *Flows() const { return flows_; }
    // Whether checksums are worked out (always when fields are built).
    bool VerifiesChecksums() const { return tree_ != nullptr || verify_; }
    void SetVerifiesChecksums(bool verify) { verify_ = verify; }
    // Reads stop at `end` (or where they stopped before, if sooner) until Unlimit is given the
    // length Limit returned: a protocol's decoder sees only the bytes its header hands it, not
    // a link layer's padding after them.
    std::size_t Limit(std::size_t end)
    {
        const std::size_t before = length_;
        if (end < length_)
            length_ = end;
        return before;
    }
    void Unlimit(std::size_t before) { length_ = before; }
    // Inside the datagram an ICMP error quotes: its fields are the quoted datagram's, and the
    // summary's own values are not theirs.
    bool Quoted() const { return quoted_ > 0; }
    void EnterQuote() { ++quoted_; }
    void LeaveQuote() { --quoted_; }

    // Adds a field under the open group; -1 (and nothing added) when no tree is built.
    // The summary-only decoding calls these for every field it passes: the check for a tree
    // is inline, the building of a field is not.
    int Add(TFieldKey key,
            const char *name,
            TFieldFormat format,
            std::uint32_t offset,
            std::uint32_t length,
            std::uint64_t value)
    {
        return tree_ == nullptr ? -1 : AddField(key, name, format, offset, length, value);
    }
    // A number read from the received bytes at `offset`, `length` bytes big-endian (1 to 4),
    // masked and shifted down when `mask` is given.
    int AddNumber(TFieldKey key,
                  const char *name,
                  TFieldFormat format,
                  std::uint32_t offset,
                  std::uint32_t length,
                  std::uint32_t mask = 0)
    {
        return tree_ == nullptr ? -1 : AddNumberField(key, name, format, offset, length, mask);
    }
    // A group of fields (a protocol, an option): Add it, and Close it after its last field.
    int Open(const char *name, std::uint32_t offset, std::uint32_t length)
    {
        return tree_ == nullptr ? -1 : OpenField(name, offset, length);
    }
    void Close()
    {
        if (tree_ != nullptr)
            tree_->Close();
    }
    // The fields added until the next Close go under the last field added (a field of parts,
    // such as the flags).
    void Nest()
    {
        if (tree_ != nullptr)
            tree_->Nest();
    }
    // The field at an index from Add or Open; nullptr for -1.
    TPacketField *Field(int index) { return index < 0 ? nullptr : &tree_->At(index); }
    void SetMeaning(int index, const char *meaning)
    {
        if (TPacketField *field = Field(index))
            field->Meaning = meaning;
    }
    void SetText(int index, std::string text)
    {
        if (TPacketField *field = Field(index))
            field->Text = std::move(text);
    }
    void SetHex(int index, int digits)
    {
        if (TPacketField *field = Field(index)) {
            field->Format = TFieldFormat::Hex;
            field->HexDigits = std::uint8_t(digits);
        }
    }
    void SetUnit(int index, const char *unit)
    {
        if (TPacketField *field = Field(index))
            field->Unit = unit;
    }

    // Records a problem in the summary and, when fields are built, on the field (the open
    // group when `index` is -1) with what it is in Spanish.
    void Problem(int index, TFieldProblem problem, const std::string &detail);

private:
    int AddField(TFieldKey key,
                 const char *name,
                 TFieldFormat format,
                 std::uint32_t offset,
                 std::uint32_t length,
                 std::uint64_t value);
    int AddNumberField(TFieldKey key,
                       const char *name,
                       TFieldFormat format,
                       std::uint32_t offset,
                       std::uint32_t length,
                       std::uint32_t mask);
    int OpenField(const char *name, std::uint32_t offset, std::uint32_t length);

    const std::uint8_t *bytes_;
    std::size_t length_;
    TFieldTree *tree_;
    TDatagramSummary &summary_;
    TTcpFlowBases *flows_;
    bool verify_ = true;
    int quoted_ = 0;
};
