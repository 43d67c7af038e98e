// SPDX-License-Identifier: MIT
#include "decodingcases.h"

#include "datagrambuilder.h"

#include <pcap/dlt.h>

// Builds two tables of decoder input with the results expected of it: IPv4 datagrams with six
// column texts, and captured frames with a payload offset and kind. In the first, a DatagramFields
// value is filled in, turned into bytes and paired with texts written by hand. Several cases copy
// an earlier value and change a field or two, so an edit to tcp, udp or icmp also moves the cases
// derived from it. In the second, link headers written in hex go before shared IPv4, IPv6 and ARP
// payloads. An empty text means that the column shows nothing.
QList<DecodingCase> DecodingCases()
{
    QList<DecodingCase> cases;
    DatagramFields tcp;
    // Ports puts 4 bytes of port numbers before the 36 zeros, so the size column is 20 + 4 + 36 =
    // 60.
    tcp.Transport = Ports(1025, 80, 36);
    cases.append({"tcp", BuildDatagram(tcp),
                  QStringList{"10.0.0.1", "10.0.0.2", "TCP", "60", "1025", "80"}});

    DatagramFields udp;
    udp.Protocol = 17;
    udp.Source = "192.168.1.7";
    udp.Destination = "224.0.0.251";
    udp.Transport = Ports(5353, 5353, 4 + 12);
    cases.append({"udp", BuildDatagram(udp),
                  QStringList{"192.168.1.7", "224.0.0.251", "UDP", "40", "5353", "5353"}});

    DatagramFields icmp;
    icmp.Protocol = 1;
    icmp.Transport = Ports(0x0800, 0x1234, 60); // bytes that would read as ports
    cases.append(
        {"icmp", BuildDatagram(icmp), QStringList{"10.0.0.1", "10.0.0.2", "ICMP", "84", "", ""}});

    // Protocol 0 has a text, "IP", while 41 below has none. Both keep the port-like bytes of icmp
    // and still expect empty port columns.
    DatagramFields ip0 = icmp;
    ip0.Protocol = 0;
    cases.append({"protocol 0", BuildDatagram(ip0),
                  QStringList{"10.0.0.1", "10.0.0.2", "IP", "84", "", ""}});

    DatagramFields ip41 = icmp;
    ip41.Protocol = 41;
    cases.append({"protocol 41", BuildDatagram(ip41),
                  QStringList{"10.0.0.1", "10.0.0.2", "", "84", "", ""}});

    DatagramFields routerAlert = tcp;
    // The header grows to 24 bytes and the ports move with it. Read at a fixed byte 20, the source
    // port would come out as 0x9404.
    routerAlert.Options = QByteArray::fromHex("94040000");
    cases.append({"tcp with one option word", BuildDatagram(routerAlert),
                  QStringList{"10.0.0.1", "10.0.0.2", "TCP", "64", "1025", "80"}});

    DatagramFields longOptions = udp;
    longOptions.Options = QByteArray(40, '\x01'); // no-operation options, the largest header
    cases.append({"udp with 40 option bytes", BuildDatagram(longOptions),
                  QStringList{"192.168.1.7", "224.0.0.251", "UDP", "80", "5353", "5353"}});

    DatagramFields cutAfterSource = tcp;
    // Two transport bytes are left, which hold the source port alone. The size is set by hand
    // because the default would state the real 22 bytes.
    cutAfterSource.Transport = Ports(1025, 80, 0).left(2);
    cutAfterSource.TotalLength = 60;
    cases.append({"tcp cut after the source port", BuildDatagram(cutAfterSource),
                  QStringList{"10.0.0.1", "10.0.0.2", "TCP", "60", "1025", ""}});

    DatagramFields headerOnly = udp;
    headerOnly.Transport.clear();
    headerOnly.TotalLength = 40;
    cases.append({"udp with no transport header received", BuildDatagram(headerOnly),
                  QStringList{"192.168.1.7", "224.0.0.251", "UDP", "40", "", ""}});

    DatagramFields optionsCut = tcp;
    // The datagram has exactly 60 bytes, so the claimed header takes up all of it and the ports
    // would lie just past the end.
    optionsCut.HeaderWords = 15; // options claimed up to byte 60, ports at 60..63
    cases.append({"header length beyond the received bytes", BuildDatagram(optionsCut),
                  QStringList{"10.0.0.1", "10.0.0.2", "TCP", "60", "", ""}});

    DatagramFields badHeaderLength = udp;
    // Four words would put the ports at byte 16, inside the destination address.
    badHeaderLength.HeaderWords = 4; // below the minimum: no transport header to find
    cases.append({"header length below 5", BuildDatagram(badHeaderLength),
                  QStringList{"192.168.1.7", "224.0.0.251", "UDP", "40", "", ""}});

    DatagramFields longer = tcp;
    longer.TotalLength = 1500;
    cases.append({"total length above what was received", BuildDatagram(longer),
                  QStringList{"10.0.0.1", "10.0.0.2", "TCP", "1500", "1025", "80"}});

    DatagramFields firstFragment = udp;
    // At offset 0 the fragment still begins with the transport header, so the ports are expected.
    firstFragment.FragmentWord = 0x2000; // more fragments, offset 0
    cases.append({"first fragment", BuildDatagram(firstFragment),
                  QStringList{"192.168.1.7", "224.0.0.251", "UDP", "40", "5353", "5353"}});

    DatagramFields laterFragment = udp;
    laterFragment.FragmentWord = 185; // offset 1480 bytes: payload where ports would be
    cases.append({"later fragment", BuildDatagram(laterFragment),
                  QStringList{"192.168.1.7", "224.0.0.251", "UDP", "40", "", ""}});

    DatagramFields offload = tcp;
    offload.Transport = Ports(38407, 39701, 2000);
    // A zero field gives no size, so the received length stands in for it: 20 + 4 + 2000 = 2024.
    offload.TotalLength = 0;
    cases.append({"total length 0 shows the received length", BuildDatagram(offload),
                  QStringList{"10.0.0.1", "10.0.0.2", "TCP", "2024", "38407", "39701"}});

    // Twelve bytes include the protocol, at byte 9, but not the source address, at 12..15. With
    // the header incomplete, the 0 is shown as it stands.
    cases.append({"total length 0 in a header cut short", BuildDatagram(offload).left(12),
                  QStringList{"", "", "TCP", "0", "", ""}});

    // The cuts go back through the header: the destination ends at byte 19, the protocol is byte 9
    // and the total length is bytes 2 and 3. A column whose field is not wholly there stays empty.
    const QByteArray full = BuildDatagram(tcp);
    cases.append({"19 bytes", full.left(19), QStringList{"10.0.0.1", "", "TCP", "60", "", ""}});
    cases.append({"10 bytes", full.left(10), QStringList{"", "", "TCP", "60", "", ""}});
    cases.append({"9 bytes", full.left(9), QStringList{"", "", "", "60", "", ""}});
    cases.append({"3 bytes", full.left(3), QStringList{"", "", "", "", "", ""}});
    return cases;
}

QList<LinkFrameCase> LinkFrameCases()
{
    QList<LinkFrameCase> cases;
    DatagramFields fields;
    fields.Transport = Ports(1025, 80, 16);
    const QByteArray ip = BuildDatagram(fields);
    const QByteArray macs = QByteArray::fromHex("00112233445566778899aabb");
    // A bare 40-byte IPv6 header, 8 + 32, whose first nibble is the version, 6.
    const QByteArray ipv6 = QByteArray::fromHex("6000000000000000") + QByteArray(32, '\0');
    const QByteArray arp = QByteArray(28, '\0');

    cases.append({"ethernet", DLT_EN10MB, macs + QByteArray::fromHex("0800") + ip, 14, '4'});
    // A VLAN tag puts 4 bytes before the real type, so the datagram starts at 18 instead of 14,
    // and at 22 after two tags.
    cases.append(
        {"ethernet vlan", DLT_EN10MB, macs + QByteArray::fromHex("810000640800") + ip, 18, '4'});
    cases.append({"ethernet q-in-q", DLT_EN10MB,
                  macs + QByteArray::fromHex("88a8000a810000640800") + ip, 22, '4'});
    cases.append({"ethernet arp", DLT_EN10MB, macs + QByteArray::fromHex("0806") + arp, -1, 'a'});
    cases.append({"ethernet ipv6", DLT_EN10MB, macs + QByteArray::fromHex("86dd") + ipv6, 14, '6'});
    cases.append({"ethernet vlan ipv6", DLT_EN10MB,
                  macs + QByteArray::fromHex("8100006486dd") + ipv6, 18, '6'});
    cases.append({"ethernet vlan arp", DLT_EN10MB, macs + QByteArray::fromHex("810000640806") + arp,
                  -1, 'a'});
    cases.append({"ethernet another type", DLT_EN10MB,
                  macs + QByteArray::fromHex("88cc") + QByteArray(30, '\0'), -1, '-'});
    // Kind and offset are separate answers: the type field still says IPv4, but no byte follows
    // the header, so there is no offset.
    cases.append({"ethernet header only", DLT_EN10MB, macs + QByteArray::fromHex("0800"), -1, '4'});
    cases.append(
        {"ethernet ipv6 header only", DLT_EN10MB, macs + QByteArray::fromHex("86dd"), -1, '6'});
    // The tag's 4 bytes are there, but the type that should follow at byte 16 is not, so nothing
    // can be named.
    cases.append({"ethernet cut in the vlan tag", DLT_EN10MB,
                  macs + QByteArray::fromHex("81000064"), -1, '-'});
    cases.append({"ethernet too short", DLT_EN10MB, macs.left(10), -1, '-'});
    cases.append({"cooked v1", DLT_LINUX_SLL,
                  QByteArray::fromHex("0000030400060011223344550000"
                                      "0800")
                      + ip,
                  16, '4'});
    cases.append({"cooked v1 ipv6", DLT_LINUX_SLL,
                  QByteArray::fromHex("0000030400060011223344550000"
                                      "86dd")
                      + ipv6,
                  16, '6'});
    cases.append({"cooked v1 too short", DLT_LINUX_SLL,
                  QByteArray::fromHex("00000304000600112233445500"), -1, '-'});
    // The v2 header is 20 bytes and begins with the type, which v1 keeps in the last two of its
    // 16.
    cases.append(
        {"cooked v2", DLT_LINUX_SLL2,
         QByteArray::fromHex("08000000000000020001040600112233445566") + QByteArray(1, '\0') + ip,
         20, '4'});
    cases.append({"cooked v2 ipv6", DLT_LINUX_SLL2,
                  QByteArray::fromHex("86dd000000000002000104060011223344556600") + ipv6, 20, '6'});
    // The payload is IPv4, yet ARP is expected: the header's type decides, not the bytes behind
    // it.
    cases.append({"cooked v2 arp", DLT_LINUX_SLL2,
                  QByteArray::fromHex("0806000000000002000104060011223344556600") + ip, -1, 'a'});
    // With no link header, the version nibble of the first byte is all there is to go by.
    cases.append({"raw ipv4", DLT_RAW, ip, 0, '4'});
    cases.append({"raw ipv6", DLT_RAW, ipv6, 0, '6'});
    cases.append({"raw, version 5", DLT_RAW, QByteArray::fromHex("50") + ip.mid(1), -1, '-'});
    cases.append({"raw, nothing", DLT_RAW, QByteArray(), -1, '-'});
    cases.append({"ipv4 link", DLT_IPV4, ip, 0, '4'});
    // The link type promises IPv4 and the version nibble says 6, so neither is reported.
    cases.append({"ipv4 link holding ipv6", DLT_IPV4, ipv6, -1, '-'});
    // This header holds the address family in the byte order of the capturing machine, so 2 must
    // be recognised either way round.
    cases.append(
        {"null, little-endian family", DLT_NULL, QByteArray::fromHex("02000000") + ip, 4, '4'});
    cases.append(
        {"null, big-endian family", DLT_NULL, QByteArray::fromHex("00000002") + ip, 4, '4'});
    // The number for IPv6 differs between systems: 30, 28 and 24 are accepted, while Linux's 10
    // below is not.
    cases.append({"null ipv6 (darwin)", DLT_NULL, QByteArray::fromHex("1e000000") + ipv6, 4, '6'});
    cases.append({"null ipv6 (freebsd)", DLT_NULL, QByteArray::fromHex("1c000000") + ipv6, 4, '6'});
    cases.append(
        {"null ipv6 (netbsd, openbsd)", DLT_NULL, QByteArray::fromHex("18000000") + ipv6, 4, '6'});
    cases.append(
        {"null ipv6, big-endian family", DLT_NULL, QByteArray::fromHex("00000018") + ipv6, 4, '6'});
    cases.append({"null, linux's AF_INET6 (no bsd's)", DLT_NULL,
                  QByteArray::fromHex("0a000000") + ipv6, -1, '-'});
    cases.append({"null ipv6 header only", DLT_NULL, QByteArray::fromHex("1c000000"), -1, '6'});
    // The loop header has the same four bytes but in network order, so the swapped forms below are
    // refused.
    cases.append({"loop", DLT_LOOP, QByteArray::fromHex("00000002") + ip, 4, '4'});
    cases.append({"loop ipv6", DLT_LOOP, QByteArray::fromHex("0000001c") + ipv6, 4, '6'});
    cases.append(
        {"loop, wrong byte order", DLT_LOOP, QByteArray::fromHex("02000000") + ip, -1, '-'});
    cases.append(
        {"loop ipv6, wrong byte order", DLT_LOOP, QByteArray::fromHex("1e000000") + ipv6, -1, '-'});
    cases.append({"another link type", 105, macs + QByteArray::fromHex("0800") + ip, -1, '-'});
    return cases;
}
