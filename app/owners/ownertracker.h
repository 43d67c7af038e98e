// SPDX-License-Identifier: MIT
#pragma once

#include "flowkey.h"
#include "flowowner.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TOwnerResolver;

// Which process owns each flow of a capture. The reading thread tells it of every datagram
// (Observe); the first datagram of a flow registers the flow and wakes a thread of its own
// that looks its owner up at once in the kernel's socket table and /proc (TOwnerResolver), so
// that neither the reading thread nor the window's thread waits for it. The owner is kept once
// per flow; rows refer to their flow by its id (FlowOf) and read the owner through it.
//
// The owner of a datagram is the process whose socket sent it when its source is local, else
// the one whose socket receives it; on loopback, where both ends are local, the sender. A flow
// is one direction of a conversation; it ends when it has been idle for IdleUs or, for TCP, when
// a new connection's first SYN comes, and the next datagram then starts a new one, looked up
// again. Owners may also come from the optional owners helper (AddOwnerEvent), which sees short-
// lived sockets the table no longer holds, and from a saved file's comments (AddSavedOwner).
//
// All methods may be called from any thread.
class TOwnerTracker
{
public:
    static constexpr std::uint32_t NoFlow = UINT32_MAX;
    static constexpr std::int64_t IdleUs = 5'000'000;
    // How long a flow the table could not place waits for the owners helper's word on it.
    static constexpr int EventWaitMs = 500;

    // `resolved` is called (on the resolver's or the helper's thread) after flows got their
    // owners; it must only post.
    explicit TOwnerTracker(std::function<void()> resolved = {});
    ~TOwnerTracker();
    TOwnerTracker(const TOwnerTracker &) = delete;
    TOwnerTracker &operator=(const TOwnerTracker &) = delete;

    // Reading thread of a live capture: one datagram read (IPv4 header first).
    void Observe(const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs);
    // The flow a datagram belongs to; NoFlow when none was registered for it (no local socket
    // can own it: ICMP, forwarded traffic, a file's rows without a comment).
    std::uint32_t
    FlowOf(const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs) const;
    std::uint32_t FlowOf(const TFlowKey &key, std::int64_t timestampUs) const;

    TFlowOwner Owner(std::uint32_t flow) const;
    // True while the flow's owner may still be found.
    bool Pending(std::uint32_t flow) const;
    // Waits until the flow is no longer pending or the time is up; false on time-out.
    bool WaitResolved(std::uint32_t flow, int timeoutMs) const;

    // The owners helper's word: the process that sent (or received) datagrams of the flow.
    void AddOwnerEvent(const TFlowKey &key, bool sent, const TFlowOwner &owner);
    // Whether the owners helper runs: while it does, flows the table cannot place wait for it.
    void SetEventsRunning(bool running);
    // A saved datagram's owner, from its file's comment: its flow is registered as owned.
    void AddSavedOwner(const TFlowKey &key, std::int64_t timestampUs, const TFlowOwner &owner);

    // Forgets every flow (a new source begins); ids given before are no longer valid.
    void Clear();
    std::size_t FlowCount() const;

    // For the benchmark: CPU time spent looking owners up, table reads and /proc scans.
    std::int64_t ResolverCpuNs() const { return resolverCpuNs_.load(); }
    std::uint64_t TableReads() const { return tableReads_.load(); }
    std::uint64_t ProcessScans() const { return processScans_.load(); }

private:
    enum class TState : std::uint8_t { Pending, Waiting, Done };
    struct TFlow
    {
        TFlowKey Key;
        std::int64_t FirstUs = 0;
        std::int64_t LastUs = 0;
        bool Sent = true; // the local end is the source
        TState State = TState::Pending;
        bool SynOnly = false;
        std::uint32_t OwnerId = 0; // in owners_; 0 is no owner
    };
    struct TWaiting
    {
        std::uint32_t Flow;
        std::chrono::steady_clock::time_point Until;
        bool operator==(std::uint32_t flow) const { return Flow == flow; }
    };
    struct TEvent
    {
        TFlowOwner Owner;
        std::chrono::steady_clock::time_point At;
    };

    bool IsLocal(const TFlowKey::TAddress &address, std::uint8_t family);
    void RefreshLocalAddresses();
    void Run();
    // Gives the flow the owner and marks it done; the mutex is held.
    void Settle(TFlow &flow, const TFlowOwner &owner);
    // The owner's place in owners_, added when it is new; the mutex is held.
    std::uint32_t Intern(const TFlowOwner &owner);
    const TFlowOwner &OwnerOf(const TFlow &flow) const { return owners_[flow.OwnerId]; }
    const TEvent *EventFor(const TFlow &flow) const;
    void PruneEvents();

    std::function<void()> resolved_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<TFlow> flows_;
    std::unordered_map<TFlowKey, std::vector<std::uint32_t>, TFlowKeyHash> byKey_;
    std::deque<std::uint32_t> queue_;
    std::vector<TWaiting> waiting_;
    // Each owner once, however many flows it owns (a process's flows share it).
    std::vector<TFlowOwner> owners_{TFlowOwner()};
    QHash<QString, std::uint32_t> ownerIds_;
    std::unordered_map<TFlowKey, TEvent, TFlowKeyHash> sentEvents_;
    std::unordered_map<TFlowKey, TEvent, TFlowKeyHash> receivedEvents_;
    bool eventsRunning_ = false;
    bool stopping_ = false;
    std::uint64_t generation_ = 0; // counts Clear calls, so a batch under way knows

    // The reading thread's own: the machine's addresses, refreshed when an unknown one shows.
    std::unordered_set<std::uint32_t> localIPv4_;
    std::vector<TFlowKey::TAddress> localIPv6_;
    std::chrono::steady_clock::time_point localRead_;

    std::unique_ptr<TOwnerResolver> resolver_;
    std::atomic<std::int64_t> resolverCpuNs_{0};
    std::atomic<std::uint64_t> tableReads_{0};
    std::atomic<std::uint64_t> processScans_{0};
    std::thread thread_;
};
