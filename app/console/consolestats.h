// SPDX-License-Identifier: MIT
#pragma once

#include "packets/traffictotals.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

// The tables the console mode prints at the end of a file or a capture (--stats): IPv4
// conversations between addresses, TCP and UDP conversations between ports, endpoints and
// protocols. Each is a title line, a line of column names and one tab-separated line per record,
// busiest first (by datagrams; records with as many keep the order their first datagram came
// in, as tshark lists them), tables apart by an empty line. Times are seconds from the first
// datagram counted, byte counts those of the frames on the wire, as tshark's tables count them.
class TConsoleStats
{
public:
    enum TTable : unsigned {
        Conversations = 1,
        PortConversations = 2,
        Endpoints = 4,
        Protocols = 8,
    };

    // How an address and a port are shown: the number, or with --names a name where known.
    using TAddressText = std::function<QString(const TNetAddress &address)>;
    using TPortText = std::function<QString(std::uint8_t protocol, std::uint16_t port)>;

    // The table named on the command line ("conv", "ports", "endpoints", "proto"); 0 for none.
    static unsigned TableNamed(const QString &name);

    explicit TConsoleStats(unsigned tables);

    void Add(const std::uint8_t *bytes,
             std::uint32_t length,
             std::int64_t timestampUs,
             std::uint32_t frameLength);
    const TTrafficTotals &Totals() const { return totals_; }
    // Datagrams with no sound IPv4 header, in no table.
    std::uint64_t Uncounted() const { return uncounted_; }

    // The tables asked for, in UTF-8; addresses and ports through the functions when given.
    std::string Text(const TAddressText &address = {}, const TPortText &port = {}) const;

private:
    unsigned tables_;
    TTrafficTotals totals_;
    std::uint64_t uncounted_ = 0;
};
