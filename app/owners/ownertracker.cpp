// SPDX-License-Identifier: MIT
#include "ownertracker.h"

#include "ownerresolver.h"

#include "capture/localaddresses.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

// The machine's addresses are read again at most this often, when an address not among them
// shows up.
constexpr auto LocalRefresh = std::chrono::seconds(1);
// The owners helper's word on a flow is kept this long for the flow's datagrams to come.
constexpr auto EventKeep = std::chrono::seconds(30);
constexpr std::size_t EventPruneSize = 65536;

std::int64_t ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// TCP's flags byte, when the datagram holds it: SYN without ACK opens a connection.
bool IsOpeningSyn(const std::uint8_t *bytes, std::uint32_t length)
{
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes. The flags are byte 13 of
    // the TCP header, so byte 33 is read and at least 34 bytes are needed; a shorter datagram
    // counts as no SYN.
    const std::size_t headerLength = std::size_t(bytes[0] & 0x0F) * 4;
    if (headerLength + 14 > length)
        return false;
    const std::uint8_t flags = bytes[headerLength + 13];
    // 0x12 keeps SYN (0x02) and ACK (0x10): a lone SYN gives 0x02 and passes, the SYN-ACK that
    // answers it gives 0x12 and does not.
    return (flags & 0x12) == 0x02;
}

} // namespace

TOwnerTracker::TOwnerTracker(std::function<void()> resolved)
    : resolved_(std::move(resolved))
    , resolver_(std::make_unique<TOwnerResolver>())
{
    RefreshLocalAddresses();
    thread_ = std::thread([this] { Run(); });
}

// Run looks at stopping_ only between batches, so join() can last as long as the lookup under way,
// and that batch still calls resolved_: whatever the callback uses must outlive this destructor.
TOwnerTracker::~TOwnerTracker()
{
    {
        // Set under the mutex, or Run could test its condition just before and fall asleep just
        // after the notification, leaving join() to hang.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Runs in the constructor and then on the reading thread, so the lists need no lock. The time is
// noted even when a list comes back empty, which holds failed reads to the same pace.
void TOwnerTracker::RefreshLocalAddresses()
{
    localIPv4_.clear();
    for (const LocalAddress &local : LocalIPv4Addresses())
        localIPv4_.insert(local.Address);
    localIPv6_.clear();
    for (const LocalIPv6Address &local : LocalIPv6Addresses())
        localIPv6_.push_back(local.Address);
    localRead_ = Clock::now();
}

bool TOwnerTracker::IsLocal(const TFlowKey::TAddress &address, std::uint8_t family)
{
    if (family == TFlowKey::FamilyIPv6) {
        // A machine has few IPv6 addresses: they are looked through, ::1 first.
        const auto known = [this, &address] {
            return address == TFlowKey::TAddress{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}
                   || std::find(localIPv6_.begin(), localIPv6_.end(), address) != localIPv6_.end();
        };
        if (known())
            return true;
        if (Clock::now() - localRead_ < LocalRefresh)
            return false;
        RefreshLocalAddresses();
        return known();
    }
    if (family != TFlowKey::FamilyIPv4)
        return false;
    if (address[0] == 127)
        return true;
    std::uint32_t value;
    std::memcpy(&value, address.data(), sizeof value);
    if (localIPv4_.contains(value))
        return true;
    // Traffic between strangers would otherwise have the lists read for each datagram. A flow
    // refused here is not registered, so its next datagram asks again and can find an address
    // added meanwhile.
    if (Clock::now() - localRead_ < LocalRefresh)
        return false;
    RefreshLocalAddresses();
    return localIPv4_.contains(value);
}

void TOwnerTracker::Observe(const std::uint8_t *bytes,
                            std::uint32_t length,
                            std::int64_t timestampUs)
{
    const std::optional<TFlowKey> key = FlowKeyOf(bytes, length);
    if (!key)
        return;
    const bool syn = key->Protocol == 6 && IsOpeningSyn(bytes, length);
    std::unique_lock lock(mutex_);
    auto found = byKey_.find(*key);
    if (found != byKey_.end()) {
        TFlow &last = flows_[found->second.back()];
        // With LastUs at 1,000,000 a datagram at 6,000,000 still belongs to the flow; one at
        // 6,000,001 begins a new one.
        const bool idle = timestampUs > last.LastUs + IdleUs;
        // A retransmitted SYN belongs to the connection its first SYN opened.
        const bool reopened = syn && !last.SynOnly;
        if (!idle && !reopened) {
            last.LastUs = std::max(last.LastUs, timestampUs);
            // SynOnly holds until the first datagram that is not an opening SYN. SYN, SYN stays
            // one flow; SYN, ACK, SYN makes two.
            last.SynOnly = last.SynOnly && syn;
            return;
        }
    }
    lock.unlock();
    // Which end is this machine's: the reading thread's own list, read without the lock.
    bool sent = IsLocal(key->Source, key->Family);
    if (!sent && !IsLocal(key->Destination, key->Family))
        return; // forwarded or seen in passing: no socket here owns it
    lock.lock();
    // Taken only after the lock is back: Clear or AddSavedOwner may have changed flows_ in
    // between, and the id has to be the place the flow gets.
    const auto id = std::uint32_t(flows_.size());
    TFlow flow;
    flow.Key = *key;
    flow.FirstUs = flow.LastUs = timestampUs;
    flow.Sent = sent;
    flow.SynOnly = syn;
    flows_.push_back(flow);
    byKey_[*key].push_back(id);
    if (const TEvent *event = EventFor(flows_.back())) {
        Settle(flows_.back(), event->Owner);
        return;
    }
    queue_.push_back(id);
    lock.unlock();
    // Run and the callers of WaitResolved sleep on the same condition variable; notify_one might
    // wake one of those callers and leave the queue unserved.
    changed_.notify_all();
}

std::uint32_t TOwnerTracker::FlowOf(const std::uint8_t *bytes,
                                    std::uint32_t length,
                                    std::int64_t timestampUs) const
{
    const std::optional<TFlowKey> key = FlowKeyOf(bytes, length);
    return key ? FlowOf(*key, timestampUs) : NoFlow;
}

// The walk counts on the ids being in order of start, and LastUs is not looked at. With starts at
// 100 and 900, time 500 gives the first flow, 950 the second and 50, before both, the first.
std::uint32_t TOwnerTracker::FlowOf(const TFlowKey &key, std::int64_t timestampUs) const
{
    const std::lock_guard lock(mutex_);
    const auto found = byKey_.find(key);
    if (found == byKey_.end())
        return NoFlow;
    const std::vector<std::uint32_t> &ids = found->second;
    // The newest flow of the key that had begun by then (the first one for an earlier time).
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        if (flows_[*id].FirstUs <= timestampUs)
            return *id;
    }
    return ids.front();
}

TFlowOwner TOwnerTracker::Owner(std::uint32_t flow) const
{
    const std::lock_guard lock(mutex_);
    return flow < flows_.size() ? OwnerOf(flows_[flow]) : TFlowOwner();
}

bool TOwnerTracker::Pending(std::uint32_t flow) const
{
    const std::lock_guard lock(mutex_);
    return flow < flows_.size() && flows_[flow].State != TState::Done;
}

bool TOwnerTracker::WaitResolved(std::uint32_t flow, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return flow >= flows_.size() || flows_[flow].State == TState::Done;
    });
}

void TOwnerTracker::Settle(TFlow &flow, const TFlowOwner &owner)
{
    flow.OwnerId = Intern(owner);
    flow.State = TState::Done;
}

// Place 0 is the empty owner, so the first real one gets 1. Flows hold these places as OwnerId, so
// owners_ may only grow until Clear empties flows_ with it.
std::uint32_t TOwnerTracker::Intern(const TFlowOwner &owner)
{
    if (owner.IsEmpty())
        return 0;
    // The four values joined are the key. Both names go into one arg() call, so a name that itself
    // holds "%4" is not filled in as a place marker.
    const QString key = QStringLiteral("%1\x1f%2\x1f%3\x1f%4")
                            .arg(owner.Pid)
                            .arg(owner.Uid)
                            .arg(owner.Name, owner.User);
    if (const auto found = ownerIds_.constFind(key); found != ownerIds_.constEnd())
        return *found;
    const auto id = std::uint32_t(owners_.size());
    ownerIds_.insert(key, id);
    owners_.push_back(owner);
    return id;
}

// An event older than EventKeep counts as none, even if PruneEvents has not thrown it out yet. The
// pointer leads into the map, so it is good only while the mutex is held.
const TOwnerTracker::TEvent *TOwnerTracker::EventFor(const TFlow &flow) const
{
    const auto &events = flow.Sent ? sentEvents_ : receivedEvents_;
    const auto found = events.find(flow.Key);
    return found != events.end() && Clock::now() - found->second.At < EventKeep ? &found->second
                                                                                : nullptr;
}

void TOwnerTracker::AddOwnerEvent(const TFlowKey &key, bool sent, const TFlowOwner &owner)
{
    bool settled = false;
    {
        const std::lock_guard lock(mutex_);
        auto &events = sent ? sentEvents_ : receivedEvents_;
        if (events.size() >= EventPruneSize)
            PruneEvents();
        events[key] = TEvent{owner, Clock::now()};
        // The newest flow of the key, if it is still without a process, takes it.
        if (const auto found = byKey_.find(key); found != byKey_.end()) {
            TFlow &flow = flows_[found->second.back()];
            // A flow that is done but has no process, after its wait ran out for example, still
            // takes a late event; one that has a process keeps it.
            if (flow.Sent == sent && !OwnerOf(flow).HasProcess()) {
                Settle(flow, owner);
                std::erase(waiting_, found->second.back());
                settled = true;
            }
        }
    }
    if (settled) {
        changed_.notify_all();
        // Called with the mutex released: a callback that asks the tracker for an owner would
        // otherwise lock it a second time.
        if (resolved_)
            resolved_();
    }
}

void TOwnerTracker::PruneEvents()
{
    const auto now = Clock::now();
    for (auto *events : {&sentEvents_, &receivedEvents_})
        std::erase_if(*events,
                      [now](const auto &item) { return now - item.second.At > EventKeep; });
    // Still full: the oldest half goes.
    for (auto *events : {&sentEvents_, &receivedEvents_}) {
        if (events->size() < EventPruneSize)
            continue;
        std::vector<Clock::time_point> times;
        for (const auto &item : *events)
            times.push_back(item.second.At);
        // Only the middle time is needed, not a full sort. With 65536 events at different times
        // that is place 32768, and the 32768 older ones go.
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        const Clock::time_point middle = times[times.size() / 2];
        std::erase_if(*events, [middle](const auto &item) { return item.second.At < middle; });
    }
}

void TOwnerTracker::SetEventsRunning(bool running)
{
    {
        const std::lock_guard lock(mutex_);
        eventsRunning_ = running;
    }
    changed_.notify_all();
}

// These flows come in already done and never pass through queue_. There is no idle limit here: the
// same owner at a later time extends the key's last flow, however long the gap.
void TOwnerTracker::AddSavedOwner(const TFlowKey &key,
                                  std::int64_t timestampUs,
                                  const TFlowOwner &owner)
{
    const std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> &ids = byKey_[key];
    if (!ids.empty()) {
        TFlow &last = flows_[ids.back()];
        if (OwnerOf(last) == owner && timestampUs >= last.FirstUs) {
            last.LastUs = std::max(last.LastUs, timestampUs);
            return;
        }
    }
    TFlow flow;
    flow.Key = key;
    flow.FirstUs = flow.LastUs = timestampUs;
    flow.State = TState::Done;
    flow.OwnerId = Intern(owner);
    ids.push_back(std::uint32_t(flows_.size()));
    flows_.push_back(flow);
    // A file's datagrams come in time order; one that does not keeps the list sorted.
    std::sort(ids.begin(), ids.end(), [this](std::uint32_t a, std::uint32_t b) {
        // FlowOf walks this order: with starts at 100 and 300, a flow added for 200 has to stand
        // between them to be found for time 250.
        return flows_[a].FirstUs < flows_[b].FirstUs;
    });
}

void TOwnerTracker::Clear()
{
    {
        const std::lock_guard lock(mutex_);
        flows_.clear();
        byKey_.clear();
        queue_.clear();
        waiting_.clear();
        owners_.resize(1);
        ownerIds_.clear();
        // An id in a batch being looked up could now be out of range or another flow's; Run
        // compares this count and drops the batch.
        ++generation_;
    }
    changed_.notify_all();
}

std::size_t TOwnerTracker::FlowCount() const
{
    const std::lock_guard lock(mutex_);
    return flows_.size();
}

void TOwnerTracker::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto nextDeadline = [this] {
            Clock::time_point next = Clock::time_point::max();
            for (const TWaiting &waiting : waiting_)
                next = std::min(next, waiting.Until);
            return next;
        };
        // With no flow waiting the deadline is the farthest time there is. It is worked out once
        // per wait, which is enough: only this thread adds to waiting_.
        changed_.wait_until(lock, nextDeadline(), [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        // Flows whose wait for the owners helper is over stay without an owner.
        bool expired = false;
        const auto now = Clock::now();
        std::erase_if(waiting_, [&](const TWaiting &waiting) {
            if (waiting.Until > now)
                return false;
            flows_[waiting.Flow].State = TState::Done;
            expired = true;
            return true;
        });
        if (queue_.empty()) {
            if (expired) {
                lock.unlock();
                changed_.notify_all();
                lock.lock();
            }
            continue;
        }
        // owners[i] belongs to batch[i] and queries[i], so the three must keep one order. Ids are
        // kept, not references, since flows_ can grow while the lock is open.
        std::vector<std::uint32_t> batch(queue_.begin(), queue_.end());
        queue_.clear();
        std::vector<TOwnerResolver::TQuery> queries;
        queries.reserve(batch.size());
        for (const std::uint32_t id : batch)
            queries.push_back({flows_[id].Key, flows_[id].Sent});
        const std::uint64_t generation = generation_;
        lock.unlock();

        const std::int64_t cpuBefore = ThreadCpuNs();
        // The resolver is this thread's alone.
        std::vector<TFlowOwner> owners = resolver_->Resolve(queries);
        resolverCpuNs_ += ThreadCpuNs() - cpuBefore;
        tableReads_ = resolver_->TableReads();
        processScans_ = resolver_->ProcessScans();

        lock.lock();
        if (generation == generation_) {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                TFlow &flow = flows_[batch[i]];
                if (flow.State == TState::Done)
                    continue; // the owners helper was quicker
                // A process settles the flow. While the helper runs, a user alone is noted but the
                // flow still waits, as does one with nothing found; without the helper either
                // result is final.
                if (!owners[i].IsEmpty() || !eventsRunning_) {
                    if (owners[i].HasProcess() || !eventsRunning_) {
                        Settle(flow, owners[i]);
                        continue;
                    }
                    flow.OwnerId = Intern(owners[i]); // the user alone, until the helper says more
                }
                flow.State = TState::Waiting;
                waiting_.push_back(
                    {batch[i], Clock::now() + std::chrono::milliseconds(EventWaitMs)});
            }
        }
        lock.unlock();
        changed_.notify_all();
        if (resolved_)
            resolved_();
        lock.lock();
    }
}
