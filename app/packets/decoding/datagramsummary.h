// SPDX-License-Identifier: MIT
#pragma once

#include "packetfield.h"

#include <array>
#include <cstdint>
#include <string>

// What a datagram is, in the few values that its Info text and the display filter's decoded
// terms need, gathered as the decoders go. Decoding to a summary alone, with no tree, costs
// a fraction of a full decoding. A value the datagram does not hold stays -1 (or empty).
struct TDatagramSummary
{
    enum class TTransport : std::uint8_t { None, Tcp, Udp, Icmp, Igmp, Icmpv6, Esp, Other };

    int Version = -1;  // 4 or 6
    int Protocol = -1; // the IP header's protocol number; IPv6's after the extension headers
    int Ttl = -1;      // IPv4's time to live, IPv6's hop limit
    bool LaterFragment = false;       // a fragment past the first: no transport header in it
    bool FirstFragment = false;       // a first fragment of several
    std::uint32_t FragmentOffset = 0; // bytes
    TTransport Transport = TTransport::None;

    int TcpFlags = -1; // the twelve flag bits
    int TcpWindow = -1;
    int TcpMss = -1;
    std::int64_t PayloadLength = -1; // TCP or UDP payload bytes, as the headers count them

    int IcmpType = -1;
    int IcmpCode = -1;
    int IcmpIdent = -1; // echoes and the like
    int IcmpSeq = -1;
    // The datagram an ICMP error quotes: its version, protocol and addresses (network order; an
    // IPv4 address in the first four bytes), ports.
    int QuotedVersion = -1;
    int QuotedProtocol = -1;
    std::array<std::uint8_t, 16> QuotedSource{};
    std::array<std::uint8_t, 16> QuotedDestination{};
    int QuotedSourcePort = -1;
    int QuotedDestinationPort = -1;

    // The address an ICMPv6 message is about: the target of a neighbour solicitation,
    // advertisement or redirect, the group of a multicast listener message.
    bool HasIcmpv6Address = false;
    std::array<std::uint8_t, 16> Icmpv6Address{};
    std::int64_t EspSpi = -1;

    int IgmpType = -1;
    std::int64_t IgmpGroup = -1; // the four bytes, the first in the top byte

    bool Dns = false;
    bool DnsResponse = false;
    int DnsRcode = -1;
    int DnsQueryType = -1;
    std::string DnsName;   // the first question's name
    std::string DnsAnswer; // the first answer's data, as shown ("93.184.216.34", a name)

    int Problems = 0;
    TFieldProblem FirstProblem = TFieldProblem::None;
    bool BadChecksum = false;

    // Back to a summary of nothing. Copying empty texts in keeps the texts' room, with no
    // temporaries moved through (this runs once per row the display filter decodes).
    void Clear()
    {
        static const TDatagramSummary nothing;
        *this = nothing;
    }
};
