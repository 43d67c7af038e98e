// SPDX-License-Identifier: MIT
#include "packetfields.h"

#include "ipheader.h"

#include "capture/ipv6header.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Turns the first bytes of a datagram into PacketFields, choosing the IPv6 or the IPv4 reading by
// the version in the top four bits of the first byte. Each field is copied only after a check that
// the received length covers it, so a cut datagram gives the fields it holds and leaves the rest
// at their defaults. Both readings take addresses and size first, then the protocol, and return
// early where no ports can be read. Addresses stay in network byte order, while sizes and ports
// are converted to host order.
PacketFields
DecodeIPv6Fields(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs)
{
    using namespace ipv6header;
    PacketFields fields;
    fields.TimestampUs = timestampUs;
    fields.Version = 6;
    if (length >= std::size_t(SourceAddressOffset) + 16) {
        std::memcpy(fields.Source6.data(), bytes + SourceAddressOffset, 16);
        fields.HasSource = true;
    }
    // The destination address ends the fixed header, so holding the whole header is the same as
    // holding this field.
    if (length >= std::size_t(HeaderLength)) {
        std::memcpy(fields.Destination6.data(), bytes + DestinationAddressOffset, 16);
        fields.HasDestination = true;
    }
    if (length >= std::size_t(PayloadLengthOffset) + 2) {
        const std::uint16_t payloadLength = qFromBigEndian<quint16>(bytes + PayloadLengthOffset);
        // A payload length of 1000 gives a Size of 1040; a zero one on a whole header gives the
        // received length, capped to fit the signed field.
        const bool unsaid = payloadLength == 0 && length >= std::size_t(HeaderLength);
        fields.Size = unsaid ? std::int32_t(std::min<std::size_t>(length, INT32_MAX))
                             : HeaderLength + std::int32_t(payloadLength);
    }
    const TIPv6Walk walk = WalkIPv6(bytes, length);
    // A negative protocol means the walk found none, so Protocol keeps its -1 and UpperOffset is
    // not used.
    if (walk.Protocol < 0)
        return fields;
    fields.Protocol = std::int16_t(walk.Protocol);
    if ((walk.Protocol != ipheader::ProtocolTcp && walk.Protocol != ipheader::ProtocolUdp)
        || walk.LaterFragment())
        return fields;
    const std::size_t at = walk.UpperOffset;
    if (at + 2 <= length)
        fields.SourcePort = qFromBigEndian<quint16>(bytes + at);
    if (at + 4 <= length)
        fields.DestinationPort = qFromBigEndian<quint16>(bytes + at + 2);
    return fields;
}

} // namespace

PacketFields DecodeFields(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs)
{
    using namespace ipheader;
    // The length is tested first because an empty datagram has no version byte; it goes on to the
    // IPv4 reading, where every check fails and only the timestamp is set.
    if (length > 0 && (bytes[VersionAndLengthOffset] >> 4) == 6)
        return DecodeIPv6Fields(bytes, length, timestampUs);
    PacketFields fields;
    fields.TimestampUs = timestampUs;
    const auto holds = [length](std::size_t offset, std::size_t width) {
        return offset + width <= length;
    };
    if (holds(SourceAddressOffset, 4)) {
        std::memcpy(&fields.Source, bytes + SourceAddressOffset, 4);
        fields.HasSource = true;
    }
    if (holds(DestinationAddressOffset, 4)) {
        std::memcpy(&fields.Destination, bytes + DestinationAddressOffset, 4);
        fields.HasDestination = true;
    }
    if (holds(TotalLengthOffset, 2)) {
        const std::uint16_t totalLength = qFromBigEndian<quint16>(bytes + TotalLengthOffset);
        // Segmentation offload hands over whole datagrams with the field left 0; a capture
        // cut inside the header is no such datagram and shows the field as it is.
        const bool offloaded = totalLength == 0 && length >= std::size_t(MinimumHeaderLength);
        fields.Size = offloaded ? std::int32_t(std::min<std::size_t>(length, INT32_MAX))
                                : std::int32_t(totalLength);
    }
    if (!holds(ProtocolOffset, 1))
        return fields;
    const std::uint8_t protocol = bytes[ProtocolOffset];
    fields.Protocol = protocol;
    if (protocol != ProtocolTcp && protocol != ProtocolUdp)
        return fields;
    // The mask leaves out the flag bits sharing these two bytes, so a set "don't fragment" flag
    // does not make a datagram a later fragment.
    if (!holds(FragmentOffset, 2)
        || (qFromBigEndian<quint16>(bytes + FragmentOffset) & FragmentOffsetMask) != 0)
        return fields; // a later fragment carries payload where the ports would be
    const std::size_t headerLength = std::size_t(bytes[VersionAndLengthOffset] & 0x0F) * 4;
    if (headerLength < std::size_t(MinimumHeaderLength))
        return fields; // a malformed header: there is no transport header to point at
    // The port offsets count from a header without options: with an IHL of 6 the header is 24
    // bytes, and both ports lie 4 bytes further on.
    const std::size_t portShift = headerLength - MinimumHeaderLength;
    if (holds(SourcePortOffset + portShift, 2))
        fields.SourcePort = qFromBigEndian<quint16>(bytes + SourcePortOffset + portShift);
    if (holds(DestinationPortOffset + portShift, 2))
        fields.DestinationPort = qFromBigEndian<quint16>(bytes + DestinationPortOffset + portShift);
    return fields;
}
