// SPDX-License-Identifier: MIT
#pragma once

#include "netaddress.h"

#include <QString>

// A reverse lookup of an address's host name, as THostNames asks it on its worker threads: it
// may block (a name server asked) and is called on several threads at once. Tests put a lookup
// of their own in its place.
class TNameLookup
{
public:
    virtual ~TNameLookup() = default;
    // The address's host name; empty when it has none.
    virtual QString HostName(const TNetAddress &address) = 0;
};

// The system's reverse lookup (getnameinfo with a name required: /etc/hosts, then DNS as
// nsswitch.conf says). Each thread that asks gives the name servers one try of two seconds,
// so that no lookup holds a worker for the resolver's default 5 s times its attempts.
class TSystemNameLookup final : public TNameLookup
{
public:
    QString HostName(const TNetAddress &address) override;
};
