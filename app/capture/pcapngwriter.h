// SPDX-License-Identifier: MIT
#pragma once

#include "packetcopy.h"

#include <QString>

#include <cstdio>

// Writes raw IPv4 datagrams as a pcapng file: one section, one interface of link type RAW with
// microsecond time stamps, and an Enhanced Packet Block per datagram that carries its comment,
// if it has one, as opt_comment (which Wireshark shows as the packet's comment and tshark as
// frame.comment). libpcap writes only pcap, and no packet comments at all.
class TPcapngWriter
{
public:
    // Writes to the stream, which stays the caller's; the section header and the interface go
    // out at once.
    explicit TPcapngWriter(std::FILE *stream);

    // False once any write has failed.
    bool Write(const PacketCopy &datagram, const QString &comment = QString());
    bool Good() const { return good_; }

private:
    void Put(const void *bytes, std::size_t size);
    void Put32(std::uint32_t value) { Put(&value, 4); }
    void Put16(std::uint16_t value) { Put(&value, 2); }
    void Pad(std::size_t size);

    std::FILE *stream_;
    bool good_ = true;
};
