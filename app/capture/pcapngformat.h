// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The pieces of the pcapng format (draft-ietf-opsawg-pcapng) that the writer, the comment
// reader and the record locator use. Every block is: type, total length, body, total length
// again, the body padded to 32 bits; options are code, length, value padded to 32 bits, ended
// by opt_endofopt.
namespace pcapng {

constexpr std::uint32_t SectionHeaderBlock = 0x0A0D0D0A;
constexpr std::uint32_t InterfaceDescriptionBlock = 1;
constexpr std::uint32_t EnhancedPacketBlock = 6;
constexpr std::uint32_t ByteOrderMagic = 0x1A2B3C4D;

constexpr std::uint16_t OptionEnd = 0;
constexpr std::uint16_t OptionComment = 1;
constexpr std::uint16_t OptionTimestampResolution = 9; // if_tsresol
constexpr std::uint16_t OptionTimestampOffset = 14;    // if_tsoffset

// Link types as pcapng files name them (LINKTYPE_*), where they differ from libpcap's DLT_*.
constexpr std::uint16_t LinkTypeRaw = 101;

constexpr std::uint32_t Padded(std::uint32_t length)
{
    return (length + 3) & ~3U;
}

} // namespace pcapng
