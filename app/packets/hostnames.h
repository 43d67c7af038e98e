// SPDX-License-Identifier: MIT
#pragma once

#include "namelookup.h"
#include "netaddress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class QThreadPool;
class QTimer;

// Host names for addresses, off until switched on ("Resolver nombres", --names): an address
// asked for is looked up once, on a small pool of worker threads (never on the caller's), and
// its name kept; until it is known, and for an address with no name, the number stands in. A
// lookup that has not answered within the time limit counts as no name. Asking costs a hash
// lookup, so views ask for every cell they paint: each address is looked up once at most,
// however often it is painted. Names that arrive are told by NamesArrived, at most ten times a
// second.
class THostNames : public QObject
{
    Q_OBJECT

public:
    // With no lookup given, the system's (TSystemNameLookup).
    explicit THostNames(std::unique_ptr<TNameLookup> lookup = nullptr, QObject *parent = nullptr);
    ~THostNames() override;

    bool Enabled() const { return enabled_; }
    // Switched off, no lookup is asked and every address shows its number; names already
    // known are kept for when it is switched on again.
    void SetEnabled(bool on);

    // The address's name when known; empty otherwise, a lookup asked for it (when on).
    QString Name(const TNetAddress &address) const;
    // The name when known, else the number: what an address column shows.
    QString Text(const TNetAddress &address) const;
    // Both: "name (number)", or the number alone.
    QString ToolTip(const TNetAddress &address) const;

    // Waits on the calling thread until every lookup asked has ended or timed out, or msecs
    // have passed (for the console, which prints once); true when none is left.
    bool WaitForLookups(int msecs) const;
    // Lookups handed to the workers so far.
    int LookupsAsked() const;

    // How long a lookup may take before it counts as no name (3 s unless set), and how many
    // run at once.
    static constexpr int TimeLimitMs = 3000;
    static constexpr int Workers = 4;
    void SetTimeLimit(int msecs);
    int TimeLimit() const;

signals:
    void NamesArrived();

private:
    struct TState;

    void Poll();

    std::shared_ptr<TState> state_;
    std::unique_ptr<QThreadPool> pool_;
    QTimer *poll_ = nullptr;
    bool enabled_ = false;
};
