// SPDX-License-Identifier: MIT
#pragma once

#include "packetcopy.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

enum class TCaptureFormat {
    Pcap,   // libpcap's classic format, the default
    Pcapng, // with a comment per datagram (its owner), which Wireshark shows
};

// The format a file's name asks for: pcapng for the extension ".pcapng" in any case, pcap
// for any other.
TCaptureFormat FormatOfName(const QString &path);

// The records of a capture file being saved (see WriteCaptureFile), in order: datagrams written
// one by one, or records copied as they stand from another file that holds them in the same
// form (the packet list's spill file). libpcap writes the file's header; the records follow it
// as libpcap writes them, in the host's byte order.
class TCaptureRecordWriter
{
public:
    // One record: the datagram's bytes and capture time; originalLength, at least the bytes'
    // count, is its length on the wire.
    bool Write(const PacketCopy &datagram, std::uint32_t originalLength);
    // `length` bytes of records from `offset` of the descriptor, copied as they stand.
    bool Copy(int descriptor, std::uint64_t offset, std::uint64_t length);
    // Writes out what waits; false when a write failed.
    bool Finish();
    // The errno of the write that failed.
    int Error() const { return error_; }

private:
    friend bool WriteCaptureFile(const QString &,
                                 const std::function<bool(TCaptureRecordWriter &, QString &)> &,
                                 QString &);
    explicit TCaptureRecordWriter(int descriptor);
    bool Drain();

    int fd_;
    std::vector<std::uint8_t> buffer_;
    int error_ = 0;
};

// Writes a pcap file of raw IPv4 (link type RAW) with microsecond time stamps, as tcpdump and
// tshark read it: `records` puts the records in, and says why (in `error`) when it cannot. The
// file appears whole or not at all: it is written under a random name in the chosen folder and
// renamed there at the end, through one descriptor of the folder. A name that is a symbolic
// link or no regular file is refused (the link's target is never written); a new file is
// 0600, and a file of the user's own that it replaces keeps its permission bits. False, with
// the reason in `error` (in Spanish for a refused name), on failure.
bool WriteCaptureFile(const QString &path,
                      const std::function<bool(TCaptureRecordWriter &, QString &)> &records,
                      QString &error);

// The same for `count` datagrams, `datagram(i)` giving the i-th, each record keeping all of
// it; or in pcapng, where `comment(i)`, when given and not empty, becomes the i-th datagram's
// comment (Wireshark shows it). An Unreadable datagram fails the save.
bool WriteCaptureFile(const QString &path,
                      int count,
                      const std::function<PacketCopy(int)> &datagram,
                      QString &error,
                      TCaptureFormat format = TCaptureFormat::Pcap,
                      const std::function<QString(int)> &comment = {});
