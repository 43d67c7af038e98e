// SPDX-License-Identifier: MIT
#pragma once

#include "packetcopy.h"

#include <QString>

#include <functional>

enum class TCaptureFormat {
    Pcap,   // libpcap's classic format, the default
    Pcapng, // with a comment per datagram (its owner), which Wireshark shows
};

// The format a file's name asks for: pcapng for the extension ".pcapng" in any case, pcap
// for any other.
TCaptureFormat FormatOfName(const QString &path);

// Writes datagrams to a pcap or pcapng file of raw IPv4 (link type RAW) with their capture
// times, as tcpdump and tshark read them; in pcapng, `comment(i)`, when given and not empty,
// becomes the i-th datagram's comment. The file appears whole or not at all: it is written under a
// random name in the chosen folder and renamed there at the end, through one descriptor of
// the folder. A name that is a symbolic link or no regular file is refused (the link's target
// is never written); a new file is 0600, and a file of the user's own that it replaces keeps
// its permission bits. False, with the reason in `error` (in Spanish for a refused name), on
// failure. `datagram(i)` gives the i-th of `count` datagrams.
bool WriteCaptureFile(const QString &path,
                      int count,
                      const std::function<PacketCopy(int)> &datagram,
                      QString &error,
                      TCaptureFormat format = TCaptureFormat::Pcap,
                      const std::function<QString(int)> &comment = {});
