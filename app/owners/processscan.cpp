// SPDX-License-Identifier: MIT
#include "processscan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A descriptor closed when it goes.
class TFd
{
public:
    explicit TFd(int fd)
        : fd_(fd)
    {}
    ~TFd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // Two copies would close the same number twice, the second time perhaps another file's.
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The PID a /proc entry names; 0 for any other entry.
std::int32_t PidOf(const char *name)
{
    std::int32_t pid = 0;
    for (const char *c = name; *c != '\0'; ++c) {
        // The limit is tested before the digit is added: 100,000,000 may still grow to
        // 1,000,000,009, which fits 32 bits, while a larger value gives 0 at one more digit.
        if (*c < '0' || *c > '9' || pid > 100'000'000)
            return 0;
        pid = pid * 10 + (*c - '0');
    }
    return pid;
}

std::vector<std::int32_t> ListPids(int procFd)
{
    std::vector<std::int32_t> pids;
    // closedir closes the descriptor it was given, so it gets a duplicate and procFd stays the
    // caller's. The duplicate shares the reading position, hence the rewinddir.
    const int fd = dup(procFd);
    DIR *folder = fd >= 0 ? fdopendir(fd) : nullptr;
    if (folder == nullptr) {
        if (fd >= 0)
            close(fd);
        return pids;
    }
    rewinddir(folder);
    while (const dirent *entry = readdir(folder)) {
        if (const std::int32_t pid = PidOf(entry->d_name); pid > 0)
            pids.push_back(pid);
    }
    closedir(folder);
    return pids;
}

// The kernel ends the name with a line break: for "bash" 5 bytes are read and 4 kept. A process
// that is gone gives an empty name.
QString ReadComm(int procFd, std::int32_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "%d/comm", int(pid));
    const TFd file(openat(procFd, path, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return QString();
    char text[64];
    const ssize_t size = read(file.Get(), text, sizeof text - 1);
    if (size <= 0)
        return QString();
    std::size_t length = std::size_t(size);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\0'))
        --length;
    return QString::fromUtf8(text, qsizetype(length));
}

} // namespace

QString ProcessName(std::int32_t pid)
{
    const TFd proc(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return proc.Get() < 0 ? QString() : ReadComm(proc.Get(), pid);
}

// Each descriptor is a link, and a socket's reads "socket:[12345]": strtoul starts after the
// eight-character prefix and stops at the closing bracket.
bool TProcessScan::ScanProcess(int procFd, std::int32_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "%d/fd", int(pid));
    const int fd = openat(procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false; // another user's, or gone
    DIR *folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return false;
    }
    QString name;
    bool named = false;
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[64];
        const ssize_t size = readlinkat(dirfd(folder), entry->d_name, target, sizeof target - 1);
        if (size <= 8 || std::memcmp(target, "socket:[", 8) != 0)
            continue;
        // readlinkat adds no terminator; one byte of target was kept for it.
        target[size] = '\0';
        const unsigned long inode = std::strtoul(target + 8, nullptr, 10);
        if (inode == 0 || inode > UINT32_MAX)
            continue;
        // The name is read at the first socket found, so a process without sockets costs no read
        // of its comm.
        if (!named) {
            name = ReadComm(procFd, pid);
            named = true;
        }
        // The first holder found keeps it: a socket shared after a fork belongs to the
        // process that had it first in the scan's order, the newest.
        known_.try_emplace(std::uint32_t(inode), TProcessName{pid, name});
    }
    closedir(folder);
    return true;
}

std::unordered_map<std::uint32_t, TProcessName>
TProcessScan::Find(const std::unordered_set<std::uint32_t> &inodes)
{
    std::unordered_map<std::uint32_t, TProcessName> found;
    std::unordered_set<std::uint32_t> missing;
    for (const std::uint32_t inode : inodes) {
        if (const auto known = known_.find(inode); known != known_.end())
            found.emplace(inode, known->second);
        else
            missing.insert(inode);
    }
    if (missing.empty())
        return found;
    const TFd proc(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.Get() < 0)
        return found;
    std::vector<std::int32_t> pids = ListPids(proc.Get());
    // New processes first, the newest (highest PID) first among them and among the others.
    std::sort(pids.begin(), pids.end(), [this](std::int32_t a, std::int32_t b) {
        // With 10 and 500 seen before, the PIDs 10, 30, 500 and 900 are looked at in the order
        // 900, 30, 500, 10.
        const bool newA = !seenPids_.contains(a);
        const bool newB = !seenPids_.contains(b);
        return newA != newB ? newA : a > b;
    });
    ++scans_;
    std::unordered_set<std::int32_t> seen;
    // Starts from the known PIDs that still exist: one that has gone drops out, so its number
    // counts as new if it comes back.
    for (const std::int32_t pid : pids) {
        if (seenPids_.contains(pid))
            seen.insert(pid);
    }
    for (const std::int32_t pid : pids) {
        seen.insert(pid);
        ScanProcess(proc.Get(), pid);
        // Checked after each process, which is what lets the scan stop early. erase gives the next
        // element, as the erased iterator is no longer valid.
        for (auto it = missing.begin(); it != missing.end();) {
            if (const auto known = known_.find(*it); known != known_.end()) {
                found.emplace(*it, known->second);
                it = missing.erase(it);
            } else {
                ++it;
            }
        }
        if (missing.empty())
            break;
    }
    // A process the scan stopped before stays new for the next one.
    seenPids_ = std::move(seen);
    return found;
}

// An inode left out costs a new scan when it is asked for again; a stale one kept would let Find
// name the old holder of a reused number.
void TProcessScan::Keep(const std::unordered_set<std::uint32_t> &inodes)
{
    std::erase_if(known_, [&inodes](const auto &entry) { return !inodes.contains(entry.first); });
}
