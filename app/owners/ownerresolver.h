// SPDX-License-Identifier: MIT
#pragma once

#include "flowkey.h"
#include "flowowner.h"
#include "processscan.h"
#include "sockettable.h"

#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Looks up the owners of flows by their local end: the socket in the kernel's table that
// fits it best (the one connected to the remote end, else one bound to the local port; for a
// TCP connection whose socket no file holds any more, or not yet, the listener it came from),
// then that socket's holder in /proc when it is this user's, or its user alone when it is
// another's. Each socket's owner is found once: sockets are remembered by inode, and kept for
// KeepMs after they left the table, so that a flow whose socket has just closed still finds
// its last owner. Used by one thread.
class TOwnerResolver
{
public:
    static constexpr int KeepMs = 5000;

    struct TQuery
    {
        TFlowKey Key;
        bool Sent = true; // the local end is the datagram's source
    };

    // One owner per query, in order; an empty owner where none was found.
    std::vector<TFlowOwner> Resolve(const std::vector<TQuery> &queries);

    std::uint64_t TableReads() const { return tableReads_; }
    std::uint64_t ProcessScans() const { return scan_.Scans(); }

private:
    struct TKnownSocket
    {
        TSocketEntry Entry;
        bool OwnerKnown = false;
        TFlowOwner Owner;
        std::chrono::steady_clock::time_point LastSeen;
    };

    // The inode of the socket that best fits the query's local end, or 0.
    std::uint32_t Place(const TQuery &query, const std::vector<TSocketEntry> &entries) const;
    void Remember(const std::vector<TSocketEntry> &entries);

    TSocketTable table_;
    TProcessScan scan_;
    std::unordered_map<std::uint32_t, TKnownSocket> known_;
    std::vector<TSocketEntry> tcp_;
    std::vector<TSocketEntry> udp_;
    std::uint64_t tableReads_ = 0;
};
