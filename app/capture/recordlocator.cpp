// SPDX-License-Identifier: MIT
#include "recordlocator.h"

#include "pcapngformat.h"

#include <algorithm>
#include <cstring>

namespace {

// The first word of each kind of file, read in the host's byte order.
constexpr std::uint32_t PcapMicro = 0xA1B2C3D4;
constexpr std::uint32_t PcapNano = 0xA1B23C4D;
constexpr std::uint32_t PcapPatched = 0xA1B2CD34; // Kuznetzov's, with 8 more bytes a record

constexpr std::size_t PcapFileHeader = 24;
constexpr std::size_t PcapRecordHeader = 16;
constexpr std::size_t PcapPatchedRecordHeader = 24;

// pcapng block types that hold a frame (with pcapng::EnhancedPacketBlock), and the bytes of
// each before the frame's data.
constexpr std::uint32_t ObsoletePacketBlock = 2;
constexpr std::uint32_t SimplePacketBlock = 3;
constexpr std::size_t BlockHeader = 8;
constexpr std::size_t SectionHeaderStart = 12; // type, length, byte-order magic
constexpr std::size_t EnhancedHeader = 28;     // also the obsolete Packet Block's
constexpr std::size_t SimpleHeader = 12;
constexpr std::size_t BlockTrailer = 4;

std::uint32_t Swap(std::uint32_t value)
{
    return __builtin_bswap32(value);
}

} // namespace

void TRecordLocator::Feed(const std::uint8_t *bytes, std::size_t count)
{
    while (count > 0 && state_ != TState::Failed) {
        if (skip_ > 0) {
            const std::size_t skipped = std::size_t(std::min<std::uint64_t>(skip_, count));
            skip_ -= skipped;
            offset_ += skipped;
            bytes += skipped;
            count -= skipped;
            continue;
        }
        const std::size_t taken = std::min(need_ - have_, count);
        std::memcpy(header_ + have_, bytes, taken);
        have_ += taken;
        offset_ += taken;
        bytes += taken;
        count -= taken;
        if (have_ == need_)
            Parse();
    }
}

std::optional<TRecordLocator::TPlace> TRecordLocator::Take(std::uint64_t frame)
{
    while (!places_.empty() && places_.front().Frame < frame)
        places_.pop_front();
    if (places_.empty() || places_.front().Frame != frame)
        return std::nullopt;
    const TPlace place = places_.front();
    places_.pop_front();
    return place;
}

void TRecordLocator::Parse()
{
    switch (state_) {
    case TState::Magic:
        ParseMagic();
        break;
    case TState::PcapHeader: {
        std::uint16_t minor = 0;
        std::memcpy(&minor, header_ + 6, 2);
        versionMinor_ = swapped_ ? __builtin_bswap16(minor) : minor;
        state_ = TState::PcapRecord;
        Need(recordHeader_);
        break;
    }
    case TState::PcapRecord:
        ParsePcapRecord();
        break;
    case TState::Block:
        ParseBlock();
        break;
    case TState::Failed:
        break;
    }
}

void TRecordLocator::ParseMagic()
{
    std::uint32_t magic = 0;
    std::memcpy(&magic, header_, 4);
    if (magic == pcapng::SectionHeaderBlock) {
        state_ = TState::Block;
        need_ = SectionHeaderStart; // the byte-order magic tells how to read the length
        return;
    }
    swapped_ = magic == Swap(PcapMicro) || magic == Swap(PcapNano) || magic == Swap(PcapPatched);
    if (swapped_)
        magic = Swap(magic);
    if (magic != PcapMicro && magic != PcapNano && magic != PcapPatched) {
        Fail();
        return;
    }
    recordHeader_ = magic == PcapPatched ? PcapPatchedRecordHeader : PcapRecordHeader;
    state_ = TState::PcapHeader;
    need_ = PcapFileHeader;
}

void TRecordLocator::ParsePcapRecord()
{
    const std::uint64_t start = offset_ - have_;
    std::uint32_t captured = Word(8);
    std::uint32_t original = Word(12);
    // Files before version 2.4 may hold the two lengths the other way round; libpcap puts
    // them right as follows, and reads the captured bytes by the length it settles on.
    if (versionMinor_ < 3 || (versionMinor_ == 3 && captured > original))
        std::swap(captured, original);
    places_.push_back({nextFrame_++, start + recordHeader_, captured, original});
    Need(recordHeader_);
    Skip(captured);
}

void TRecordLocator::ParseBlock()
{
    // A Section Header Block reads the same in both byte orders up to its length; the
    // byte-order magic after it sets the order of the section that it opens.
    const std::uint32_t type = Word(0);
    if (type == pcapng::SectionHeaderBlock) {
        if (have_ < SectionHeaderStart) {
            need_ = SectionHeaderStart;
            return;
        }
        std::uint32_t order = 0;
        std::memcpy(&order, header_ + BlockHeader, 4);
        if (order == pcapng::ByteOrderMagic) {
            swapped_ = false;
        } else if (order == Swap(pcapng::ByteOrderMagic)) {
            swapped_ = true;
        } else {
            Fail();
            return;
        }
    }
    const std::size_t wanted = type == pcapng::EnhancedPacketBlock || type == ObsoletePacketBlock
                                   ? EnhancedHeader
                               : type == SimplePacketBlock ? SimpleHeader
                                                           : BlockHeader;
    if (have_ < wanted) {
        need_ = wanted;
        return;
    }
    const std::uint32_t length = Word(4);
    if (length % 4 != 0 || length < have_ + BlockTrailer) {
        Fail();
        return;
    }
    const std::uint64_t start = offset_ - have_;
    if (type == pcapng::EnhancedPacketBlock || type == ObsoletePacketBlock) {
        const std::uint32_t room = length - std::uint32_t(EnhancedHeader + BlockTrailer);
        places_.push_back(
            {nextFrame_++, start + EnhancedHeader, std::min(Word(20), room), Word(24)});
    } else if (type == SimplePacketBlock) {
        places_.push_back({nextFrame_++, start + SimpleHeader,
                           length - std::uint32_t(SimpleHeader + BlockTrailer), Word(8)});
    }
    const std::size_t read = have_;
    Need(BlockHeader);
    Skip(length - read);
}

std::uint32_t TRecordLocator::Word(std::size_t at) const
{
    std::uint32_t value = 0;
    std::memcpy(&value, header_ + at, 4);
    return swapped_ ? Swap(value) : value;
}

void TRecordLocator::Need(std::size_t bytes)
{
    have_ = 0;
    need_ = bytes;
}

void TRecordLocator::Skip(std::uint64_t bytes)
{
    skip_ = bytes;
}

void TRecordLocator::Fail()
{
    state_ = TState::Failed;
    places_.clear();
}
