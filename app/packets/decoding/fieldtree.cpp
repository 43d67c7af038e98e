// SPDX-License-Identifier: MIT
#include "fieldtree.h"

void TFieldTree::Reset(const std::uint8_t *bytes, std::size_t length)
{
    count_ = 0;
    open_ = -1;
    bytes_ = bytes;
    length_ = length;
}

// Slots are reused: their strings keep their room, so a field is reset member by member.
TPacketField &TFieldTree::Add()
{
    if (std::size_t(count_) == fields_.size())
        fields_.emplace_back();
    TPacketField &field = fields_[std::size_t(count_)];
    field.Key = TFieldKey::None;
    field.Format = TFieldFormat::Node;
    field.Problem = TFieldProblem::None;
    field.HexDigits = 0;
    field.Depth = open_ < 0 ? 0 : std::uint16_t(fields_[std::size_t(open_)].Depth + 1);
    field.Parent = open_;
    field.End = count_ + 1;
    field.Offset = 0;
    field.Length = 0;
    field.BitMask = 0;
    field.Value = 0;
    field.Name = "";
    field.Meaning = nullptr;
    field.Unit = nullptr;
    field.Text.clear();
    field.Detail.clear();
    ++count_;
    for (int parent = open_; parent >= 0; parent = fields_[std::size_t(parent)].Parent)
        fields_[std::size_t(parent)].End = count_;
    return field;
}

void TFieldTree::Nest()
{
    if (count_ > 0)
        open_ = count_ - 1;
}

void TFieldTree::Close()
{
    if (open_ >= 0)
        open_ = fields_[std::size_t(open_)].Parent;
}

int TFieldTree::InnermostAt(std::uint32_t offset) const
{
    int found = -1;
    for (int index = 0; index < count_; ++index) {
        const TPacketField &field = fields_[std::size_t(index)];
        if (field.Length == 0 || offset < field.Offset || offset - field.Offset >= field.Length)
            continue;
        // Later fields lie inside earlier ones or beside them: the deepest match wins, and of
        // two at one depth (bit fields of one byte) the first.
        if (found < 0 || field.Depth > fields_[std::size_t(found)].Depth)
            found = index;
    }
    return found;
}

int TFieldTree::Find(TFieldKey key, int from) const
{
    for (int index = from < 0 ? 0 : from; index < count_; ++index) {
        if (fields_[std::size_t(index)].Key == key)
            return index;
    }
    return -1;
}

int TFieldTree::ProblemCount() const
{
    int problems = 0;
    for (int index = 0; index < count_; ++index)
        problems += fields_[std::size_t(index)].Problem != TFieldProblem::None;
    return problems;
}
