// SPDX-License-Identifier: MIT
#include "openports.h"

#include "flowowner.h"

#include <algorithm>
#include <unordered_set>

#include <arpa/inet.h>
#include <unistd.h>

namespace {

// Builds the list of open ports by filtering the TCP and UDP socket tables, finding the processes
// behind this user's sockets, and sorting the resulting rows. Process lookups are keyed by inode,
// and missed_ carries the time of failed ones from one Read to the next. Nothing here locks, so
// calls to Read on one object must not overlap.
QString AddressText(const TSocketEntry &entry)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (entry.Family == TFlowKey::FamilyIPv4)
        inet_ntop(AF_INET, entry.Local.data(), text, sizeof text);
    else
        inet_ntop(AF_INET6, entry.Local.data(), text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

std::vector<TOpenPort> TOpenPorts::Read()
{
    std::vector<TSocketEntry> open;
    std::vector<TSocketEntry> entries;
    std::string error;
    // A table that cannot be read only leaves out its own protocol; the error text is not passed
    // on.
    if (table_.Read(6, entries, error)) {
        std::copy_if(
            entries.begin(), entries.end(), std::back_inserter(open),
            [](const TSocketEntry &entry) { return entry.State == TSocketEntry::TcpListen; });
    }
    if (table_.Read(17, entries, error)) {
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(open),
                     [](const TSocketEntry &entry) {
                         return entry.State == TSocketEntry::UdpUnconnected && entry.LocalPort != 0;
                     });
    }
    const std::int64_t ownUid = geteuid();
    const auto now = std::chrono::steady_clock::now();
    std::unordered_set<std::uint32_t> wanted;
    std::unordered_set<std::uint32_t> openInodes;
    for (const TSocketEntry &entry : open) {
        if (entry.Uid != ownUid || entry.Inode == 0)
            continue;
        // Recorded before the retry test: a socket still waiting out MissRetry must count as open,
        // or the erase below would drop its time and the next Read would scan for it again.
        openInodes.insert(entry.Inode);
        const auto missed = missed_.find(entry.Inode);
        // After a miss at 0 s, a Read at 9 s skips the socket and one at 10 s asks again.
        if (missed == missed_.end() || now - missed->second >= MissRetry)
            wanted.insert(entry.Inode);
    }
    const auto holders = scan_.Find(wanted);
    scan_.Keep(openInodes);
    // A time left behind by a closed socket would hold back a new one given the same inode number.
    std::erase_if(missed_,
                  [&openInodes](const auto &item) { return !openInodes.contains(item.first); });
    // An inode found after an earlier miss keeps its old time, already past MissRetry, so it stays
    // wanted.
    for (const std::uint32_t inode : wanted) {
        if (!holders.contains(inode))
            missed_[inode] = now;
    }
    std::vector<TOpenPort> ports;
    ports.reserve(open.size());
    for (const TSocketEntry &entry : open) {
        TOpenPort port;
        port.Protocol = entry.Protocol == 6 ? QStringLiteral("TCP") : QStringLiteral("UDP");
        port.Address = AddressText(entry);
        port.Port = entry.LocalPort;
        port.User = UserName(entry.Uid);
        if (const auto holder = holders.find(entry.Inode); holder != holders.end()) {
            port.Program = holder->second.Name;
            port.Pid = holder->second.Pid;
        }
        ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end(), [](const TOpenPort &a, const TOpenPort &b) {
        if (a.Protocol != b.Protocol)
            return a.Protocol < b.Protocol;
        if (a.Port != b.Port)
            return a.Port < b.Port;
        return a.Address < b.Address;
    });
    return ports;
}
