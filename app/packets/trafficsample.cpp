// SPDX-License-Identifier: MIT
#include "trafficsample.h"

#include "capture/ipv6header.h"
#include "capture/packetcopy.h"
#include "ipheader.h"
#include "packetfields.h"

#include <QtEndian>

#include <algorithm>

// Turns a received datagram, raw or already decoded, into the sample that the traffic totals
// count. The PacketCopy overload hands its parts to the raw-bytes one, which asks
// HasCountableHeader first and gives nothing if that fails, then decodes the fields and passes
// them on. The overload taking fields checks no header itself, so its caller must have done so.
bool HasCountableHeader(const std::uint8_t *bytes, std::size_t available, std::size_t length)
{
    using namespace ipheader;
    if (available > 0 && bytes[VersionAndLengthOffset] >> 4 == 6)
        return length >= std::size_t(ipv6header::HeaderLength)
               && WalkIPv6(bytes, std::min(available, length)).Protocol >= 0;
    // The length is tested first, so a datagram too short for an IPv4 header is refused before its
    // version is read here.
    if (length < std::size_t(MinimumHeaderLength) || bytes[VersionAndLengthOffset] >> 4 != 4)
        return false;
    // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 bytes.
    const std::size_t headerLength = std::size_t(bytes[VersionAndLengthOffset] & 0x0F) * 4;
    const std::uint16_t totalLength = qFromBigEndian<quint16>(bytes + TotalLengthOffset);
    return headerLength >= std::size_t(MinimumHeaderLength) && headerLength <= length
           && (totalLength == 0 || totalLength >= headerLength);
}

std::optional<TTrafficSample> TrafficSampleOf(const std::uint8_t *bytes,
                                              std::size_t length,
                                              std::int64_t timestampUs,
                                              std::uint32_t frameLength)
{
    if (!HasCountableHeader(bytes, length, length))
        return std::nullopt;
    return TrafficSampleOf(DecodeFields(bytes, length, timestampUs), frameLength);
}

TTrafficSample TrafficSampleOf(const PacketFields &fields, std::uint32_t frameLength)
{
    TTrafficSample sample;
    sample.Source
        = fields.IsIPv6() ? TNetAddress::IPv6(fields.Source6) : TNetAddress::IPv4(fields.Source);
    sample.Destination = fields.IsIPv6() ? TNetAddress::IPv6(fields.Destination6)
                                         : TNetAddress::IPv4(fields.Destination);
    sample.Protocol = std::uint8_t(fields.Protocol);
    // A negative port means none was read. Both ports of the sample then stay 0, so SameFlow still
    // matches two such datagrams with the same ends and protocol.
    sample.HasPorts = fields.SourcePort >= 0 && fields.DestinationPort >= 0;
    if (sample.HasPorts) {
        sample.SourcePort = std::uint16_t(fields.SourcePort);
        sample.DestinationPort = std::uint16_t(fields.DestinationPort);
    }
    sample.Bytes = frameLength;
    sample.TimestampUs = fields.TimestampUs;
    return sample;
}

std::optional<TTrafficSample> TrafficSampleOf(const PacketCopy &copy)
{
    return TrafficSampleOf(copy.Bytes, copy.Length, copy.TimestampUs, copy.FrameLength);
}
