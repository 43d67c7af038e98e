// SPDX-License-Identifier: MIT
#include "packetfields.h"

#include "ipheader.h"

#include <QtEndian>

#include <cstring>

PacketFields DecodeFields(const std::uint8_t *bytes, std::size_t length, std::int64_t timestampUs)
{
    using namespace ipheader;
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
    if (!holds(FragmentOffset, 2)
        || (qFromBigEndian<quint16>(bytes + FragmentOffset) & FragmentOffsetMask) != 0)
        return fields; // a later fragment carries payload where the ports would be
    const std::size_t headerLength = std::size_t(bytes[VersionAndLengthOffset] & 0x0F) * 4;
    if (headerLength < std::size_t(MinimumHeaderLength))
        return fields; // a malformed header: there is no transport header to point at
    const std::size_t portShift = headerLength - MinimumHeaderLength;
    if (holds(SourcePortOffset + portShift, 2))
        fields.SourcePort = qFromBigEndian<quint16>(bytes + SourcePortOffset + portShift);
    if (holds(DestinationPortOffset + portShift, 2))
        fields.DestinationPort = qFromBigEndian<quint16>(bytes + DestinationPortOffset + portShift);
    return fields;
}
