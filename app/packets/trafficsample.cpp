// SPDX-License-Identifier: MIT
#include "trafficsample.h"

#include "capture/packetcopy.h"
#include "ipheader.h"
#include "packetfields.h"

#include <QtEndian>

namespace {

TTrafficSample SampleOf(const PacketFields &fields,
                        TNetAddress source,
                        TNetAddress destination,
                        std::int64_t timestampUs,
                        std::uint32_t frameLength)
{
    TTrafficSample sample;
    sample.Source = source;
    sample.Destination = destination;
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

// An IPv6 datagram counts with its whole fixed header and the protocol after its extension
// headers known.
std::optional<TTrafficSample> IPv6SampleOf(const std::uint8_t *bytes,
                                           std::size_t length,
                                           std::int64_t timestampUs,
                                           std::uint32_t frameLength)
{
    const PacketFields fields = DecodeFields(bytes, length, timestampUs);
    if (!fields.HasDestination || fields.Protocol < 0)
        return std::nullopt;
    return SampleOf(fields, TNetAddress::IPv6(fields.Source6),
                    TNetAddress::IPv6(fields.Destination6), timestampUs, frameLength);
}

} // namespace

std::optional<TTrafficSample> TrafficSampleOf(const std::uint8_t *bytes,
                                              std::size_t length,
                                              std::int64_t timestampUs,
                                              std::uint32_t frameLength)
{
    using namespace ipheader;
    if (length > 0 && bytes[VersionAndLengthOffset] >> 4 == 6)
        return IPv6SampleOf(bytes, length, timestampUs, frameLength);
    if (length < std::size_t(MinimumHeaderLength) || bytes[VersionAndLengthOffset] >> 4 != 4)
        return std::nullopt;
    const std::size_t headerLength = std::size_t(bytes[VersionAndLengthOffset] & 0x0F) * 4;
    const std::uint16_t totalLength = qFromBigEndian<quint16>(bytes + TotalLengthOffset);
    if (headerLength < std::size_t(MinimumHeaderLength) || headerLength > length
        || (totalLength != 0 && totalLength < headerLength))
        return std::nullopt;
    const PacketFields fields = DecodeFields(bytes, length, timestampUs);
    return SampleOf(fields, TNetAddress::IPv4(fields.Source), TNetAddress::IPv4(fields.Destination),
                    timestampUs, frameLength);
}

std::optional<TTrafficSample> TrafficSampleOf(const PacketCopy &copy)
{
    return TrafficSampleOf(copy.Bytes, copy.Length, copy.TimestampUs, copy.FrameLength);
}
