// SPDX-License-Identifier: MIT
#include "ipv6header.h"

namespace {

std::uint16_t U16(const std::uint8_t *bytes)
{
    return std::uint16_t(bytes[0] << 8 | bytes[1]);
}

std::uint32_t U32(const std::uint8_t *bytes)
{
    return std::uint32_t(U16(bytes)) << 16 | U16(bytes + 2);
}

// The jumbogram's payload length from the hop-by-hop header at `header` (whole, `length`
// bytes); -1 without the option.
std::int64_t JumboLength(const std::uint8_t *header, std::uint32_t length)
{
    std::uint32_t at = 2;
    while (at < length) {
        const std::uint8_t type = header[at];
        if (type == 0) { // Pad1
            ++at;
            continue;
        }
        if (at + 2 > length)
            break;
        const std::uint8_t optionLength = header[at + 1];
        if (at + 2 + optionLength > length)
            break;
        if (type == ipv6header::JumboOption && optionLength == 4)
            return U32(header + at + 2);
        at += 2 + optionLength;
    }
    return -1;
}

// The final destination a routing header names, when segments are left; null otherwise.
const std::uint8_t *RoutedDestination(const std::uint8_t *header, std::uint32_t length)
{
    const std::uint8_t type = header[2];
    const std::uint8_t segmentsLeft = header[3];
    if (segmentsLeft == 0)
        return nullptr;
    if (type == 0 || type == 2) {
        // After 4 reserved bytes, the addresses in the order they are visited.
        const std::uint32_t addresses = (length - 8) / 16;
        return addresses > 0 ? header + 8 + std::size_t(16) * (addresses - 1) : nullptr;
    }
    if (type == 4 && length >= 24)
        return header + 8; // a segment routing header lists the final segment first
    return nullptr;
}

} // namespace

bool IsIPv6Extension(std::uint8_t nextHeader)
{
    using namespace ipv6header;
    switch (nextHeader) {
    case HopByHop:
    case Routing:
    case Fragment:
    case DestinationOptions:
    case Authentication:
        return true;
    default:
        return false;
    }
}

std::uint32_t IPv6ExtensionLength(std::uint8_t type, std::uint8_t lengthByte)
{
    using namespace ipv6header;
    if (type == Fragment)
        return FragmentHeaderLength;
    if (type == Authentication)
        return (std::uint32_t(lengthByte) + 2) * 4;
    return (std::uint32_t(lengthByte) + 1) * 8;
}

TIPv6Walk WalkIPv6(const std::uint8_t *bytes, std::size_t length)
{
    using namespace ipv6header;
    TIPv6Walk walk;
    if (length < std::size_t(HeaderLength))
        return walk;
    walk.FinalDestination = bytes + DestinationAddressOffset;
    const std::uint16_t payloadLength = U16(bytes + PayloadLengthOffset);
    if (payloadLength != 0)
        walk.PayloadLength = payloadLength;
    std::uint8_t next = bytes[NextHeaderOffset];
    std::size_t at = std::size_t(HeaderLength);
    bool first = true;
    while (IsIPv6Extension(next)) {
        if (at + 2 > length)
            return walk;
        const std::uint32_t headerLength = IPv6ExtensionLength(next, bytes[at + 1]);
        if (headerLength > length - at)
            return walk; // the header runs past the bytes: what follows it is not known
        const std::uint8_t *header = bytes + at;
        if (next == HopByHop && first && payloadLength == 0)
            walk.PayloadLength = JumboLength(header, headerLength);
        else if (next == Routing && headerLength >= 8) {
            if (const std::uint8_t *destination = RoutedDestination(header, headerLength))
                walk.FinalDestination = destination;
        } else if (next == Fragment) {
            const std::uint16_t word = U16(header + 2);
            walk.Fragmented = true;
            walk.FragmentOffset = std::uint32_t(word >> 3) * 8;
            walk.MoreFragments = (word & 1) != 0;
        }
        next = header[0];
        at += headerLength;
        first = false;
        if (walk.LaterFragment())
            break; // what follows is the middle of the payload, not a header
    }
    walk.Protocol = next;
    walk.UpperOffset = std::uint32_t(at);
    return walk;
}
