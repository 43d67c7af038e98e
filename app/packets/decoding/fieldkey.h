// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The name of a decoded field for scripts: the one tshark's "-T fields" gives the same field,
// so that a field read from our JSON export is read from tshark's by the same name. One list,
// in the order the decoders add the fields; a field with no counterpart there has None.
#define VQ_FIELD_KEYS(X)                                                                           \
    X(IpVersion, "ip.version")                                                                     \
    X(IpHeaderLength, "ip.hdr_len")                                                                \
    X(IpDsField, "ip.dsfield")                                                                     \
    X(IpDscp, "ip.dsfield.dscp")                                                                   \
    X(IpEcn, "ip.dsfield.ecn")                                                                     \
    X(IpLength, "ip.len")                                                                          \
    X(IpId, "ip.id")                                                                               \
    X(IpFlags, "ip.flags")                                                                         \
    X(IpFlagReserved, "ip.flags.rb")                                                               \
    X(IpFlagDontFragment, "ip.flags.df")                                                           \
    X(IpFlagMoreFragments, "ip.flags.mf")                                                          \
    X(IpFragmentOffset, "ip.frag_offset")                                                          \
    X(IpTtl, "ip.ttl")                                                                             \
    X(IpProtocol, "ip.proto")                                                                      \
    X(IpChecksum, "ip.checksum")                                                                   \
    X(IpChecksumStatus, "ip.checksum.status")                                                      \
    X(IpSource, "ip.src")                                                                          \
    X(IpDestination, "ip.dst")                                                                     \
    X(IpOptionType, "ip.opt.type")                                                                 \
    X(IpOptionCopy, "ip.opt.type.copy")                                                            \
    X(IpOptionClass, "ip.opt.type.class")                                                          \
    X(IpOptionNumber, "ip.opt.type.number")                                                        \
    X(IpOptionLength, "ip.opt.len")                                                                \
    X(IpOptionPointer, "ip.opt.ptr")                                                               \
    X(IpOptionRouterAlert, "ip.opt.ra")                                                            \
    X(IpRecordedRoute, "ip.rec_rt")                                                                \
    X(IpEmptyRoute, "ip.empty_rt")                                                                 \
    X(IpSourceRoute, "ip.src_rt")                                                                  \
    X(IpOptionOverflow, "ip.opt.overflow")                                                         \
    X(IpOptionFlag, "ip.opt.flag")                                                                 \
    X(IpOptionTimestamp, "ip.opt.time_stamp")                                                      \
    X(IpOptionTimestampAddress, "ip.opt.time_stamp_addr")                                          \
    X(TcpSourcePort, "tcp.srcport")                                                                \
    X(TcpDestinationPort, "tcp.dstport")                                                           \
    X(TcpLength, "tcp.len")                                                                        \
    X(TcpSeq, "tcp.seq")                                                                           \
    X(TcpSeqRaw, "tcp.seq_raw")                                                                    \
    X(TcpNextSeq, "tcp.nxtseq")                                                                    \
    X(TcpAck, "tcp.ack")                                                                           \
    X(TcpAckRaw, "tcp.ack_raw")                                                                    \
    X(TcpHeaderLength, "tcp.hdr_len")                                                              \
    X(TcpFlags, "tcp.flags")                                                                       \
    X(TcpFlagReserved, "tcp.flags.res")                                                            \
    X(TcpFlagAe, "tcp.flags.ae")                                                                   \
    X(TcpFlagCwr, "tcp.flags.cwr")                                                                 \
    X(TcpFlagEce, "tcp.flags.ece")                                                                 \
    X(TcpFlagUrg, "tcp.flags.urg")                                                                 \
    X(TcpFlagAck, "tcp.flags.ack")                                                                 \
    X(TcpFlagPush, "tcp.flags.push")                                                               \
    X(TcpFlagReset, "tcp.flags.reset")                                                             \
    X(TcpFlagSyn, "tcp.flags.syn")                                                                 \
    X(TcpFlagFin, "tcp.flags.fin")                                                                 \
    X(TcpFlagsText, "tcp.flags.str")                                                               \
    X(TcpWindow, "tcp.window_size_value")                                                          \
    X(TcpChecksum, "tcp.checksum")                                                                 \
    X(TcpChecksumStatus, "tcp.checksum.status")                                                    \
    X(TcpUrgentPointer, "tcp.urgent_pointer")                                                      \
    X(TcpOptions, "tcp.options")                                                                   \
    X(TcpOptionKind, "tcp.option_kind")                                                            \
    X(TcpOptionLength, "tcp.option_len")                                                           \
    X(TcpMss, "tcp.options.mss_val")                                                               \
    X(TcpWindowScaleShift, "tcp.options.wscale.shift")                                             \
    X(TcpWindowScaleMultiplier, "tcp.options.wscale.multiplier")                                   \
    X(TcpSackLeft, "tcp.options.sack_le")                                                          \
    X(TcpSackRight, "tcp.options.sack_re")                                                         \
    X(TcpTimestampValue, "tcp.options.timestamp.tsval")                                            \
    X(TcpTimestampEcho, "tcp.options.timestamp.tsecr")                                             \
    X(UdpSourcePort, "udp.srcport")                                                                \
    X(UdpDestinationPort, "udp.dstport")                                                           \
    X(UdpLength, "udp.length")                                                                     \
    X(UdpChecksum, "udp.checksum")                                                                 \
    X(UdpChecksumStatus, "udp.checksum.status")                                                    \
    X(IcmpType, "icmp.type")                                                                       \
    X(IcmpCode, "icmp.code")                                                                       \
    X(IcmpChecksum, "icmp.checksum")                                                               \
    X(IcmpChecksumStatus, "icmp.checksum.status")                                                  \
    X(IcmpIdent, "icmp.ident")                                                                     \
    X(IcmpSeq, "icmp.seq")                                                                         \
    X(IcmpGateway, "icmp.redir_gw")                                                                \
    X(IcmpMtu, "icmp.mtu")                                                                         \
    X(IgmpVersion, "igmp.version")                                                                 \
    X(IgmpType, "igmp.type")                                                                       \
    X(IgmpMaxResponse, "igmp.max_resp")                                                            \
    X(IgmpChecksum, "igmp.checksum")                                                               \
    X(IgmpChecksumStatus, "igmp.checksum.status")                                                  \
    X(IgmpGroup, "igmp.maddr")                                                                     \
    X(IgmpSuppress, "igmp.s")                                                                      \
    X(IgmpRobustness, "igmp.qrv")                                                                  \
    X(IgmpQueryInterval, "igmp.qqic")                                                              \
    X(IgmpSourceCount, "igmp.num_src")                                                             \
    X(IgmpSource, "igmp.saddr")                                                                    \
    X(IgmpRecordCount, "igmp.num_grp_recs")                                                        \
    X(IgmpRecordType, "igmp.record_type")                                                          \
    X(IgmpAuxDataLength, "igmp.aux_data_len")                                                      \
    X(DnsId, "dns.id")                                                                             \
    X(DnsFlags, "dns.flags")                                                                       \
    X(DnsFlagResponse, "dns.flags.response")                                                       \
    X(DnsFlagOpcode, "dns.flags.opcode")                                                           \
    X(DnsFlagAuthoritative, "dns.flags.authoritative")                                             \
    X(DnsFlagTruncated, "dns.flags.truncated")                                                     \
    X(DnsFlagRecursionDesired, "dns.flags.recdesired")                                             \
    X(DnsFlagRecursionAvailable, "dns.flags.recavail")                                             \
    X(DnsFlagZ, "dns.flags.z")                                                                     \
    X(DnsFlagAuthenticated, "dns.flags.authenticated")                                             \
    X(DnsFlagCheckingDisabled, "dns.flags.checkdisable")                                           \
    X(DnsFlagRcode, "dns.flags.rcode")                                                             \
    X(DnsQuestionCount, "dns.count.queries")                                                       \
    X(DnsAnswerCount, "dns.count.answers")                                                         \
    X(DnsAuthorityCount, "dns.count.auth_rr")                                                      \
    X(DnsAdditionalCount, "dns.count.add_rr")                                                      \
    X(DnsQueryName, "dns.qry.name")                                                                \
    X(DnsQueryNameLength, "dns.qry.name.len")                                                      \
    X(DnsLabelCount, "dns.count.labels")                                                           \
    X(DnsQueryType, "dns.qry.type")                                                                \
    X(DnsQueryClass, "dns.qry.class")                                                              \
    X(DnsRecordName, "dns.resp.name")                                                              \
    X(DnsRecordType, "dns.resp.type")                                                              \
    X(DnsRecordClass, "dns.resp.class")                                                            \
    X(DnsRecordTtl, "dns.resp.ttl")                                                                \
    X(DnsRecordLength, "dns.resp.len")                                                             \
    X(DnsA, "dns.a")                                                                               \
    X(DnsAaaa, "dns.aaaa")                                                                         \
    X(DnsCname, "dns.cname")                                                                       \
    X(DnsNs, "dns.ns")                                                                             \
    X(DnsPtr, "dns.ptr.domain_name")                                                               \
    X(DnsMxPreference, "dns.mx.preference")                                                        \
    X(DnsMxExchange, "dns.mx.mail_exchange")                                                       \
    X(DnsTxt, "dns.txt")                                                                           \
    X(DnsUdpPayloadSize, "dns.rr.udp_payload_size")

// Numbers the decoded fields from the macro list above, which is the single source for both the
// keys and their names. The list is expanded twice with different macros: here it yields the
// identifiers, and in the source file it yields the strings, in the same order. That shared order
// lets a key serve directly as an index into the name table, with no separate mapping to maintain.
// To add a field, add one X line to the list; the enumerator, its name and the count follow from
// it. The 16-bit base type keeps a stored key to two bytes.
enum class TFieldKey : std::uint16_t {
    // Must stay first, and so be 0: the name table holds an empty string at index 0, and the
    // search by name begins at 1 and falls back to this value. A value-initialised key is
    // therefore None too. It stands outside the list because it has no tshark name, and a decoder
    // passes it for a field that scripts cannot ask for by name, such as the encrypted data of an
    // ESP packet.
    None,
// Keeps the identifier and drops the string. The comma belongs to the macro, so the expansion ends
// in one and Count can follow it directly. The macro is undefined again right after use, so it
// does not leak into the files that include this header. The identifiers must differ from one
// another, or the enum does not compile; two equal strings would compile, but a search by name
// would then only find the first.
#define VQ_FIELD_KEY_ENUM(id, name) id,
    // Numbers run on from None in list order: IpVersion is 1, IpHeaderLength is 2, IpDsField is 3.
    // Inserting or moving an entry renumbers those after it, so a key's number holds only within
    // one build; what should outlast it is the name. In the list each line but the last needs its
    // closing backslash, since a line without one would end the macro there and leave the
    // remaining entries as stray code.
    VQ_FIELD_KEYS(VQ_FIELD_KEY_ENUM)
#undef VQ_FIELD_KEY_ENUM
        Count
};

// One more than the number of listed fields, because None is counted as well: with a list of three
// fields it would be 4, and the valid keys would be 0 to 3. It gives the size of the name table
// and the upper bound of both lookups, so it must come from Count and not be written by hand.
// Count itself marks the end and is no field; it has to stay last in the enum. The explicit cast
// is needed because a scoped enum does not convert to int by itself.
constexpr int FieldKeyCount = int(TFieldKey::Count);

// tshark's name of the field ("ip.ttl"); an empty text for None.
const char *FieldKeyName(TFieldKey key);
// The key of a tshark field name, or None.
TFieldKey FieldKeyOf(const char *name);
