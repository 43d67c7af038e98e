// SPDX-License-Identifier: MIT
#include "ownerresolver.h"

#include <unordered_set>

#include <unistd.h>

namespace {

struct TEnd
{
    TFlowKey::TAddress Address;
    std::uint16_t Port;
};

// The best of the entries for the end, by MatchScore, preferring a socket a file still holds.
template<typename Entries, typename EntryOf>
std::uint32_t Best(const Entries &entries,
                   EntryOf entryOf,
                   const TFlowKey &key,
                   const TEnd &local,
                   const TEnd &remote)
{
    std::uint32_t inode = 0;
    int bestScore = 0;
    std::uint32_t listener = 0;
    for (const auto &item : entries) {
        const TSocketEntry &entry = entryOf(item);
        const int score = MatchScore(entry, key.Family, key.Protocol, local.Address, local.Port,
                                     remote.Address, remote.Port);
        if (score == 0 || entry.Inode == 0)
            continue;
        if (key.Protocol == 6 && entry.State == TSocketEntry::TcpListen)
            listener = entry.Inode;
        else if (score > bestScore) {
            bestScore = score;
            inode = entry.Inode;
        }
    }
    // A TCP connection that no file holds (a request not yet accepted, TIME_WAIT, closed by
    // its owner) is its listener's.
    if (key.Protocol == 6 && bestScore < 2 && listener != 0)
        return listener;
    return inode;
}

} // namespace

void TOwnerResolver::Remember(const std::vector<TSocketEntry> &entries)
{
    const auto now = std::chrono::steady_clock::now();
    for (const TSocketEntry &entry : entries) {
        if (entry.Inode == 0)
            continue;
        TKnownSocket &known = known_[entry.Inode];
        known.Entry = entry;
        known.LastSeen = now;
    }
}

std::uint32_t TOwnerResolver::Place(const TQuery &query,
                                    const std::vector<TSocketEntry> &entries) const
{
    const TFlowKey &key = query.Key;
    const TEnd source{key.Source, key.SourcePort};
    const TEnd destination{key.Destination, key.DestinationPort};
    const TEnd &local = query.Sent ? source : destination;
    const TEnd &remote = query.Sent ? destination : source;
    const std::uint32_t now = Best(
        entries, [](const TSocketEntry &entry) -> const TSocketEntry & { return entry; }, key,
        local, remote);
    if (now != 0)
        return now;
    // Gone from the table: the socket it last fitted, if that left only a moment ago.
    return Best(
        known_, [](const auto &item) -> const TSocketEntry & { return item.second.Entry; }, key,
        local, remote);
}

std::vector<TFlowOwner> TOwnerResolver::Resolve(const std::vector<TQuery> &queries)
{
    bool needTcp = false;
    bool needUdp = false;
    for (const TQuery &query : queries) {
        needTcp = needTcp || query.Key.Protocol == 6;
        needUdp = needUdp || query.Key.Protocol == 17;
    }
    // Only a table read now tells which sockets are still there; the other protocol's list
    // from an earlier read is not looked at.
    std::string error;
    if (needTcp && table_.Read(6, tcp_, error)) {
        ++tableReads_;
        Remember(tcp_);
    }
    if (needUdp && table_.Read(17, udp_, error)) {
        ++tableReads_;
        Remember(udp_);
    }

    const std::int64_t ownUid = geteuid();
    std::vector<std::uint32_t> placed(queries.size(), 0);
    std::unordered_set<std::uint32_t> wanted;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const std::uint32_t inode = Place(queries[i], queries[i].Key.Protocol == 6 ? tcp_ : udp_);
        placed[i] = inode;
        if (inode == 0)
            continue;
        TKnownSocket &known = known_[inode];
        if (known.OwnerKnown)
            continue;
        if (known.Entry.Uid != ownUid) {
            known.Owner.Uid = known.Entry.Uid;
            known.Owner.User = UserName(known.Entry.Uid);
            known.OwnerKnown = true;
        } else {
            wanted.insert(inode);
        }
    }
    if (!wanted.empty()) {
        const auto holders = scan_.Find(wanted);
        for (const std::uint32_t inode : wanted) {
            TKnownSocket &known = known_[inode];
            known.Owner.Uid = known.Entry.Uid;
            known.Owner.User = UserName(known.Entry.Uid);
            if (const auto holder = holders.find(inode); holder != holders.end()) {
                known.Owner.Pid = holder->second.Pid;
                known.Owner.Name = holder->second.Name;
            }
            known.OwnerKnown = true;
        }
    }
    std::vector<TFlowOwner> owners(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (placed[i] != 0)
            owners[i] = known_[placed[i]].Owner;
    }

    // Sockets gone for longer than KeepMs are forgotten, here and in the scan's memory.
    const auto now = std::chrono::steady_clock::now();
    const std::size_t before = known_.size();
    std::erase_if(known_, [now](const auto &item) {
        return now - item.second.LastSeen > std::chrono::milliseconds(KeepMs);
    });
    if (known_.size() != before) {
        std::unordered_set<std::uint32_t> inodes;
        for (const auto &item : known_)
            inodes.insert(item.first);
        scan_.Keep(inodes);
    }
    return owners;
}
