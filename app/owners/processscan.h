// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A process as the kernel names it: its PID and its name (/proc/PID/comm, as ps and ss -p
// show it).
struct TProcessName
{
    std::int32_t Pid = 0;
    QString Name;
};

// Finds the processes that hold sockets, by their inodes, through /proc/PID/fd. Only the
// processes whose descriptors this user may list are looked at (its own, or all of them for
// root). Every socket met on the way is remembered, so a later question about it costs no
// scan; the processes that appeared since the last scan are looked at first, since a socket
// not yet known most likely belongs to one of them, and the scan stops once every inode asked
// for is found. One object is used by one thread at a time.
class TProcessScan
{
public:
    // The holders of as many of the inodes as can be found; the others are left out.
    std::unordered_map<std::uint32_t, TProcessName>
    Find(const std::unordered_set<std::uint32_t> &inodes);

    // The scans that had to look through /proc.
    std::uint64_t Scans() const { return scans_; }

    // Forgets what is known of sockets that are gone: only these inodes are kept.
    void Keep(const std::unordered_set<std::uint32_t> &inodes);

private:
    // Reads one process's sockets into known_; true when it could be read.
    bool ScanProcess(int procFd, std::int32_t pid);

    std::unordered_map<std::uint32_t, TProcessName> known_; // inode → holder
    std::unordered_set<std::int32_t> seenPids_;
    std::uint64_t scans_ = 0;
};

// The name the kernel keeps for a process (/proc/PID/comm); empty when it is gone.
QString ProcessName(std::int32_t pid);
