// SPDX-License-Identifier: MIT
// The field decoder's crafted IPv6 datagrams: the fixed header, each extension header and
// chains of them, fragments first and later, AH, ESP, an unknown next header, ICMPv6 with
// echoes, errors and neighbour discovery, jumbograms and a payload length of 0, and cuts at
// every header boundary of a long chain.
#include "craftedpackets.h"
#include "fielddecodingcases.h"
#include "ipv6packets.h"

#include <deque>

namespace {

// Builds raw IPv6 datagrams in memory, each paired with the decoded fields, summary text and
// problem count expected for it. The bytes are made from the inside out: the transport or ICMPv6
// message first, then any extension headers in front of it, then the fixed header. Where a
// checksum is wanted, WithIpv6Checksums runs last, because it needs the finished chain and
// addresses. Several cases flip, cut or quote a datagram built earlier, and others refill a shared
// field struct, so moving a case can change the bytes of those after it.
QByteArray Flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0xFF);
    return bytes;
}

QByteArray Hex(const char *digits)
{
    // Two digits make one byte, so "1100" gives 0x11 and 0x00: next header 17 and a length byte of
    // 0 when it opens an extension header.
    return QByteArray::fromHex(digits);
}

// A name made at run time, kept for as long as the cases are.
const char *KeptName(const QByteArray &name)
{
    // FieldDecodingCase holds its name as a bare pointer, so the text needs an owner that outlives
    // the returned list. push_back on a deque leaves the existing elements where they are and
    // nothing is removed here, so pointers handed out earlier stay valid; another call for the
    // cases just adds more names.
    static std::deque<QByteArray> names;
    names.push_back(name);
    return names.back().constData();
}

// An ICMPv6 message: type, code, the checksum's place, then `rest`.
QByteArray Icmpv6(std::uint8_t type, std::uint8_t code, const QByteArray &rest)
{
    // The checksum cannot be settled here: ICMPv6 sums a pseudo-header that holds both addresses,
    // so WithIpv6Checksums writes it once the datagram is complete.
    return ControlMessage(type, code, rest);
}

QByteArray Udp6(std::uint16_t source, std::uint16_t destination, const QByteArray &payload)
{
    return UdpDatagram(source, destination, payload);
}

} // namespace

QList<FieldDecodingCase> Ipv6FieldDecodingCases()
{
    QList<FieldDecodingCase> cases;
    // The adder keeps a reference to this list and each << fills the last case in it, chosen by
    // the operand's type. add(name) therefore has to come first, and a part left out keeps its
    // empty or zero value.
    TFieldCaseAdder add(cases);

    const QByteArray udp = WithIpv6Checksums(Ipv6Datagram(17, Udp6(40000, 9, "hello")));
    // The payload length counts what follows the fixed header: 8 bytes of UDP header and 5 of
    // "hello" make 13. "ip.version=" checks that no IPv4 field turns up.
    add("ipv6 udp") << udp << QStringList{"ipv6.version=6",       "ipv6.tclass=0x00000000",
                                          "ipv6.tclass.dscp=0",   "ipv6.flow=0x012345",
                                          "ipv6.plen=13",         "ipv6.nxt=17",
                                          "ipv6.hlim=64",         "ipv6.src=2001:db8::1",
                                          "ipv6.dst=2001:db8::2", "ip.version=",
                                          "udp.srcport=40000",    "udp.dstport=9",
                                          "udp.length=13",        "udp.checksum.status=1"}
                    << "5 bytes" << 0;
    // The UDP header starts at byte 40 and its checksum is at 6 and 7 within it, so byte 47 is the
    // checksum's low byte. Flipping it leaves the ports, length and payload as they were.
    add("ipv6 udp, checksum wrong") << Flipped(udp, 47) << QStringList{"udp.checksum.status=0"}
                                    << "5 bytes · suma de control incorrecta" << 1;
    // Bytes 46 and 47 are the whole UDP checksum; `udp` itself must stay intact, as later cases
    // use it again.
    QByteArray zero = udp;
    zero[46] = 0;
    zero[47] = 0;
    // IPv6 has no "no checksum": a UDP checksum of 0 is wrong.
    add("ipv6 udp, checksum 0") << zero << QStringList{"udp.checksum.status=4"}
                                << "5 bytes · suma de control incorrecta" << 1;
    // The array has 59 bytes but the datagram ends at 40 + 13 = 53. The six extra bytes must count
    // neither as payload nor in the checksum, and they are no problem.
    add("ipv6 udp, padding after the datagram")
        << udp + QByteArray(6, '\0') << QStringList{"ipv6.plen=13", "udp.checksum.status=1"}
        << "5 bytes" << 0;

    Ipv6Fields classed;
    // 0xB9 is 10111001 in binary: the upper six bits give DSCP 46 and the lower two give ECN 1.
    classed.TrafficClass = 0xB9; // EF, ECT(1)
    // Uses the full 20 bits of the field, so a label that ran into the traffic class would show in
    // both expected values.
    classed.FlowLabel = 0xABCDE;
    classed.Payload = Udp6(1, 2, "c");
    add("ipv6 traffic class and flow label")
        << WithIpv6Checksums(BuildIpv6(classed))
        << QStringList{"ipv6.tclass=0x000000b9", "ipv6.tclass.dscp=46", "ipv6.tclass.ecn=1",
                       "ipv6.flow=0x0abcde"}
        << "1 byte" << 0;

    // The options take 4 + 2 + 10 + 1 + 3 = 20 bytes, so the TCP header is 40 bytes long. With no
    // data after it, the payload length is 40 too.
    add("ipv6 tcp syn") << WithIpv6Checksums(
        Ipv6Datagram(6, TcpSegment(40000, 80, 1000, 0, 0x002, 65495, SynOptions())))
                        << QStringList{"ipv6.nxt=6",
                                       "ipv6.plen=40",
                                       "tcp.srcport=40000",
                                       "tcp.hdr_len=40",
                                       "tcp.options.mss_val=1460",
                                       "tcp.checksum.status=1",
                                       "tcp.len=0"}
                        << "SYN · ven 65495 · MSS 1460" << 0;

    // Extension headers, one at a time.
    const QByteArray alert = Ipv6Option(5, Be16(0));
    // The alert option takes 4 bytes and the header's own two make 6, so OptionsHeader appends a
    // PadN with no data. That is the second option expected, type 0x01 with length 0. The payload
    // length is 8 + 9 = 17.
    add("hop-by-hop: router alert")
        << WithIpv6Checksums(Ipv6Datagram(0, HopByHopHeader(17, alert) + Udp6(40000, 9, "x")))
        << QStringList{"ipv6.nxt=0",
                       "ipv6.plen=17",
                       "ipv6.hopopts.nxt=17",
                       "ipv6.hopopts.len=0",
                       "ipv6.hopopts.len_oct=8",
                       "ipv6.opt.type=0x05|0x01",
                       "ipv6.opt.type.action=0|0",
                       "ipv6.opt.type.change=0|0",
                       "ipv6.opt.type.rest=0x05|0x01",
                       "ipv6.opt.length=2|0",
                       "ipv6.opt.router_alert=0",
                       "udp.srcport=40000",
                       "udp.checksum.status=1"}
        << "1 byte" << 0;
    // The options take 3 + 1 + 3 + 7 = 14 bytes, which with the first two fill 16 exactly, so no
    // padding is added. Pad1 is a lone type byte without a length, hence three lengths for four
    // types. The low five bits of 0x3E give the rest value 0x1e.
    add("destination options: unknown and experimental options, Pad1 and PadN")
        << WithIpv6Checksums(Ipv6Datagram(
               60, DestinationOptionsHeader(17, Ipv6Option(0x12, "\xAA") + Hex("00")
                                                    + Ipv6Option(0x3E, "\xBB")
                                                    + Ipv6Option(1, QByteArray(5, '\0')))
                       + Udp6(3, 4, "u")))
        << QStringList{"ipv6.dstopts.nxt=17",      "ipv6.dstopts.len=1",
                       "ipv6.dstopts.len_oct=16",  "ipv6.opt.type=0x12|0x00|0x3e|0x01",
                       "ipv6.opt.length=1|1|5",    "ipv6.opt.type.rest=0x12|0x1e|0x01",
                       "ipv6.opt.unknown=aa",      "ipv6.opt.experimental=bb",
                       "ipv6.opt.padn=0000000000", "udp.checksum.status=1"}
        << "1 byte" << 0;
    // The header says 8 bytes and has them, but its option claims 9 bytes of value where only 4
    // are left. Without a UDP header behind it there is no checksum to fill in.
    add("destination options: an option past its header")
        << Ipv6Datagram(60, Hex("1100") + Ipv6Option(0x3E, QByteArray(9, 'o')).left(6))
        << QStringList{"ipv6.dstopts.len_oct=8", "ipv6.opt.type=0x3e", "ipv6.opt.length=9",
                       "udp.srcport="}
        << "opción que sobrepasa su cabecera" << 2; // and no room for UDP after it

    const QByteArray via = Ipv6Address("2001:db8::99");
    // One segment is left, so the checksum covers the last address in the header, 2001:db8::99,
    // and not the fixed header's destination. The header is 4 + 4 + 16 = 24 bytes, which gives a
    // length byte of 24 / 8 - 1 = 2.
    add("routing type 0, checksum to the final destination")
        << WithIpv6Checksums(Ipv6Datagram(43, RoutingHeader(17, 0, 1, QByteArray(4, '\0') + via)
                                                  + Udp6(1, 2, "r")))
        << QStringList{"ipv6.routing.nxt=17",
                       "ipv6.routing.len=2",
                       "ipv6.routing.len_oct=24",
                       "ipv6.routing.type=0",
                       "ipv6.routing.segleft=1",
                       "ipv6.routing.src.reserved=00000000",
                       "ipv6.routing.src.addr=2001:db8::99",
                       "udp.checksum.status=1"}
        << "1 byte" << 0;
    // The same 24-byte layout as type 0, but its single address is read as a home address. The
    // checksum again takes that address as the destination.
    add("routing type 2 (mobile IPv6)")
        << WithIpv6Checksums(Ipv6Datagram(
               43, RoutingHeader(17, 2, 1, QByteArray(4, '\0') + Ipv6Address("2001:db8::77"))
                       + Udp6(1, 2, "m")))
        << QStringList{"ipv6.routing.type=2", "ipv6.routing.mipv6.reserved=00000000",
                       "ipv6.routing.mipv6.home_address=2001:db8::77", "udp.checksum.status=1"}
        << "1 byte" << 0;
    // Segment routing lists its segments in reverse, so the final destination is the first
    // address, 2001:db8::5, and the checksum uses that one. The four bytes before the list are
    // last entry 1, flags 0 and a two-byte tag of 0.
    add("routing type 4 (segment routing)")
        << WithIpv6Checksums(Ipv6Datagram(
               43, RoutingHeader(17, 4, 1, Hex("01000000") + Ipv6Address("2001:db8::5") + via)
                       + Udp6(1, 2, "s")))
        << QStringList{"ipv6.routing.type=4",
                       "ipv6.routing.srh.last_entry=1",
                       "ipv6.routing.srh.flags=0x00",
                       "ipv6.routing.srh.tag=0000",
                       "ipv6.routing.srh.addr=2001:db8::5|2001:db8::99",
                       "udp.checksum.status=1"}
        << "1 byte" << 0;
    // Twelve bytes of data after the four fixed ones make 16, a multiple of 8 as the length byte
    // requires. No segments are left, so the checksum keeps the fixed header's destination.
    add("routing of an unknown type")
        << WithIpv6Checksums(Ipv6Datagram(
               43, RoutingHeader(17, 253, 0, Hex("0102030405060708090a0b0c")) + Udp6(1, 2, "t")))
        << QStringList{"ipv6.routing.type=253",
                       "ipv6.routing.unknown_data=0102030405060708090a0b0c",
                       "udp.checksum.status=1"}
        << "1 byte" << 0;

    // The whole datagram's UDP checksum, which the first fragment carries.
    const QByteArray whole
        = WithIpv6Checksums(Ipv6Datagram(17, Udp6(5000, 6000, QByteArray(32, 'A')))).mid(40);
    // `whole` is a 40-byte UDP datagram without its IPv6 header. Its first 24 bytes carry the UDP
    // header and 16 bytes of data, so the summary's 32 bytes come from the UDP length, 40 - 8. The
    // checksum covers bytes that are not in this fragment, hence status 2 instead of a mismatch.
    add("first fragment")
        << Ipv6Datagram(44, FragmentHeader(17, 0, true, 0xDEADBEEF) + whole.left(24))
        << QStringList{"ipv6.fraghdr.nxt=17",   "ipv6.fraghdr.reserved_octet=0x00",
                       "ipv6.fraghdr.offset=0", "ipv6.fraghdr.reserved_bits=0",
                       "ipv6.fraghdr.more=1",   "ipv6.fraghdr.ident=0xdeadbeef",
                       "udp.srcport=5000",      "udp.length=40",
                       "udp.checksum.status=2"}
        << "32 bytes · primer fragmento" << 0;
    // Starts where the first fragment stopped: byte 24 is 3 in the field's 8-byte units. What
    // follows is the middle of the payload, so reading ports or a length from it would be wrong.
    add("later fragment") << Ipv6Datagram(44,
                                          FragmentHeader(17, 24, false, 0xDEADBEEF) + whole.mid(24))
                          << QStringList{"ipv6.fraghdr.offset=3", "ipv6.fraghdr.more=0",
                                         "udp.srcport=", "udp.length="}
                          << "fragmento, desplazamiento 24" << 0;
    // Offset 0 with no more fragments to come means the whole datagram is here, so its checksum is
    // both filled in and verified, unlike in the two fragments above.
    add("atomic fragment") << WithIpv6Checksums(
        Ipv6Datagram(44, FragmentHeader(17, 0, false, 7) + Udp6(1, 2, "a")))
                           << QStringList{"ipv6.fraghdr.more=0", "udp.checksum.status=1"}
                           << "1 byte" << 0;

    // The header's length is in 4-byte words less 2: 12 fixed bytes and 12 of check value are 6
    // words, so the field holds 4.
    add("authentication header, then UDP")
        << WithIpv6Checksums(
               Ipv6Datagram(51, AuthenticationHeader(17, 0x1000, 7, 12) + Udp6(7, 8, "ah")))
        << QStringList{"ah.next_header=17", "ah.length=4",
                       "ah.reserved=0000",  "ah.spi=0x00001000",
                       "ah.sequence=7",     "ah.icv=5a5a5a5a5a5a5a5a5a5a5a5a",
                       "udp.srcport=7",     "udp.checksum.status=1"}
        << "2 bytes" << 0;
    // A length byte of 0 means (0 + 2) * 4 = 8 bytes, less than the 12 that the fixed fields need.
    // The SPI is expected to be absent although its four bytes are there, and the UDP header
    // behind is not to be read.
    add("authentication header shorter than its fields")
        << Ipv6Datagram(51, Hex("1100000000001000") + Udp6(7, 8, "ah"))
        << QStringList{"ah.next_header=17", "ah.length=0", "ah.spi=", "udp.srcport="}
        << "longitud incorrecta" << 1;
    // After the SPI and sequence number the rest of ESP is opaque, so no ports may be read from
    // it. There is no upper-layer checksum to fill in either.
    add("esp") << Ipv6Datagram(50, Be32(0x2000) + Be32(9) + QByteArray(20, '\x22'))
               << QStringList{"esp.spi=0x00002000", "esp.sequence=9", "udp.srcport="}
               << "ESP SPI 0x00002000" << 0;
    // With no options given, the destination options header is still 8 bytes, its last six being
    // PadN, so the SPI starts at byte 48.
    add("esp after a destination options header")
        << Ipv6Datagram(60, DestinationOptionsHeader(50, {}) + Be32(0x77) + Be32(1)
                                + QByteArray(8, 'e'))
        << QStringList{"ipv6.dstopts.nxt=50", "esp.spi=0x00000077"} << "ESP SPI 0x00000077" << 0;
    // Next header 59 says nothing follows; the four bytes present count in the payload length but
    // are not to be decoded.
    add("no next header") << Ipv6Datagram(59, Hex("01020304"))
                          << QStringList{"ipv6.nxt=59", "ipv6.plen=4"} << "IPv6-NoNxt" << 0;
    // 253 is for experiments: not on the list of extension headers, so it is what is carried.
    add("an unknown next header is not an extension")
        << Ipv6Datagram(253, Hex("11000000000000000102"))
        << QStringList{"ipv6.nxt=253", "ipv6.hopopts.nxt=", "udp.srcport="} << "" << 0;
    // Hop-by-hop options belong straight after the fixed header. Here they come second, and the
    // case expects them and the UDP behind them to be read with no problem counted.
    add("hop-by-hop after another header")
        << WithIpv6Checksums(Ipv6Datagram(60, DestinationOptionsHeader(0, {})
                                                  + HopByHopHeader(17, {}) + Udp6(1, 2, "h")))
        << QStringList{"ipv6.dstopts.nxt=0", "ipv6.hopopts.nxt=17", "udp.checksum.status=1"}
        << "1 byte" << 0;

    // A long chain: hop-by-hop, routing, fragment (atomic), destination options, AH, TCP.
    const QByteArray chain
        = HopByHopHeader(43, alert)
          + RoutingHeader(44, 0, 0, QByteArray(4, '\0') + Ipv6Address("2001:db8::3"))
          + FragmentHeader(60, 0, false, 0x55) + DestinationOptionsHeader(51, {})
          + AuthenticationHeader(6, 0x99, 1, 12)
          + TcpSegment(443, 50000, 1, 1, 0x018, 512, {}, "data");
    // The headers take 8, 24, 8, 8 and 24 bytes, so TCP starts at 40 + 72 = 112 and the datagram
    // is 136 bytes long. The routing header has no segments left and the fragment header is
    // atomic, so the checksum is computed to the fixed header's destination.
    const QByteArray chained = WithIpv6Checksums(Ipv6Datagram(0, chain));
    add("chain of every extension header")
        << chained
        << QStringList{"ipv6.nxt=0",          "ipv6.hopopts.nxt=43", "ipv6.routing.nxt=44",
                       "ipv6.fraghdr.nxt=60", "ipv6.dstopts.nxt=51", "ah.next_header=6",
                       "tcp.srcport=443",     "tcp.len=4",           "tcp.checksum.status=1"}
        << "PSH+ACK · 4 bytes" << 0;
    // Cut at each boundary: the headers before the cut are read, the next one is missing.
    struct TBoundary
    {
        // Counted from the start of the datagram, so the 40 bytes of the fixed header are
        // included.
        int At;
        const char *Last; // a field of the last header read whole
        const char *Next; // a field of the header cut off
    };
    // Each offset is the one before plus the size of the header between them, as in 48 + 24 = 72
    // for routing. Changing a header's size in `chain` means changing the offsets after it.
    const TBoundary boundaries[] = {
        {40, "ipv6.nxt=0", "ipv6.hopopts.nxt="},
        {48, "ipv6.hopopts.nxt=43", "ipv6.routing.nxt="},
        {72, "ipv6.routing.nxt=44", "ipv6.fraghdr.nxt="},
        {80, "ipv6.fraghdr.nxt=60", "ipv6.dstopts.nxt="},
        {88, "ipv6.dstopts.nxt=51", "ah.next_header="},
        {112, "ah.next_header=6", "tcp.srcport="},
    };
    for (const TBoundary &boundary : boundaries) {
        // The cut is made after the checksums were written, so the kept bytes are the same as in
        // the whole chain and only the end is missing.
        add(KeptName("chain cut at byte " + QByteArray::number(boundary.At)))
            << chained.left(boundary.At)
            << QStringList{QString::fromLatin1(boundary.Last), QString::fromLatin1(boundary.Next)}
            << (boundary.At < 112 ? "faltan bytes" : "faltan bytes") << 2;
    }
    // The routing header starts at 48, so 12 of its 24 bytes remain: four fixed, four reserved and
    // four of the address. A partial address must not be reported.
    add("chain cut inside the routing header")
        << chained.left(60)
        << QStringList{"ipv6.routing.nxt=44",    "ipv6.routing.type=0",
                       "ipv6.routing.segleft=0", "ipv6.routing.src.reserved=00000000",
                       "ipv6.routing.src.addr=", "ipv6.fraghdr.nxt="}
        << "faltan bytes" << 2;
    // The source address ends at byte 24 and is complete, while only 6 of the destination's 16
    // bytes are left.
    add("cut inside the fixed header")
        << udp.left(30)
        << QStringList{"ipv6.version=6", "ipv6.plen=13", "ipv6.src=2001:db8::1",
                       "ipv6.dst=", "udp.srcport="}
        << "faltan bytes" << 1;

    // Jumbograms: a payload length of 0 and the hop-by-hop option that tells it.
    const QByteArray large(70000, 'J');
    // 70000 bytes of data cannot be told in a 16-bit length, which is what calls for the jumbo
    // option.
    const QByteArray jumboTcp = TcpSegment(40000, 80, 1, 1, 0x018, 512, {}, large);
    Ipv6Fields jumbo;
    jumbo.NextHeader = 0;
    // Set explicitly because a negative value makes BuildIpv6 use the payload's size, and 70028
    // cut to 16 bits would be 4492. The later jumbo cases rely on this 0 staying in the struct.
    jumbo.PayloadLength = 0;
    jumbo.Payload
        = HopByHopHeader(6, Ipv6Option(0xC2, Be32(std::uint32_t(8 + jumboTcp.size())))) + jumboTcp;
    // The option counts everything after the fixed header, its own 8-byte header included: 8 + 20
    // + 70000 = 70028. With 4 bytes of value the option takes 6, so the hop-by-hop header needs no
    // padding.
    add("jumbogram, TCP") << WithIpv6Checksums(BuildIpv6(jumbo))
                          << QStringList{"ipv6.plen=0", "ipv6.opt.type=0xc2",
                                         "ipv6.opt.jumbo=70028", "tcp.len=70000",
                                         "tcp.checksum.status=1"}
                          << "PSH+ACK · 70000 bytes" << 0;
    // UDP's length field is 0 in a jumbogram: the payload's length counts.
    const QByteArray jumboUdp = Be16(1) + Be16(2) + Be16(0) + Be16(0) + large;
    jumbo.NextHeader = 0;
    jumbo.Payload
        = HopByHopHeader(17, Ipv6Option(0xC2, Be32(std::uint32_t(8 + jumboUdp.size())))) + jumboUdp;
    // The option tells 8 + 8 + 70000 = 70016. The checksum's pseudo-header takes the real size,
    // 70008, since the UDP length field is 0.
    add("jumbogram, UDP") << WithIpv6Checksums(BuildIpv6(jumbo))
                          << QStringList{"ipv6.opt.jumbo=70016", "udp.length=0",
                                         "udp.checksum.status=1"}
                          << "70000 bytes" << 0;
    Ipv6Fields offload;
    offload.NextHeader = 6;
    offload.PayloadLength = 0;
    offload.Payload = TcpSegment(40000, 80, 1, 1, 0x018, 512, {}, QByteArray(100, 'Q'));
    // With neither a payload length nor a jumbo option, the bytes present are all there is to go
    // by: 20 of header and 100 of data. The checksum is expected as unverified, status 2, although
    // WithIpv6Checksums writes one.
    add("payload length 0 without a jumbo option (offload)")
        << WithIpv6Checksums(BuildIpv6(offload))
        << QStringList{"ipv6.plen=0", "tcp.len=100", "tcp.checksum.status=2"}
        << "PSH+ACK · 100 bytes" << 0;
    // The value is right for these bytes, 8 + 8 + 10 = 26, but a jumbo length must exceed 65535.
    // One problem is expected, and UDP is still to be decoded.
    jumbo.Payload = HopByHopHeader(17, Ipv6Option(0xC2, Be32(26))) + Udp6(1, 2, "tenbytes..");
    add("jumbo option below 65536")
        << WithIpv6Checksums(BuildIpv6(jumbo)) << QStringList{"ipv6.opt.jumbo=26", "udp.srcport=1"}
        << "10 bytes · longitud incorrecta" << 1;

    // ICMPv6.
    const QByteArray echo
        = WithIpv6Checksums(Ipv6Datagram(58, Icmpv6(128, 0, Be16(0x1C46) + Be16(3) + "ping")));
    // "icmp.type=" checks that the message is not also decoded under the ICMPv4 names.
    add("icmpv6 echo request") << echo
                               << QStringList{"ipv6.nxt=58",
                                              "icmpv6.type=128",
                                              "icmpv6.code=0",
                                              "icmpv6.echo.identifier=0x1c46",
                                              "icmpv6.echo.sequence_number=3",
                                              "icmpv6.checksum.status=1",
                                              "icmp.type="}
                               << "solicitud de eco id 0x1c46 sec 3" << 0;
    // The addresses are swapped as in a real answer, while the identifier and sequence number stay
    // those of the request.
    add("icmpv6 echo reply") << WithIpv6Checksums(Ipv6Datagram(
        58, Icmpv6(129, 0, Be16(0x1C46) + Be16(3) + "ping"), "2001:db8::2", "2001:db8::1"))
                             << QStringList{"icmpv6.type=129", "icmpv6.checksum.status=1"}
                             << "respuesta de eco id 0x1c46 sec 3" << 0;
    // The ICMPv6 checksum is at bytes 42 and 43, so this flips its low byte and the echo fields
    // stay readable.
    add("icmpv6 echo, checksum wrong")
        << Flipped(echo, 43) << QStringList{"icmpv6.checksum.status=0"}
        << "solicitud de eco id 0x1c46 sec 3 · suma de control incorrecta" << 1;

    const QByteArray target = Ipv6Address("fe80::1");
    // The neighbour discovery cases below share this struct and set only what differs, so the hop
    // limit, next header and sometimes an address carry over from one to the next.
    Ipv6Fields nd;
    nd.Source = "fe80::2";
    // The solicited-node multicast address of fe80::1: ff02::1:ff00:0 with the target's last 24
    // bits, 00:0001, put in.
    nd.Destination = "ff02::1:ff00:1";
    // Neighbour discovery requires 255, which shows that no router forwarded the packet.
    nd.HopLimit = 255;
    nd.NextHeader = 58;
    // The option is type 1, length 1 in units of 8 bytes, then a 6-byte link address. In a
    // solicitation type 1 is the sender's own address.
    nd.Payload = Icmpv6(135, 0, QByteArray(4, '\0') + target + Hex("0101020000000002"));
    add("neighbour solicitation") << WithIpv6Checksums(BuildIpv6(nd))
                                  << QStringList{"ipv6.hlim=255",
                                                 "icmpv6.type=135",
                                                 "icmpv6.reserved=00000000",
                                                 "icmpv6.nd.ns.target_address=fe80::1",
                                                 "icmpv6.opt.type=1",
                                                 "icmpv6.opt.length=1",
                                                 "icmpv6.opt.linkaddr=02:00:00:00:00:02",
                                                 "icmpv6.opt.src_linkaddr=02:00:00:00:00:02",
                                                 "icmpv6.checksum.status=1"}
                                  << "solicitud de vecino fe80::1" << 0;
    nd.Destination = "fe80::2";
    nd.Source = "fe80::1";
    // The top three bits of the word are router, solicited and override, so 0x60000000 sets the
    // last two. Option type 2 holds the target's link address, hence no source one is expected.
    nd.Payload = Icmpv6(136, 0, Be32(0x60000000) + target + Hex("0201020000000001"));
    add("neighbour advertisement") << WithIpv6Checksums(BuildIpv6(nd))
                                   << QStringList{"icmpv6.nd.na.flag=0x60000000",
                                                  "icmpv6.nd.na.flag.r=0",
                                                  "icmpv6.nd.na.flag.s=1",
                                                  "icmpv6.nd.na.flag.o=1",
                                                  "icmpv6.nd.na.flag.rsv=0",
                                                  "icmpv6.nd.na.target_address=fe80::1",
                                                  "icmpv6.opt.target_linkaddr=02:00:00:00:00:01",
                                                  "icmpv6.opt.src_linkaddr="}
                                   << "anuncio de vecino fe80::1" << 0;
    nd.Destination = "ff02::1";
    // After the fixed fields come two options. The prefix option has length 4, that is 32 bytes: 4
    // + 4 + 4 + 4 + 16, with 0x40 as prefix length 64 and 0xc0 setting both flags. The MTU option
    // is 8 bytes, length 1.
    nd.Payload = Icmpv6(134, 0,
                        QByteArray(1, 64) + Hex("c0") + Be16(1800) + Be32(0) + Be32(0)
                            + Hex("030440c0") + Be32(86400) + Be32(14400) + Be32(0)
                            + Ipv6Address("2001:db8:1::") + Hex("05010000") + Be32(1500));
    add("router advertisement with prefix and MTU")
        << WithIpv6Checksums(BuildIpv6(nd))
        << QStringList{"icmpv6.type=134",
                       "icmpv6.nd.ra.cur_hop_limit=64",
                       "icmpv6.nd.ra.flag=0xc0",
                       "icmpv6.nd.ra.flag.m=1",
                       "icmpv6.nd.ra.flag.o=1",
                       "icmpv6.nd.ra.flag.prf=0",
                       "icmpv6.nd.ra.router_lifetime=1800",
                       "icmpv6.nd.ra.reachable_time=0",
                       "icmpv6.opt.type=3|5",
                       "icmpv6.opt.length=4|1",
                       "icmpv6.opt.prefix.length=64",
                       "icmpv6.opt.prefix.flag=0xc0",
                       "icmpv6.opt.prefix.flag.l=1",
                       "icmpv6.opt.prefix.flag.a=1",
                       "icmpv6.opt.prefix.valid_lifetime=86400",
                       "icmpv6.opt.prefix.preferred_lifetime=14400",
                       "icmpv6.opt.prefix=2001:db8:1::",
                       "icmpv6.opt.mtu=1500",
                       "icmpv6.checksum.status=1"}
        << "anuncio de router" << 0;
    nd.Source = "fe80::2";
    nd.Destination = "ff02::2";
    nd.Payload = Icmpv6(133, 0, QByteArray(4, '\0'));
    add("router solicitation") << WithIpv6Checksums(BuildIpv6(nd))
                               << QStringList{"icmpv6.type=133", "icmpv6.reserved=00000000"}
                               << "solicitud de router" << 0;
    // A length of 0 would move a reader of the options on by no bytes, so it has to stop there.
    // The target address before the option is still expected, with one problem counted.
    nd.Payload = Icmpv6(135, 0, QByteArray(4, '\0') + target + Hex("0100020000000002"));
    add("neighbour option of length 0") << WithIpv6Checksums(BuildIpv6(nd))
                                        << QStringList{"icmpv6.opt.type=1", "icmpv6.opt.length=0"}
                                        << "solicitud de vecino fe80::1 · longitud incorrecta" << 1;

    // Runs from ::2 to ::1, opposite to the errors that quote it, as an error goes back to the
    // sender. It is 40 + 8 + 5 = 53 bytes and carries its own valid checksum.
    const QByteArray offending = WithIpv6Checksums(
        Ipv6Datagram(17, Udp6(40000, 9, "query"), "2001:db8::2", "2001:db8::1"));
    // `word` must be 4 bytes, because the quoted datagram starts 8 bytes into an ICMPv6 error. Its
    // meaning depends on the type: an MTU, a pointer or unused zeros.
    const auto error = [&](std::uint8_t type, std::uint8_t code, const QByteArray &word) {
        return WithIpv6Checksums(Ipv6Datagram(58, Icmpv6(type, code, word + offending)));
    };
    // Fields found in both the outer and the quoted header give two values, outer first: next
    // header 58, then 17.
    add("packet too big, quoting UDP")
        << error(2, 0, Be32(1280))
        << QStringList{"icmpv6.type=2",           "icmpv6.mtu=1280",
                       "ipv6.nxt=58|17",          "ipv6.src=2001:db8::1|2001:db8::2",
                       "udp.srcport=40000",       "udp.checksum.status=1",
                       "icmpv6.checksum.status=1"}
        << "paquete demasiado grande (UDP [2001:db8::2]:40000 → [2001:db8::1]:9)" << 0;
    // The outer payload length is 8 + 53 = 61, followed by 13 from the quoted header.
    add("port unreachable, quoting UDP")
        << error(1, 4, QByteArray(4, '\0'))
        << QStringList{"icmpv6.type=1", "icmpv6.code=4", "icmpv6.reserved=00000000",
                       "ipv6.plen=61|13"}
        << "destino inalcanzable: puerto inalcanzable (UDP [2001:db8::2]:40000 → "
           "[2001:db8::1]:9)"
        << 0;
    add("hop limit exceeded, quoting UDP")
        << error(3, 0, QByteArray(4, '\0')) << QStringList{"icmpv6.type=3", "icmpv6.code=0"}
        << "tiempo excedido: límite de saltos agotado en tránsito (UDP [2001:db8::2]:40000 → "
           "[2001:db8::1]:9)"
        << 0;
    // Offset 6 in the quoted datagram is its next header field, which fits code 1, an unrecognized
    // next header.
    add("parameter problem, quoting UDP")
        << error(4, 1, Be32(6)) << QStringList{"icmpv6.type=4", "icmpv6.pointer=6"}
        << "problema de parámetros: tipo de cabecera siguiente desconocido (UDP "
           "[2001:db8::2]:40000 → [2001:db8::1]:9)"
        << 0;
    // 44 bytes keep the quoted IPv6 header and just the two ports. That is enough for the summary,
    // and a shortened quote is no problem.
    add("port unreachable, quote cut short")
        << WithIpv6Checksums(
               Ipv6Datagram(58, Icmpv6(1, 4, QByteArray(4, '\0') + offending.left(44))))
        << QStringList{"ipv6.src=2001:db8::1|2001:db8::2", "udp.srcport=40000",
                       "icmpv6.checksum.status=1"}
        << "destino inalcanzable: puerto inalcanzable (UDP [2001:db8::2]:40000 → "
           "[2001:db8::1]:9)"
        << 0;
    nd.Source = "fe80::1";
    nd.Destination = "fe80::2";
    // The redirected-header option has 8 bytes of its own, reserved ones included, and quotes 48,
    // so its length is 56 / 8 = 7. The quote stops at 48 because options come in whole 8-byte
    // units; that still holds the IPv6 and UDP headers.
    nd.Payload
        = Icmpv6(137, 0,
                 QByteArray(4, '\0') + Ipv6Address("fe80::9") + Ipv6Address("2001:db8::2")
                     + Hex("0201020000000009") + Hex("04") + QByteArray(1, char((8 + 48) / 8))
                     + QByteArray(6, '\0') + offending.left(48));
    add("redirect, with the redirected header")
        << WithIpv6Checksums(BuildIpv6(nd))
        << QStringList{"icmpv6.type=137",
                       "icmpv6.nd.rd.target_address=fe80::9",
                       "icmpv6.rd.na.destination_address=2001:db8::2",
                       "icmpv6.opt.type=2|4",
                       "ipv6.src=fe80::1|2001:db8::2",
                       "udp.srcport=40000"}
        << "redirección fe80::9 (UDP [2001:db8::2]:40000 → [2001:db8::1]:9)" << 0;
    // Only the type and code are present, so the checksum field must be absent, not read as 0.
    add("icmpv6 shorter than its header")
        << Ipv6Datagram(58, Hex("8000"))
        << QStringList{"icmpv6.type=128", "icmpv6.code=0", "icmpv6.checksum="}
        << "ICMPv6 · faltan bytes" << 1;
    // The four zero bytes are two fields of 2 bytes each, the response delay and a reserved one,
    // ahead of the group address.
    add("multicast listener report")
        << WithIpv6Checksums(
               Ipv6Datagram(58, Icmpv6(131, 0, QByteArray(4, '\0') + Ipv6Address("ff02::fb"))))
        << QStringList{"icmpv6.type=131", "icmpv6.mld.maximum_response_delay=0",
                       "icmpv6.reserved=0000", "icmpv6.mld.multicast_address=ff02::fb",
                       "icmpv6.checksum.status=1"}
        << "informe de escucha multicast ff02::fb" << 0;
    return cases;
}
