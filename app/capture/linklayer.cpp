// SPDX-License-Identifier: MIT
#include "linklayer.h"

#include <QtEndian>

#include <pcap/dlt.h>

namespace {

// Strips the link-layer header from a captured frame and returns a view of the IPv4 datagram
// behind it. FindIPv4Datagram picks a parser by link type; the parser checks the captured length
// before it reads a header field, then the protocol, and returns an empty result when either does
// not fit. Nothing is copied, so a result points into the caller's frame and lasts only as long as
// that does.
constexpr std::uint16_t EtherTypeIPv4 = 0x0800;
constexpr std::uint16_t EtherTypeVlan = 0x8100;
constexpr std::uint16_t EtherTypeQinQ = 0x88A8;
constexpr std::uint16_t EtherTypeQinQOld = 0x9100;
constexpr std::uint32_t AddressFamilyInet = 2; // AF_INET in every BSD loopback header
constexpr std::size_t EthernetHeaderLength = 14;
constexpr std::size_t VlanTagLength = 4;
constexpr std::size_t CookedV1HeaderLength = 16;
constexpr std::size_t CookedV2HeaderLength = 20;
constexpr std::size_t LoopbackHeaderLength = 4;

// A frame that ends exactly at its header gives no datagram, so a non-null result has at least one
// byte.
IPv4Datagram After(const std::uint8_t *frame, std::size_t captured, std::size_t headerLength)
{
    if (captured <= headerLength)
        return {};
    return {frame + headerLength, captured - headerLength};
}

// The type field is at offset 12 in a plain frame, and each VLAN tag moves it on by 4. With one
// tag, 0x8100 is read at 12 and 0x0800 at 16, so the datagram starts at 18. The loop ends at the
// first type that is not a tag, or when the captured bytes run out.
IPv4Datagram FromEthernet(const std::uint8_t *frame, std::size_t captured)
{
    std::size_t typeOffset = EthernetHeaderLength - 2;
    while (typeOffset + 2 <= captured) {
        const std::uint16_t type = qFromBigEndian<quint16>(frame + typeOffset);
        if (type == EtherTypeIPv4)
            return After(frame, captured, typeOffset + 2);
        if (type != EtherTypeVlan && type != EtherTypeQinQ && type != EtherTypeQinQOld)
            return {};
        typeOffset += VlanTagLength;
    }
    return {};
}

IPv4Datagram FromRawIP(const std::uint8_t *frame, std::size_t captured)
{
    // Raw IP carries IPv4 and IPv6 alike; the version nibble tells them apart.
    if (captured == 0 || frame[0] >> 4 != 4)
        return {};
    return {frame, captured};
}

// The bytes 02 00 00 00 read as 2 in little-endian order and pass only with hostOrder; 00 00 00 02
// passes either way.
IPv4Datagram FromBsdLoopback(const std::uint8_t *frame, std::size_t captured, bool hostOrder)
{
    if (captured < LoopbackHeaderLength)
        return {};
    const std::uint32_t big = qFromBigEndian<quint32>(frame);
    const std::uint32_t little = qFromLittleEndian<quint32>(frame);
    // DLT_NULL stores the family in the capturing machine's byte order, which a file from
    // another machine does not tell; AF_INET is 2 everywhere, so either order is accepted.
    const bool inet = hostOrder ? (big == AddressFamilyInet || little == AddressFamilyInet)
                                : big == AddressFamilyInet;
    return inet ? After(frame, captured, LoopbackHeaderLength) : IPv4Datagram{};
}

} // namespace

IPv4Datagram FindIPv4Datagram(int linkType, const std::uint8_t *frame, std::size_t captured)
{
    switch (linkType) {
    case DLT_EN10MB:
        return FromEthernet(frame, captured);
    case DLT_LINUX_SLL:
        // The v1 header ends with its protocol field, at offset 14. The length is tested first so
        // that the read stays inside the frame.
        if (captured < CookedV1HeaderLength || qFromBigEndian<quint16>(frame + 14) != EtherTypeIPv4)
            return {};
        return After(frame, captured, CookedV1HeaderLength);
    case DLT_LINUX_SLL2:
        // The v2 header begins with the protocol field instead, so it is read at offset 0.
        if (captured < CookedV2HeaderLength || qFromBigEndian<quint16>(frame) != EtherTypeIPv4)
            return {};
        return After(frame, captured, CookedV2HeaderLength);
    case DLT_RAW:
    case DLT_IPV4:
        return FromRawIP(frame, captured);
    case DLT_NULL:
        return FromBsdLoopback(frame, captured, true);
    case DLT_LOOP:
        return FromBsdLoopback(frame, captured, false);
    default:
        return {};
    }
}

// Must list the same types as the switch in FindIPv4Datagram; a type added to one belongs in the
// other.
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
