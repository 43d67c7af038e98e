// SPDX-License-Identifier: MIT
#include "hostnames.h"

#include "namelookup.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace {

// Lookups waiting for a worker at most; an address asked beyond them is asked again the next
// time it is painted.
constexpr int MaxWaiting = 1024;
// Also the longest single sleep in WaitForLookups, so that time limits are noticed when no worker
// answers.
constexpr int PollMs = 100;

} // namespace

// State shared by the object and its pool tasks, which hold it through a shared_ptr. Mutex guards
// the entries, the counters, the limit and Arrived, but Lookup is called without it, by up to
// Workers threads at once. Pending counts the entries of kind Pending, so whatever moves an entry
// out of that kind must lower the count under the same lock.
struct THostNames::TState
{
    enum class TKind { Pending, Known, NoName };
    struct TEntry
    {
        TKind Kind = TKind::Pending;
        QString Name;
        qint64 AskedMs = 0;
    };

    std::unique_ptr<TNameLookup> Lookup;
    std::mutex Mutex;
    std::condition_variable Answered;
    std::unordered_map<TNetAddress, TEntry, TNetAddressHash> Entries;
    QElapsedTimer Clock;
    int Pending = 0;
    int Asked = 0;
    int LimitMs = TimeLimitMs;
    bool Arrived = false; // names became known since the last poll

    // Pending lookups past the time limit count as no name. Under Mutex.
    void Expire()
    {
        if (Pending == 0)
            return;
        const qint64 now = Clock.elapsed();
        for (auto &[address, entry] : Entries) {
            // The limit itself is still in time: with 3000 ms, an entry asked at 1000 expires from
            // 4001 on.
            if (entry.Kind == TKind::Pending && now - entry.AskedMs > LimitMs) {
                entry.Kind = TKind::NoName;
                --Pending;
            }
        }
    }

    // A worker's answer. A name that comes after the time limit is still kept.
    void Answer(const TNetAddress &address, const QString &name)
    {
        const std::lock_guard lock(Mutex);
        const auto found = Entries.find(address);
        if (found == Entries.end())
            return;
        TEntry &entry = found->second;
        // An entry that already timed out has left the count, so a late answer must not lower it
        // again.
        if (entry.Kind == TKind::Pending)
            --Pending;
        if (!name.isEmpty()) {
            entry.Kind = TKind::Known;
            entry.Name = name;
            Arrived = true;
        } else if (entry.Kind == TKind::Pending) {
            entry.Kind = TKind::NoName;
        }
        Answered.notify_all();
    }
};

THostNames::THostNames(std::unique_ptr<TNameLookup> lookup, QObject *parent)
    : QObject(parent)
    , state_(std::make_shared<TState>())
    , pool_(std::make_unique<QThreadPool>())
{
    state_->Lookup = lookup ? std::move(lookup) : std::make_unique<TSystemNameLookup>();
    state_->Clock.start();
    pool_->setMaxThreadCount(Workers);
    poll_ = new QTimer(this);
    poll_->setInterval(PollMs);
    connect(poll_, &QTimer::timeout, this, &THostNames::Poll);
}

// Lookups not started are dropped; those under way are waited for (the system's give up
// within their resolver's limit).
THostNames::~THostNames()
{
    pool_->clear();
    pool_->waitForDone();
}

void THostNames::SetEnabled(bool on)
{
    enabled_ = on;
    if (!on)
        pool_->clear();
}

QString THostNames::Name(const TNetAddress &address) const
{
    if (!enabled_ || address.Family == TNetAddress::FamilyNone)
        return QString();
    TState &state = *state_;
    {
        const std::lock_guard lock(state.Mutex);
        const auto found = state.Entries.find(address);
        if (found != state.Entries.end()) {
            TState::TEntry &entry = found->second;
            // The limit is applied to this entry here as well, since Poll runs only with an event
            // loop.
            if (entry.Kind == TState::TKind::Pending
                && state.Clock.elapsed() - entry.AskedMs > state.LimitMs) {
                entry.Kind = TState::TKind::NoName;
                --state.Pending;
            }
            return entry.Kind == TState::TKind::Known ? entry.Name : QString();
        }
        if (state.Pending >= MaxWaiting)
            return QString();
        // The entry is filed before the task starts and under the same lock as the search, so
        // another call for this address finds it and starts no second lookup, and Answer has an
        // entry to fill.
        state.Entries.emplace(
            address, TState::TEntry{TState::TKind::Pending, QString(), state.Clock.elapsed()});
        ++state.Pending;
        ++state.Asked;
    }
    std::shared_ptr<TState> shared = state_;
    // The task holds the shared state, not this object. HostName runs as the argument, before
    // Answer takes the mutex, so a slow lookup does not block callers of Name.
    pool_->start([shared, address] { shared->Answer(address, shared->Lookup->HostName(address)); });
    // Names are told as they arrive where an event loop runs; the console waits instead.
    if (!poll_->isActive() && QCoreApplication::instance())
        poll_->start();
    return QString();
}

QString THostNames::Text(const TNetAddress &address) const
{
    // Going through Name means that asking for the text also starts the lookup.
    const QString name = Name(address);
    return name.isEmpty() ? address.Text() : name;
}

QString THostNames::ToolTip(const TNetAddress &address) const
{
    const QString name = Name(address);
    return name.isEmpty() ? address.Text() : QStringLiteral("%1 (%2)").arg(name, address.Text());
}

bool THostNames::WaitForLookups(int msecs) const
{
    QElapsedTimer waited;
    waited.start();
    std::unique_lock lock(state_->Mutex);
    for (;;) {
        // A lookup that times out notifies nobody, so each turn checks the limits itself.
        state_->Expire();
        if (state_->Pending == 0)
            return true;
        const qint64 left = msecs - waited.elapsed();
        if (left <= 0)
            return false;
        // The wait gives up the mutex while it sleeps, which lets Answer in.
        state_->Answered.wait_for(lock, std::chrono::milliseconds(std::min<qint64>(left, PollMs)));
    }
}

void THostNames::SetTimeLimit(int msecs)
{
    const std::lock_guard lock(state_->Mutex);
    // Limits are compared when entries are checked, so the new value also applies to lookups
    // already pending.
    state_->LimitMs = msecs;
}

int THostNames::TimeLimit() const
{
    const std::lock_guard lock(state_->Mutex);
    return state_->LimitMs;
}

int THostNames::LookupsAsked() const
{
    const std::lock_guard lock(state_->Mutex);
    return state_->Asked;
}

void THostNames::Poll()
{
    bool arrived = false;
    bool pending = false;
    {
        const std::lock_guard lock(state_->Mutex);
        // Expiring first lets the timer stop once the last pending lookups have timed out.
        state_->Expire();
        arrived = state_->Arrived;
        // Read and reset under one lock, so a name that comes later sets it afresh for another
        // poll.
        state_->Arrived = false;
        pending = state_->Pending > 0;
    }
    if (!pending)
        poll_->stop();
    // Emitted after the lock is released: a directly connected slot that calls Name would
    // otherwise lock the same mutex twice.
    if (arrived)
        emit NamesArrived();
}
