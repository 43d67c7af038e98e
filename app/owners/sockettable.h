// SPDX-License-Identifier: MIT
#pragma once

#include "flowkey.h"

#include <cstdint>
#include <string>
#include <vector>

// One socket of the kernel's table, as sock_diag reports it. An IPv6 socket's IPv4-mapped
// addresses (::ffff:a.b.c.d) are given as IPv4, since it carries IPv4 datagrams; a wildcard
// IPv6 socket (bound to ::) keeps family 6 and all-zero addresses.
struct TSocketEntry
{
    std::uint8_t Protocol = 0; // 6 TCP, 17 UDP
    std::uint8_t Family = TFlowKey::FamilyIPv4;
    std::uint8_t State = 0; // the kernel's TCP state numbers; UDP: 7 unconnected, 1 connected
    TFlowKey::TAddress Local{};
    TFlowKey::TAddress Remote{};
    std::uint16_t LocalPort = 0;
    std::uint16_t RemotePort = 0;
    std::uint32_t Uid = 0;
    std::uint32_t Inode = 0; // 0: no file holds it (TIME_WAIT, a request, closed by its owner)
    std::uint64_t Cookie = 0;

    static constexpr std::uint8_t TcpListen = 10;
    static constexpr std::uint8_t UdpUnconnected = 7;

    bool LocalIsWildcard() const;
    bool RemoteIsWildcard() const;
};

// The kernel's table of TCP and UDP sockets, read through NETLINK_SOCK_DIAG (inet_diag),
// which needs no privilege and lists every user's sockets with their owner's uid and inode.
// One object is used by one thread at a time.
class TSocketTable
{
public:
    TSocketTable();
    ~TSocketTable();
    TSocketTable(const TSocketTable &) = delete;
    TSocketTable &operator=(const TSocketTable &) = delete;

    // Every socket of the protocol (6 or 17), IPv4 and IPv6 alike, in all states. False, with
    // the system's reason in `error`, when the table cannot be read.
    bool Read(std::uint8_t protocol, std::vector<TSocketEntry> &entries, std::string &error);

private:
    bool ReadFamily(std::uint8_t family,
                    std::uint8_t protocol,
                    std::vector<TSocketEntry> &entries,
                    std::string &error);

    int fd_ = -1;
    std::uint32_t sequence_ = 0;
};

// How well a socket fits the local end of a flow: 0 not at all; 1 a socket bound to the
// local port but not connected to the remote end (an unconnected UDP socket, a listener);
// 2 the socket connected to exactly that remote end.
int MatchScore(const TSocketEntry &entry,
               std::uint8_t family,
               std::uint8_t protocol,
               const TFlowKey::TAddress &local,
               std::uint16_t localPort,
               const TFlowKey::TAddress &remote,
               std::uint16_t remotePort);
