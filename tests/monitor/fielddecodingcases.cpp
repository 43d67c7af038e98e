// SPDX-License-Identifier: MIT
#include "fielddecodingcases.h"

#include "craftedpackets.h"
#include "datagrambuilder.h"

namespace {

// Makes a table of packets whose decoded fields, summary text and problem mark are known
// beforehand, and finds a packet's bytes by its case name. A packet is built from the inside out:
// the transport part, the IPv4 datagram around it, then the checksums, which must come after the
// bytes they cover. Rows about a wrong checksum flip a byte afterwards, while rows about another
// fault set it first, so that the checksums agree with it. The IPv6 rows are appended at the end,
// and the lookup keeps its own copy of the whole table.
QByteArray Ipv4(const char *dotted)
{
    QByteArray bytes;
    for (const QByteArray &part : QByteArray(dotted).split('.'))
        bytes += char(part.toInt());
    return bytes;
}

// The array is taken by value, so the caller's packet stays intact for other rows. Inverting a
// whole byte always upsets a checksum that covers it, as the byte changes by an odd amount, never
// by zero.
QByteArray Flipped(QByteArray bytes, int at)
{
    bytes[at] = char(bytes[at] ^ 0xFF);
    return bytes;
}

// A DNS message with one question for `name` of type A, class IN.
QByteArray DnsQuery(std::uint16_t flags, const char *name, int answers = 0)
{
    // The answer count goes into the header alone. A caller that passes one must append that many
    // records itself, as the answers below do.
    return DnsHeader(0x1234, flags, 1, answers) + DnsName(name) + Be16(1) + Be16(1);
}

} // namespace

// Maximum segment size 0x05b4 = 1460, selective acknowledgement permitted, timestamps 1 and 0, a
// no-operation byte and window scale 7. They take 4 + 2 + 10 + 1 + 3 = 20 bytes, a multiple of 4
// as the TCP header length needs, so no padding follows.
QByteArray SynOptions()
{
    return QByteArray::fromHex("020405b4"
                               "0402"
                               "080a0000000100000000"
                               "01"
                               "030307");
}

// Passes its arguments on in another order: the addresses come last here, so that most rows can
// leave them out.
QByteArray Datagram(std::uint8_t protocol,
                    const QByteArray &transport,
                    const char *source,
                    const char *destination)
{
    return MakeDatagram(protocol, source, destination, transport);
}

// The search is linear and the first row with the name wins, so a repeated name would hide the
// later row. An unknown name ends the program through qFatal, which is why nothing is returned
// after the loop.
QByteArray FieldCaseBytes(const char *name)
{
    // Built once, at the first call. Code that builds the table must not call this function, as
    // that would enter the initialisation of this static again.
    static const QList<FieldDecodingCase> cases = FieldDecodingCases();
    for (const FieldDecodingCase &row : cases) {
        if (QLatin1String(row.Name) == QLatin1String(name))
            return row.Bytes;
    }
    qFatal("no decoding case %s", name);
}

// A row is streamed in a fixed order: the bytes, the expected fields, the summary text and a
// number that is 1 where the packet is damaged, cut short or inconsistent. Values of a field that
// occurs more than once are joined with "|", and a name with nothing after "=" means that the
// field must be absent. In the checksum status fields, 0 is wrong, 1 right, 2 not verifiable and 3
// not present.
QList<FieldDecodingCase> FieldDecodingCases()
{
    QList<FieldDecodingCase> cases;
    TFieldCaseAdder add(cases);

    const QByteArray syn
        = WithChecksums(Datagram(6, TcpSegment(40000, 80, 1000, 0, 0x002, 65495, SynOptions())));
    // Sequence numbers are expected relative to the start of the stream, with the raw ones beside
    // them. A SYN uses up one number, so the next is 1 although there is no payload. The
    // no-operation option has no length byte, hence five kinds but four lengths.
    add("tcp syn with options") << syn
                                << QStringList{"ip.len=60",
                                               "ip.hdr_len=20",
                                               "ip.ttl=64",
                                               "ip.proto=6",
                                               "ip.flags=0x00",
                                               "ip.checksum.status=1",
                                               "tcp.srcport=40000",
                                               "tcp.dstport=80",
                                               "tcp.seq=0",
                                               "tcp.seq_raw=1000",
                                               "tcp.nxtseq=1",
                                               "tcp.ack=0",
                                               "tcp.ack_raw=0",
                                               "tcp.hdr_len=40",
                                               "tcp.flags=0x0002",
                                               "tcp.flags.syn=1",
                                               "tcp.flags.ack=0",
                                               "tcp.flags.str=··········S·",
                                               "tcp.window_size_value=65495",
                                               "tcp.checksum.status=1",
                                               "tcp.option_kind=2|4|8|1|3",
                                               "tcp.option_len=4|2|10|3",
                                               "tcp.options.mss_val=1460",
                                               "tcp.options.wscale.shift=7",
                                               "tcp.options.wscale.multiplier=128",
                                               "tcp.options.timestamp.tsval=1",
                                               "tcp.options.timestamp.tsecr=0",
                                               "tcp.len=0"}
                                << "SYN · ven 65495 · MSS 1460" << 0;

    // Without a SYN the segment counts from 1, so its 10 bytes make the next sequence number 11.
    const QByteArray data = WithChecksums(
        Datagram(6, TcpSegment(80, 40000, 5000, 1001, 0x018, 512, {}, "0123456789")));
    add("tcp data, checksum right")
        << data << QStringList{"tcp.len=10",          "tcp.seq=1",        "tcp.seq_raw=5000",
                               "tcp.nxtseq=11",       "tcp.ack=1",        "tcp.ack_raw=1001",
                               "tcp.flags=0x0018",    "tcp.flags.push=1", "tcp.checksum.status=1",
                               "tcp.options.mss_val="}
        << "PSH+ACK · 10 bytes" << 0;
    // Byte 17 of the TCP header is the low half of its checksum. The IP header checksum does not
    // cover it and stays right.
    add("tcp data, checksum wrong")
        << Flipped(data, 20 + 17) << QStringList{"tcp.checksum.status=0", "ip.checksum.status=1"}
        << "PSH+ACK · 10 bytes · suma de control incorrecta" << 1;

    // Loopback and offload captures see the checksum before it is filled in: it holds only
    // the pseudo-header's folded sum.
    QByteArray partial = Datagram(6, TcpSegment(80, 40000, 5000, 1001, 0x010, 512, {}, "xy"));
    // The pseudo-header is both addresses, a zero byte, the protocol and the TCP length, here 20 +
    // 2 = 22.
    const QByteArray pseudo
        = Ipv4("10.0.0.1") + Ipv4("10.0.0.2") + QByteArray::fromHex("0006") + Be16(22);
    // ModelChecksum returns the complement of the sum, so it is inverted back: 0x0a00 + 0x0001 +
    // 0x0a00 + 0x0002 + 0x0006 + 0x0016 = 0x141f. The cast drops the high bits that ~ sets when it
    // widens to int.
    const QByteArray pseudoSum = Be16(std::uint16_t(~ModelChecksum(pseudo)));
    partial = WithHeaderChecksum(partial);
    // The TCP checksum sits at byte 16 of its header. Writing it after the IP header checksum does
    // no harm, as that one covers the first 20 bytes alone.
    partial.replace(20 + 16, 2, pseudoSum);
    add("tcp checksum not filled in yet")
        << partial << QStringList{"tcp.checksum.status=2"} << "ACK · 2 bytes" << 0;

    // The option claims 10 bytes where the header has room for 4. Its kind is still reported, its
    // value is not.
    add("tcp option running past the header")
        << WithChecksums(
               Datagram(6, TcpSegment(1, 2, 1, 1, 0x010, 1, QByteArray::fromHex("020a05b4"))))
        << QStringList{"tcp.option_kind=2", "tcp.options.mss_val=", "tcp.hdr_len=24"}
        << "ACK · opción que sobrepasa su cabecera" << 1;
    QByteArray shortHeader = Datagram(6, TcpSegment(1, 2, 1, 1, 0x010, 1));
    // The high nibble is the header length in words: 4 × 4 = 16 bytes, below the minimum of 20. It
    // is set before the checksums are computed, so the length is the one fault in the row.
    shortHeader[20 + 12] = char(0x40);
    add("tcp header length below 20")
        << WithChecksums(shortHeader) << QStringList{"tcp.hdr_len=16", "tcp.len="}
        << "ACK · longitud incorrecta" << 1;

    // The UDP checksum is left at 0, which in UDP over IPv4 means that the sender computed none,
    // so it is no error. No DNS field is expected, though 12 bytes would be enough for a DNS
    // header.
    const QByteArray udpNoSum = WithHeaderChecksum(
        Datagram(17, UdpDatagram(5353, 5353, QByteArray(12, 'u')), "192.168.1.7", "224.0.0.251"));
    add("udp without a checksum") << udpNoSum
                                  << QStringList{"udp.srcport=5353",      "udp.dstport=5353",
                                                 "udp.length=20",         "udp.checksum=0x0000",
                                                 "udp.checksum.status=3", "dns.id="}
                                  << "12 bytes" << 0;
    const QByteArray udp = WithChecksums(Datagram(17, UdpDatagram(1234, 9, "zz")));
    add("udp with its checksum") << udp << QStringList{"udp.length=10", "udp.checksum.status=1"}
                                 << "2 bytes" << 0;
    // The UDP header claims 100 bytes where 8 + 4 = 12 are present.
    add("udp length beyond the datagram")
        << WithChecksums(Datagram(17, UdpDatagram(1, 2, "abcd", 100)))
        << QStringList{"udp.length=100"} << "longitud incorrecta" << 1;
    // Byte 10 is the high half of the IP header checksum. The UDP checksum does not cover that
    // field, so it stays right.
    add("header checksum wrong") << Flipped(udp, 10)
                                 << QStringList{"ip.checksum.status=0", "udp.checksum.status=1"}
                                 << "2 bytes · suma de control incorrecta" << 1;

    DatagramFields fourWords;
    fourWords.Protocol = 17;
    fourWords.Transport = UdpDatagram(1, 2, "abcd");
    // Sixteen bytes cannot hold the fixed header, so decoding is expected to stop after the
    // version and the length, without even a TTL.
    fourWords.HeaderWords = 4;
    add("header length 4") << BuildDatagram(
        fourWords) << QStringList{"ip.version=4", "ip.hdr_len=16", "ip.ttl=", "udp.srcport="}
                           << "longitud incorrecta" << 1;

    DatagramFields options;
    options.Protocol = 17;
    options.Transport = UdpDatagram(1, 2, "abcd");
    // No operation, Record Route with one empty slot, Router Alert, End of options, padding.
    options.Options = QByteArray::fromHex("01"
                                          "07070400000000"
                                          "94040000"
                                          "00"
                                          "000000");
    // The options take 1 + 7 + 4 + 1 + 3 = 16 bytes, so the header is 36. Type 148 is 0x94: the
    // copy bit is set and the low five bits give number 20. The route pointer is 4, the first
    // slot, so that slot counts as empty and not as recorded. Nothing after End of options is
    // listed.
    add("ip options") << WithChecksums(BuildDatagram(options))
                      << QStringList{"ip.hdr_len=36",
                                     "ip.opt.type=1|7|148|0",
                                     "ip.opt.type.copy=0|0|1|0",
                                     "ip.opt.type.number=1|7|20|0",
                                     "ip.opt.len=7|4",
                                     "ip.opt.ptr=4",
                                     "ip.empty_rt=0.0.0.0",
                                     "ip.rec_rt=",
                                     "ip.opt.ra=0",
                                     "udp.srcport=1",
                                     "udp.checksum.status=1"}
                      << "4 bytes" << 0;
    // The same fields are used again with other options: 4 bytes of option header and two 4-byte
    // times make the stated length, 0x0c = 12.
    options.Options = QByteArray::fromHex("440c0500"
                                          "00000001"
                                          "00000002");
    add("ip timestamps") << WithChecksums(BuildDatagram(options))
                         << QStringList{"ip.opt.type=68",   "ip.opt.len=12",
                                        "ip.opt.ptr=5",     "ip.opt.overflow=0",
                                        "ip.opt.flag=0x00", "ip.opt.time_stamp=1|2"}
                         << "4 bytes" << 0;
    // The stated length is 0x28 = 40, but the option area has 4 bytes. Unlike the TCP case, no
    // option type is expected. The header length itself is sound, so UDP is still decoded after
    // it.
    options.Options = QByteArray::fromHex("44280501");
    add("ip option running past the header")
        << WithChecksums(BuildDatagram(options))
        << QStringList{"ip.hdr_len=24", "ip.opt.type=", "udp.srcport=1"}
        << "4 bytes · opción que sobrepasa su cabecera" << 1;

    DatagramFields offload;
    offload.Transport = TcpSegment(38407, 39701, 1, 1, 0x010, 166, {}, QByteArray(2000, 'o'));
    // With a zero total length the received size is used: 20 + 20 + 2000 = 2040. No checksums are
    // filled in, and the row expects them to be unverified and not wrong.
    offload.TotalLength = 0;
    add("total length 0 from segmentation offload")
        << BuildDatagram(offload)
        << QStringList{"ip.len=2040", "ip.checksum.status=2", "tcp.checksum.status=2",
                       "tcp.len=2000"}
        << "ACK · 2000 bytes" << 0;
    DatagramFields longer;
    longer.Transport = TcpSegment(1, 2, 1, 1, 0x010, 1);
    // The payload length follows the stated size, 1500 - 20 - 20 = 1460, though 40 bytes were
    // received. The TCP checksum would need the absent bytes, so it cannot be verified.
    longer.TotalLength = 1500;
    add("total length beyond the received bytes")
        << WithHeaderChecksum(BuildDatagram(longer))
        << QStringList{"ip.len=1500", "tcp.len=1460", "tcp.checksum.status=2"}
        << "ACK · 1460 bytes · faltan bytes" << 1;

    DatagramFields later;
    later.Protocol = 17;
    later.Transport = UdpDatagram(1, 2, QByteArray(32, 'f'));
    // The field keeps the raw 8-byte units, 185, while the summary shows bytes: 185 × 8 = 1480.
    // The data begins with what looks like a UDP header, yet no UDP field may be read from it.
    later.FragmentWord = 185;
    add("later fragment") << WithChecksums(BuildDatagram(later))
                          << QStringList{"ip.frag_offset=185", "ip.flags.mf=0",
                                         "udp.srcport=", "udp.length="}
                          << "fragmento, desplazamiento 1480" << 0;
    DatagramFields first;
    first.Protocol = 17;
    // The UDP length is that of the whole datagram before it was split: 1000 - 8 = 992 payload
    // bytes, of which 12 are here. The checksum covers all of them and cannot be verified from one
    // fragment.
    first.Transport = UdpDatagram(7001, 7000, QByteArray(12, 'f'), 1000);
    first.FragmentWord = 0x2000;
    add("first fragment") << WithChecksums(BuildDatagram(first))
                          << QStringList{"ip.flags=0x01", "ip.flags.mf=1", "udp.length=1000",
                                         "udp.checksum.status=2"}
                          << "992 bytes · primer fragmento" << 0;

    const QByteArray echo
        = WithChecksums(Datagram(1, ControlMessage(8, 0, Be16(0x1c46) + Be16(3) + "abcdefgh")));
    add("echo request") << echo
                        << QStringList{"icmp.type=8", "icmp.code=0", "icmp.ident=7238",
                                       "icmp.seq=3", "icmp.checksum.status=1"}
                        << "solicitud de eco id 0x1c46 sec 3" << 0;
    // Byte 22 is the high half of the ICMP checksum, 2 bytes into the message. The identifier and
    // sequence number are untouched and still shown.
    add("echo request, checksum wrong")
        << Flipped(echo, 22) << QStringList{"icmp.checksum.status=0"}
        << "solicitud de eco id 0x1c46 sec 3 · suma de control incorrecta" << 1;
    const QByteArray quotedUdp = WithChecksums(
        Datagram(17, UdpDatagram(40000, 53, QByteArray(30, 'q')), "10.0.0.2", "10.0.0.1"));
    // The error quotes 28 bytes, the IP header and 8 bytes of UDP, after 4 unused ones. IP fields
    // therefore occur twice, the outer value first: lengths 20 + 8 + 28 = 56 and the quoted 20 + 8
    // + 30 = 58. The quoted payload is cut off, so its UDP checksum cannot be verified.
    add("port unreachable, quoting UDP")
        << WithChecksums(
               Datagram(1, ControlMessage(3, 3, QByteArray(4, '\0') + quotedUdp.left(28))))
        << QStringList{"icmp.type=3",
                       "icmp.code=3",
                       "icmp.checksum.status=1",
                       "ip.src=10.0.0.1|10.0.0.2",
                       "ip.dst=10.0.0.2|10.0.0.1",
                       "ip.proto=1|17",
                       "ip.len=56|58",
                       "ip.checksum.status=1|1",
                       "udp.srcport=40000",
                       "udp.dstport=53",
                       "udp.length=38",
                       "udp.checksum.status=2"}
        << "destino inalcanzable: puerto inalcanzable (UDP 10.0.0.2:40000 → 10.0.0.1:53)" << 0;
    const QByteArray quotedTcp = WithChecksums(
        Datagram(6, TcpSegment(40000, 80, 1000, 0, 0x002, 1), "10.0.0.2", "8.8.8.8"));
    // Eight bytes of TCP reach the end of the sequence number, so the flags are absent. In a
    // quoted header the number is given as it stands, 1000, and no separate raw field is expected.
    add("time exceeded, quoting TCP")
        << WithChecksums(Datagram(1,
                                  ControlMessage(11, 0, QByteArray(4, '\0') + quotedTcp.left(28)),
                                  "192.168.0.1", "10.0.0.2"))
        << QStringList{"tcp.srcport=40000", "tcp.dstport=80", "tcp.seq=1000",
                       "tcp.seq_raw=", "tcp.flags="}
        << "tiempo excedido: tiempo de vida agotado en tránsito (TCP 10.0.0.2:40000 → "
           "8.8.8.8:80)"
        << 0;

    add("igmp v2 report") << WithChecksums(Datagram(2, ControlMessage(0x16, 0, Ipv4("224.1.2.3"))))
                          << QStringList{"igmp.version=2", "igmp.type=0x16", "igmp.max_resp=0",
                                         "igmp.maddr=224.1.2.3", "igmp.checksum.status=1"}
                          << "informe de pertenencia (v2) 224.1.2.3" << 0;
    // A query longer than 8 bytes is version 3. After the group come the robustness value 2, the
    // interval 0x7d = 125 and a count of one source address. The zero group makes the query a
    // general one.
    add("igmp v3 query") << WithChecksums(Datagram(
        2, ControlMessage(0x11, 100,
                          Ipv4("0.0.0.0") + QByteArray::fromHex("027d0001") + Ipv4("10.9.9.9"))))
                         << QStringList{"igmp.version=3",
                                        "igmp.max_resp=100",
                                        "igmp.qrv=2",
                                        "igmp.qqic=125",
                                        "igmp.num_src=1",
                                        "igmp.saddr=10.9.9.9",
                                        "igmp.checksum.status=1"}
                         << "consulta de pertenencia general" << 0;
    // The first four bytes end in the number of group records, 1. The record has type 4, no
    // auxiliary data and one source, then the group address and that source.
    add("igmp v3 report") << WithChecksums(
        Datagram(2, ControlMessage(0x22, 0,
                                   QByteArray::fromHex("00000001") + QByteArray::fromHex("04000001")
                                       + Ipv4("239.1.1.1") + Ipv4("10.9.9.9"))))
                          << QStringList{"igmp.version=3",       "igmp.num_grp_recs=1",
                                         "igmp.record_type=4",   "igmp.num_src=1",
                                         "igmp.maddr=239.1.1.1", "igmp.saddr=10.9.9.9"}
                          << "informe de pertenencia (v3)" << 0;

    // A query has no result code, so that field must be absent. The name's length, 7 + 1 + 3 = 11,
    // counts the dot.
    add("dns query") << WithChecksums(
        Datagram(17, UdpDatagram(40000, 53, DnsQuery(0x0100, "ejemplo.org"))))
                     << QStringList{"dns.id=0x1234",
                                    "dns.flags=0x0100",
                                    "dns.flags.response=0",
                                    "dns.flags.recdesired=1",
                                    "dns.flags.rcode=",
                                    "dns.count.queries=1",
                                    "dns.qry.name=ejemplo.org",
                                    "dns.qry.name.len=11",
                                    "dns.count.labels=2",
                                    "dns.qry.type=1",
                                    "dns.qry.class=0x0001"}
                     << "consulta DNS A ejemplo.org" << 0;
    // 0xc00c points to offset 12, just after the DNS header, where the question's name starts.
    // Both records use it for their own name. The summary shows the first answer alone.
    const QByteArray answers = DnsQuery(0x8180, "ejemplo.org", 2) + Be16(0xc00c) + Be16(1) + Be16(1)
                               + Be32(300) + Be16(4) + Ipv4("93.184.216.34") + Be16(0xc00c)
                               + Be16(28) + Be16(1) + Be32(60) + Be16(16)
                               + QByteArray::fromHex("20010db8000000000000000000000001");
    add("dns answer")
        << WithChecksums(Datagram(17, UdpDatagram(53, 40000, answers)))
        << QStringList{"dns.flags.response=1", "dns.flags.rcode=0",
                       "dns.count.answers=2",  "dns.resp.name=ejemplo.org|ejemplo.org",
                       "dns.resp.type=1|28",   "dns.resp.class=0x0001|0x0001",
                       "dns.resp.ttl=300|60",  "dns.resp.len=4|16",
                       "dns.a=93.184.216.34",  "dns.aaaa=2001:db8::1"}
        << "respuesta DNS A ejemplo.org → 93.184.216.34" << 0;
    // The first answer names another host: the row's Info shows that name whether or not the
    // detail pane's fields are built.
    const QByteArray cname = DnsQuery(0x8180, "www.ejemplo.org", 2) + Be16(0xc00c) + Be16(5)
                             + Be16(1) + Be32(300) + Be16(6) + QByteArray("\x03web", 4)
                             + Be16(0xc010) + Be16(0xc02d) + Be16(1) + Be16(1) + Be32(60) + Be16(4)
                             + Ipv4("93.184.216.34");
    add("dns answer naming another host")
        << WithChecksums(Datagram(17, UdpDatagram(53, 40000, cname)))
        << QStringList{"dns.count.answers=2", "dns.resp.type=5|1", "dns.cname=web.ejemplo.org",
                       "dns.a=93.184.216.34"}
        << "respuesta DNS A www.ejemplo.org → web.ejemplo.org" << 0;
    // The question is written out because DnsQuery asks for type A. The record's 7 bytes are the
    // preference, 2, the label "mx", 3, and a pointer to the question's name, 2.
    const QByteArray mx = DnsHeader(0x1234, 0x8180, 1, 1) + DnsName("ejemplo.org") + Be16(15)
                          + Be16(1) + Be16(0xc00c) + Be16(15) + Be16(1) + Be32(300) + Be16(7)
                          + Be16(10) + QByteArray("\x02mx", 3) + Be16(0xc00c);
    add("dns mail exchanger answer") << WithChecksums(Datagram(17, UdpDatagram(53, 40000, mx)))
                                     << QStringList{"dns.resp.type=15", "dns.mx.preference=10",
                                                    "dns.mx.mail_exchange=mx.ejemplo.org"}
                                     << "respuesta DNS MX ejemplo.org → mx.ejemplo.org" << 0;
    // The low four bits of 0x8183 are the result code 3, no such name, which the summary puts in
    // words.
    add("dns name error") << WithChecksums(
        Datagram(17, UdpDatagram(53, 40000, DnsQuery(0x8183, "nada.ejemplo.org"))))
                          << QStringList{"dns.flags.rcode=3", "dns.qry.name=nada.ejemplo.org"}
                          << "respuesta DNS A nada.ejemplo.org: no existe el dominio" << 0;
    // The name at offset 12 is a pointer to offset 12. Following it without a limit would never
    // end; the name is expected to be given up as unreadable, with no question type after it.
    add("dns name pointing at itself") << WithChecksums(Datagram(
        17, UdpDatagram(40000, 53, DnsHeader(1, 0x0100, 1, 0) + Be16(0xc00c) + Be16(1) + Be16(1))))
                                       << QStringList{"dns.count.queries=1", "dns.qry.type="}
                                       << "consulta DNS · nombre DNS ilegible" << 1;
    // The header announces two questions and holds one. The first is still reported, and the
    // summary adds that bytes are missing.
    add("dns counts beyond the message") << WithChecksums(Datagram(
        17, UdpDatagram(40000, 53,
                        DnsHeader(1, 0x0100, 2, 0) + DnsName("ejemplo.org") + Be16(1) + Be16(1))))
                                         << QStringList{"dns.qry.name=ejemplo.org"}
                                         << "consulta DNS A ejemplo.org · faltan bytes" << 1;

    // "ñ", bytes that can begin no character, a surrogate, then "z": each bad sequence one
    // U+FFFD, as tshark writes the name.
    add("dns name that is not UTF-8")
        << WithChecksums(Datagram(17, UdpDatagram(40000, 53,
                                                  DnsHeader(1, 0x0100, 1, 0)
                                                      + QByteArray::fromHex("09c3b1f58080eda0807a")
                                                      + DnsName("org") + Be16(1) + Be16(1))))
        << QStringList{"dns.qry.name=ñ\uFFFD\uFFFDz.org", "dns.qry.name.len=13"}
        << "consulta DNS A ñ\uFFFD\uFFFDz.org" << 0;
    // The 40 bytes are long enough for an IPv4 header, so it is the version nibble, 6, that rules
    // them out.
    add("not IPv4") << QByteArray::fromHex("6000000000000000") + QByteArray(32, '\0')
                    << QStringList{"ip.version="} << "longitud incorrecta" << 1;
    // The datagram ends at its total length, 20 + 10 = 30. The six bytes after it must neither
    // enter the checksum nor count as a problem.
    add("ethernet padding after the datagram")
        << udp + QByteArray(6, '\0') << QStringList{"udp.length=10", "udp.checksum.status=1"}
        << "2 bytes" << 0;
    // Added last, so in a lookup by name an IPv4 row goes before an IPv6 row of the same name.
    cases += Ipv6FieldDecodingCases();
    return cases;
}
