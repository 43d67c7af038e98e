// SPDX-License-Identifier: MIT
#pragma once

#include "packetcopy.h"

#include <QString>

#include <functional>

// Writes datagrams to a pcap file of raw IPv4 (link type RAW) with their capture times, as
// tcpdump and tshark read them. The file appears whole or not at all: it is written beside
// its place and renamed there at the end. False, with the reason in `error`, on failure.
// `datagram(i)` gives the i-th of `count` datagrams.
bool WriteCaptureFile(const QString &path,
                      int count,
                      const std::function<PacketCopy(int)> &datagram,
                      QString &error);
