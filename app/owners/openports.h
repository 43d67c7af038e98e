// SPDX-License-Identifier: MIT
#pragma once

#include "processscan.h"
#include "sockettable.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One listening TCP socket or bound UDP socket, as "ss -ltnup" lists it.
struct TOpenPort
{
    QString Protocol; // "TCP" or "UDP"
    QString Address;  // the local address, "0.0.0.0" or "::" for all
    std::uint16_t Port = 0;
    QString Program; // empty when the process is not known (another user's)
    std::int32_t Pid = 0;
    QString User;

    bool operator==(const TOpenPort &) const = default;
};

// The machine's open ports: listening TCP sockets and UDP sockets bound to a port and not
// connected, both families, from the kernel's socket table; the program of each of this user's
// sockets from /proc (remembered between reads, so a refresh scans only for new sockets; one
// that no process here holds, such as a socket of another PID namespace, is asked for again
// only after MissRetry), and the user of every socket. Sorted by protocol, port and address.
// No widget inside.
class TOpenPorts
{
public:
    static constexpr std::chrono::seconds MissRetry{10};

    std::vector<TOpenPort> Read();

private:
    std::unordered_map<std::uint32_t, std::chrono::steady_clock::time_point> missed_;
    TSocketTable table_;
    TProcessScan scan_;
};
