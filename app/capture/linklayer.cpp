// SPDX-License-Identifier: MIT
#include "linklayer.h"

#include <QtEndian>

#include <pcap/dlt.h>

namespace {

// Strips the link-layer header from a captured frame and tells what the frame carries.
// FindNetworkDatagram picks a reader by link type; each reader finds the protocol in its own
// header, and all but the raw IP one finish in After, which checks that bytes remain. The results
// point into the caller's frame and copy nothing, so they are valid as long as that buffer is.
// Lengths count captured bytes up to the frame's end, so padding behind a short datagram is
// included.
constexpr std::uint16_t EtherTypeIPv4 = 0x0800;
constexpr std::uint16_t EtherTypeIPv6 = 0x86DD;
constexpr std::uint16_t EtherTypeArp = 0x0806;
constexpr std::uint16_t EtherTypeVlan = 0x8100;
constexpr std::uint16_t EtherTypeQinQ = 0x88A8;
constexpr std::uint16_t EtherTypeQinQOld = 0x9100;
constexpr std::uint32_t AddressFamilyInet = 2; // AF_INET in every BSD loopback header
// AF_INET6 differs between the BSDs: NetBSD and OpenBSD, FreeBSD and DragonFly, Darwin.
constexpr std::uint32_t AddressFamiliesInet6[] = {24, 28, 30};
constexpr std::size_t EthernetHeaderLength = 14;
constexpr std::size_t VlanTagLength = 4;
constexpr std::size_t CookedV1HeaderLength = 16;
constexpr std::size_t CookedV2HeaderLength = 20;
constexpr std::size_t LoopbackHeaderLength = 4;

TFrameKind KindOfEtherType(std::uint16_t type)
{
    switch (type) {
    case EtherTypeIPv4:
        return TFrameKind::IPv4;
    case EtherTypeIPv6:
        return TFrameKind::IPv6;
    case EtherTypeArp:
        return TFrameKind::Arp;
    default:
        return TFrameKind::Other;
    }
}

// The datagram after a link header of `headerLength` bytes; only IPv4 and IPv6 have one.
TNetworkDatagram
After(const std::uint8_t *frame, std::size_t captured, std::size_t headerLength, TFrameKind kind)
{
    // The kind is passed on even without a datagram, so a caller can still tell ARP from other
    // traffic.
    if (kind != TFrameKind::IPv4 && kind != TFrameKind::IPv6)
        return {nullptr, 0, kind};
    // A frame that ends exactly with its header has no datagram either, hence `<=`; this also
    // keeps the subtraction below from wrapping.
    if (captured <= headerLength)
        return {nullptr, 0, kind};
    return {frame + headerLength, captured - headerLength, kind};
}

TNetworkDatagram FromEthernet(const std::uint8_t *frame, std::size_t captured)
{
    // The type is the header's last two bytes, at offset 12. Each VLAN tag moves it by 4: with one
    // tag it is read at 16 and the datagram begins at 18.
    std::size_t typeOffset = EthernetHeaderLength - 2;
    while (typeOffset + 2 <= captured) {
        const std::uint16_t type = qFromBigEndian<quint16>(frame + typeOffset);
        if (type != EtherTypeVlan && type != EtherTypeQinQ && type != EtherTypeQinQOld)
            return After(frame, captured, typeOffset + 2, KindOfEtherType(type));
        typeOffset += VlanTagLength;
    }
    // The frame ended before a type that is not a tag was found.
    return {};
}

TNetworkDatagram FromCooked(const std::uint8_t *frame,
                            std::size_t captured,
                            std::size_t headerLength,
                            std::size_t typeOffset)
{
    // Covers the read of the type too, which lies inside the header in both versions: bytes 14 and
    // 15 of 16 in v1, 0 and 1 of 20 in v2.
    if (captured < headerLength)
        return {};
    return After(frame, captured, headerLength,
                 KindOfEtherType(qFromBigEndian<quint16>(frame + typeOffset)));
}

// Raw IP carries IPv4 and IPv6 alike (DLT_IPV4 IPv4 alone); the version nibble tells them
// apart.
TNetworkDatagram FromRawIP(const std::uint8_t *frame, std::size_t captured, bool ipv6Too)
{
    if (captured == 0)
        return {};
    // The high half of the first byte: 0x45 gives 4, 0x60 gives 6.
    const unsigned version = frame[0] >> 4;
    if (version == 4)
        return {frame, captured, TFrameKind::IPv4};
    if (version == 6 && ipv6Too)
        return {frame, captured, TFrameKind::IPv6};
    // An unknown version, or IPv6 where the link type admits IPv4 alone, is reported as Other.
    return {};
}

// The header is a 4-byte address family and nothing else. With hostOrder false, as for DLT_LOOP,
// it is read as big-endian alone.
TNetworkDatagram FromBsdLoopback(const std::uint8_t *frame, std::size_t captured, bool hostOrder)
{
    if (captured < LoopbackHeaderLength)
        return {};
    // The bytes 02 00 00 00 read as 0x02000000 big-endian and as 2 little-endian, so with
    // hostOrder they mean IPv4.
    const std::uint32_t big = qFromBigEndian<quint32>(frame);
    const std::uint32_t little = qFromLittleEndian<quint32>(frame);
    // DLT_NULL stores the family in the capturing machine's byte order, which a file from
    // another machine does not tell; the families' values are small, so either order is read.
    const auto is = [&](std::uint32_t family) {
        return big == family || (hostOrder && little == family);
    };
    TFrameKind kind = is(AddressFamilyInet) ? TFrameKind::IPv4 : TFrameKind::Other;
    for (const std::uint32_t family : AddressFamiliesInet6) {
        if (is(family))
            kind = TFrameKind::IPv6;
    }
    return After(frame, captured, LoopbackHeaderLength, kind);
}

} // namespace

TNetworkDatagram FindNetworkDatagram(int linkType, const std::uint8_t *frame, std::size_t captured)
{
    switch (linkType) {
    case DLT_EN10MB:
        return FromEthernet(frame, captured);
    case DLT_LINUX_SLL:
        return FromCooked(frame, captured, CookedV1HeaderLength, 14);
    case DLT_LINUX_SLL2:
        return FromCooked(frame, captured, CookedV2HeaderLength, 0);
    case DLT_RAW:
        return FromRawIP(frame, captured, true);
    case DLT_IPV4:
        return FromRawIP(frame, captured, false);
    case DLT_NULL:
        return FromBsdLoopback(frame, captured, true);
    case DLT_LOOP:
        return FromBsdLoopback(frame, captured, false);
    default:
        return {};
    }
}

// A frame that is IPv4 by its header but holds nothing after it passes the check and still gives a
// null pointer with length 0.
IPv4Datagram FindIPv4Datagram(int linkType, const std::uint8_t *frame, std::size_t captured)
{
    const TNetworkDatagram datagram = FindNetworkDatagram(linkType, frame, captured);
    if (datagram.Kind != TFrameKind::IPv4)
        return {};
    return {datagram.Bytes, datagram.Length};
}

// The list has to match the cases of FindNetworkDatagram: a type added there alone would still be
// reported as unknown here.
bool IsKnownLinkType(int linkType)
{
    switch (linkType) {
    case DLT_EN10MB:
    case DLT_LINUX_SLL:
    case DLT_LINUX_SLL2:
    case DLT_RAW:
    case DLT_IPV4:
    case DLT_NULL:
    case DLT_LOOP:
        return true;
    default:
        return false;
    }
}
