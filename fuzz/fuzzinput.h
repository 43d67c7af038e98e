// SPDX-License-Identifier: MIT
#pragma once

// The decoder fuzzer's input format, shared by the fuzz target and the generator of its seed
// corpus: one byte choosing the link type, the capture time as a capture file records it
// (seconds, then microseconds, each 32 bits little-endian), then the frame as captured.
#include <QByteArray>

#include <pcap/dlt.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace fuzzinput {

// The link types a frame is read as: every one the link-layer removal knows, and one it does
// not (IPv6 only), whose frames must give no datagram.
constexpr std::array<int, 8> LinkTypes
    = {DLT_EN10MB, DLT_LINUX_SLL, DLT_LINUX_SLL2, DLT_RAW, DLT_IPV4, DLT_NULL, DLT_LOOP, DLT_IPV6};
constexpr std::size_t HeaderSize = 9;

struct Input
{
    int LinkType = 0;
    std::int64_t TimestampUs = 0; // as the capture computes it from a record's two fields
    const std::uint8_t *Frame = nullptr;
    std::size_t FrameLength = 0;
};

inline std::uint32_t ReadLittleEndian32(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

// Nothing for an input shorter than the header; the frame points into the input.
inline std::optional<Input> Parse(const std::uint8_t *data, std::size_t size)
{
    if (size < HeaderSize)
        return std::nullopt;
    Input input;
    input.LinkType = LinkTypes[data[0] % LinkTypes.size()];
    input.TimestampUs = std::int64_t(ReadLittleEndian32(data + 1)) * 1000000
                        + std::int64_t(ReadLittleEndian32(data + 5));
    input.Frame = data + HeaderSize;
    input.FrameLength = size - HeaderSize;
    return input;
}

// The input for a frame; a link type outside the table is given the unknown type's slot.
inline QByteArray
Encode(int linkType, std::uint32_t seconds, std::uint32_t microseconds, const QByteArray &frame)
{
    std::size_t slot = LinkTypes.size() - 1;
    for (std::size_t i = 0; i < LinkTypes.size(); ++i) {
        if (LinkTypes[i] == linkType)
            slot = i;
    }
    QByteArray input(1, char(slot));
    for (const std::uint32_t field : {seconds, microseconds}) {
        for (int shift = 0; shift < 32; shift += 8)
            input.append(char(field >> shift & 0xFF));
    }
    return input + frame;
}

} // namespace fuzzinput
