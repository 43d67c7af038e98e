// SPDX-License-Identifier: MIT
#pragma once

// The traffic the decoder's benchmarks decode: a cycle of twenty IPv4 datagrams, each with its
// checksums right, as a browsing host sends and receives them: a TCP handshake with its options
// (MSS, SACK permitted, timestamps, window scale), seven segments of 400 bytes each with its
// acknowledgement, a DNS query and its answer, and a ping and its reply. Flows change every
// cycle (ports, addresses, DNS names), so that the flows' table grows as a capture's does.
#include <cstdint>
#include <string>
#include <vector>

// The n-th datagram, captured a millisecond after the one before it.
std::vector<std::uint8_t> MixedDatagram(int n, std::int64_t &timestampUs);

// Writes `count` of them to a pcap file of raw IPv4; false when the file cannot be written.
bool WriteMixedCapture(const std::string &path, int count);
