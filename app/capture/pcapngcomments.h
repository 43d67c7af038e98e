// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The packet comments of a pcapng file, which libpcap reads past: for every Enhanced Packet
// Block that carries an opt_comment, its IPv4 or IPv6 datagram (link-layer header removed, as the
// capture reads it), capture time in microseconds since the Unix epoch and first comment.
// Reads nothing from a pcap file, a damaged block or a frame that carries no IP datagram;
// stops at the first block it cannot read. Returns the number of comments passed on.
using TPacketCommentSink = std::function<void(
    const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs, const QString &)>;
int ReadPcapngComments(const QString &path, const TPacketCommentSink &sink);
