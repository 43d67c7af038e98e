// SPDX-License-Identifier: MIT
#include "trafficsample.h"

#include "capture/packetcopy.h"
#include "ipheader.h"
#include "packetfields.h"

#include <QtEndian>

std::optional<TTrafficSample> TrafficSampleOf(const std::uint8_t *bytes,
                                              std::size_t length,
                                              std::int64_t timestampUs,
                                              std::uint32_t frameLength)
{
    using namespace ipheader;
    if (length < std::size_t(MinimumHeaderLength) || bytes[VersionAndLengthOffset] >> 4 != 4)
        return std::nullopt;
    const std::size_t headerLength = std::size_t(bytes[VersionAndLengthOffset] & 0x0F) * 4;
    const std::uint16_t totalLength = qFromBigEndian<quint16>(bytes + TotalLengthOffset);
    if (headerLength < std::size_t(MinimumHeaderLength) || headerLength > length
        || (totalLength != 0 && totalLength < headerLength))
        return std::nullopt;
    const PacketFields fields = DecodeFields(bytes, length, timestampUs);
    TTrafficSample sample;
    sample.Source = TNetAddress::IPv4(fields.Source);
    sample.Destination = TNetAddress::IPv4(fields.Destination);
    sample.Protocol = std::uint8_t(fields.Protocol);
    sample.HasPorts = fields.SourcePort >= 0 && fields.DestinationPort >= 0;
    if (sample.HasPorts) {
        sample.SourcePort = std::uint16_t(fields.SourcePort);
        sample.DestinationPort = std::uint16_t(fields.DestinationPort);
    }
    sample.Bytes = frameLength;
    sample.TimestampUs = timestampUs;
    return sample;
}

std::optional<TTrafficSample> TrafficSampleOf(const PacketCopy &copy)
{
    return TrafficSampleOf(copy.Bytes, copy.Length, copy.TimestampUs, copy.FrameLength);
}
