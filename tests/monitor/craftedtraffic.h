// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

// Traffic crafted for the suites that compare the monitor's totals with tshark's: Ethernet
// frames with both directions of a conversation, ports reused across protocols, a later
// fragment, a datagram to itself, a record cut short (its frame length still counts whole), and
// headers that tshark and the totals both refuse. Each is a frame and how many of its bytes the
// record keeps (-1: all), for WriteFrames.
QList<QPair<QByteArray, int>> CraftedTrafficFrames();
// Writes those frames to an Ethernet capture file, one every 250 ms from 2023-11-14 22:13:20
// UTC but the eighth, 5 s later than its turn. False when the file cannot be written.
bool WriteCraftedTrafficFile(const QString &path);

// A UDP header whose length field covers the payload of zero bytes that follows it, as tshark
// checks.
QByteArray UdpHeader(std::uint16_t source, std::uint16_t destination, int payload);

// The datagram behind an Ethernet header of the test's own addresses.
QByteArray EthernetFrame(const QByteArray &datagram);
