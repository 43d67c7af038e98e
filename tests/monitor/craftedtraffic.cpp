// SPDX-License-Identifier: MIT
#include "craftedtraffic.h"

#include "datagrambuilder.h"
#include "rawcapturefile.h"

#include <pcap/dlt.h>

// A fixed list of Ethernet frames is built from IPv4 datagrams and written to a capture file with
// computed stamps. Payloads are mostly zeros, since lengths, addresses and ports are what vary.
// The stamps depend on a frame's place in the list, so inserting or moving one shifts the others.
QByteArray UdpHeader(std::uint16_t source, std::uint16_t destination, int payload)
{
    // Ports supplies 4 bytes, and the other 4 of the header are its length and a zero checksum. A
    // payload of 36 gives 44 in both the field and the size.
    QByteArray bytes = Ports(source, destination, 4 + payload);
    bytes[4] = char((8 + payload) >> 8);
    bytes[5] = char((8 + payload) & 0xFF);
    return bytes;
}

QByteArray EthernetFrame(const QByteArray &datagram)
{
    return QByteArray::fromHex("00163e000001"
                               "00163e000002"
                               "0800")
           + datagram;
}

QList<QPair<QByteArray, int>> CraftedTrafficFrames()
{
    DatagramFields shortLength;
    shortLength.Protocol = 17;
    shortLength.Transport = Ports(1, 2, 4);
    shortLength.TotalLength = 12; // less than its header
    DatagramFields shortHeader;
    // Four words claim 16 bytes, below IPv4's minimum of 20, though 20 are still written.
    shortHeader.HeaderWords = 4;
    shortHeader.Transport = Ports(1, 2, 16);
    // The whole frame is 1488 bytes, of which the record keeps 48: Ethernet, IPv4 and 14 bytes of
    // UDP.
    const QByteArray big = MakeDatagram(17, "10.0.0.1", "10.0.0.7", UdpHeader(4000, 4001, 1446));
    return {
        {EthernetFrame(MakeDatagram(6, "10.0.0.1", "10.0.0.2", Ports(1025, 80, 36))), -1},
        {EthernetFrame(MakeDatagram(6, "10.0.0.2", "10.0.0.1", Ports(80, 1025, 100))), -1},
        {EthernetFrame(MakeDatagram(17, "10.0.0.1", "10.0.0.2", UdpHeader(53, 53, 36))), -1},
        {EthernetFrame(MakeDatagram(17, "10.0.0.2", "10.0.0.1", UdpHeader(53, 53, 196))), -1},
        {EthernetFrame(MakeDatagram(17, "10.0.0.1", "10.0.0.2", Ports(0, 0, 60), 185)), -1},
        {EthernetFrame(MakeDatagram(1, "192.168.1.9", "10.0.0.1", QByteArray(56, 'p'))), -1},
        {EthernetFrame(MakeDatagram(17, "127.0.0.1", "127.0.0.1", UdpHeader(47001, 47002, 4))), -1},
        {EthernetFrame(MakeDatagram(41, "10.0.0.3", "10.0.0.4", QByteArray(40, 'x'))), -1},
        {EthernetFrame(big), 14 + 34},
        {EthernetFrame(BuildDatagram(shortLength)), -1},
        {EthernetFrame(BuildDatagram(shortHeader)), -1},
        {EthernetFrame(MakeDatagram(6, "10.0.0.2", "10.0.0.1", Ports(80, 1025, 36))), -1},
    };
}

bool WriteCraftedTrafficFile(const QString &path)
{
    return WriteFrames(path, DLT_EN10MB, CraftedTrafficFrames(), [](int i) {
        // The eighth frame lands at 6.75 s and the ninth at 2 s, so the stamps step backwards
        // once.
        return 1700000000LL * 1000000 + i * 250000 + (i == 7 ? 5000000 : 0);
    });
}
