// SPDX-License-Identifier: MIT
#include "sockettable.h"

#include "capture/netlinkmessages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// 64 << 10 is 65536 bytes. recv drops what a datagram holds beyond the buffer, so it has to take a
// whole one.
constexpr std::size_t ReceiveBufferSize = 64 << 10;

bool IsZero(const TFlowKey::TAddress &address)
{
    return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
}

bool IsMapped(const std::uint32_t words[4])
{
    return words[0] == 0 && words[1] == 0 && words[2] == htonl(0xFFFF);
}

} // namespace

bool TSocketEntry::LocalIsWildcard() const
{
    return IsZero(Local);
}

// Both must be zero, as they are for a socket connected to no one.
bool TSocketEntry::RemoteIsWildcard() const
{
    return IsZero(Remote) && RemotePort == 0;
}

TSocketTable::TSocketTable()
{
    fd_ = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
}

TSocketTable::~TSocketTable()
{
    if (fd_ >= 0)
        close(fd_);
}

// Makes two dumps, one after the other on the same socket. The second is skipped when the first
// fails, and after a failure entries may hold part of the list.
bool TSocketTable::Read(std::uint8_t protocol,
                        std::vector<TSocketEntry> &entries,
                        std::string &error)
{
    entries.clear();
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    return ReadFamily(AF_INET, protocol, entries, error)
           && ReadFamily(AF_INET6, protocol, entries, error);
}

bool TSocketTable::ReadFamily(std::uint8_t family,
                              std::uint8_t protocol,
                              std::vector<TSocketEntry> &entries,
                              std::string &error)
{
    struct
    {
        nlmsghdr Header;
        inet_diag_req_v2 Request;
    } message{};
    message.Header.nlmsg_len = sizeof message;
    message.Header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // Each request gets its own number; the replies carry it back, which is how they are told from
    // an older dump's.
    message.Header.nlmsg_seq = ++sequence_;
    message.Request.sdiag_family = family;
    message.Request.sdiag_protocol = protocol;
    // One bit per state, all set: listening and closing sockets are listed with the connected
    // ones.
    message.Request.idiag_states = ~0U;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd_, &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel),
               sizeof kernel)
        < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Kept by each thread between calls, so the 64 KiB are set aside once.
    static thread_local std::vector<char> buffer(ReceiveBufferSize);
    // One dump can span several datagrams, so the loop runs until NLMSG_DONE or an error, not
    // until a datagram is used up.
    for (;;) {
        const ssize_t received = recv(fd_, buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            return false;
        }
        std::size_t left = std::size_t(received);
        for (auto *header = reinterpret_cast<nlmsghdr *>(buffer.data());
             NetlinkMessageFits(header, left); header = NextNetlinkMessage(header, left)) {
            if (header->nlmsg_seq != sequence_)
                continue; // the end of an earlier dump that was cut short
            if (header->nlmsg_type == NLMSG_DONE)
                return true;
            if (header->nlmsg_type == NLMSG_ERROR) {
                const auto *failure = static_cast<const nlmsgerr *>(NLMSG_DATA(header));
                // A protocol the kernel was built without has no sockets to list.
                if (failure->error == -ENOENT)
                    return true;
                error = std::strerror(-failure->error);
                return false;
            }
            // The length is tested before the cast below, or the fields could be read past the
            // message's end.
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY
                || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto *diag = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
            TSocketEntry entry;
            entry.Protocol = protocol;
            entry.State = diag->idiag_state;
            entry.Uid = diag->idiag_uid;
            entry.Inode = diag->idiag_inode;
            // Two 32-bit halves, the low one first: 5 and 1 give 4294967301.
            entry.Cookie = std::uint64_t(diag->id.idiag_cookie[0])
                           | (std::uint64_t(diag->id.idiag_cookie[1]) << 32);
            entry.LocalPort = ntohs(diag->id.idiag_sport);
            entry.RemotePort = ntohs(diag->id.idiag_dport);
            if (diag->idiag_family == AF_INET) {
                std::memcpy(entry.Local.data(), diag->id.idiag_src, 4);
                std::memcpy(entry.Remote.data(), diag->id.idiag_dst, 4);
            } else {
                const bool mapped = IsMapped(diag->id.idiag_src)
                                    && (IsMapped(diag->id.idiag_dst)
                                        || std::all_of(diag->id.idiag_dst, diag->id.idiag_dst + 4,
                                                       [](std::uint32_t w) { return w == 0; }));
                if (mapped) {
                    std::memcpy(entry.Local.data(), &diag->id.idiag_src[3], 4);
                    std::memcpy(entry.Remote.data(), &diag->id.idiag_dst[3], 4);
                } else {
                    entry.Family = TFlowKey::FamilyIPv6;
                    std::memcpy(entry.Local.data(), diag->id.idiag_src, 16);
                    std::memcpy(entry.Remote.data(), diag->id.idiag_dst, 16);
                }
            }
            entries.push_back(entry);
        }
    }
}

// Gives 2 for the socket of this very conversation, 1 for one that is tied to no peer, 0 for no
// match. With a listener and an accepted connection both on port 443, the peer's datagrams score 2
// on the connection and 1 on the listener, so the higher score is the closer owner.
int MatchScore(const TSocketEntry &entry,
               std::uint8_t family,
               std::uint8_t protocol,
               const TFlowKey::TAddress &local,
               std::uint16_t localPort,
               const TFlowKey::TAddress &remote,
               std::uint16_t remotePort)
{
    if (entry.Protocol != protocol || entry.LocalPort != localPort)
        return 0;
    // An IPv6 socket bound to :: takes IPv4 datagrams too (unless it is IPv6 only, which the
    // table does not say; such a socket simply never sees the datagram).
    if (!entry.LocalIsWildcard() && (entry.Family != family || entry.Local != local))
        return 0;
    if (entry.RemotePort == remotePort && entry.Remote == remote)
        return 2;
    return entry.RemoteIsWildcard() ? 1 : 0;
}
