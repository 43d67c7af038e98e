// SPDX-License-Identifier: MIT
#pragma once

// How the owners helper, vantrel-quilvane-owners, and the program that starts it talk. The
// helper is an option the user turns on: it holds CAP_BPF, CAP_NET_ADMIN and CAP_PERFMON (the
// kernel takes these programs from a process without CAP_SYS_ADMIN only with all three) only
// long enough to load three small eBPF programs into the kernel and attach them to the root of
// the cgroup v2 hierarchy (so that they see every socket of the machine), then drops every
// capability. From
// then on the kernel tells it, for each new flow, which process's socket sent or received its
// first datagram, at that very moment; so a process that lives a few milliseconds is still
// named, which no table read after the fact can do. Plain C++, no Qt: the helper includes it.
//
//   vantrel-quilvane-owners
//
// It takes no argument and reads no environment; it finds the cgroup v2 hierarchy itself in
// the kernel's /proc/self/mountinfo.
//
// Standard output: records of RecordSize bytes (TOwnerRecord, the machine's byte order), one
// for each flow the first time a socket sends or receives a datagram of it. Written as they
// come, flushed whenever none waits.
//
// Standard error: the line ReadyLine once the programs are attached and the capabilities are
// gone; a failure is one line of another form, the reason in plain words, followed by the exit
// status below.
//
// It ends when its reader goes away (standard output closed) and on the first SIGTERM, SIGINT
// or SIGHUP. The programs are attached through links that the helper alone holds, so the kernel
// detaches and frees them as the helper ends, however it ends.
#include <cstdint>

namespace OwnerProtocol {

constexpr const char *HelperName = "vantrel-quilvane-owners";
constexpr const char *ReadyLine = "ready";

// A socket is created by SocketCreated; a datagram leaves it (Sent) or arrives at it
// (Received).
enum Direction : std::uint8_t { Sent = 1, Received = 2 };

// One flow's owner. Addresses are 16 bytes; an IPv4 address fills the first 4 (family 4).
// Ports in host byte order; the name is the process's comm, NUL-padded, not always ended.
struct TOwnerRecord
{
    std::uint8_t Family;    // 4 or 6
    std::uint8_t Protocol;  // 6 TCP, 17 UDP
    std::uint8_t Direction; // Sent or Received
    std::uint8_t Reserved;
    std::uint16_t SourcePort;
    std::uint16_t DestinationPort;
    std::uint8_t Source[16];
    std::uint8_t Destination[16];
    std::uint32_t Pid;
    std::uint32_t Uid;
    char Name[16];
};
constexpr unsigned RecordSize = 64;
static_assert(sizeof(TOwnerRecord) == RecordSize);

// Exit statuses of the helper.
enum ExitStatus : int {
    Ended = 0,        // its reader went away, or it was asked to end by a signal
    Failed = 1,       // anything else: writing, or dropping the capabilities, failed
    BadArguments = 2, // it was given an argument
    NoRights = 4,     // the programs were refused: no CAP_BPF, CAP_NET_ADMIN or CAP_PERFMON
    NoCgroup = 9,     // no cgroup v2 hierarchy is mounted
    Unsupported = 10, // the kernel does not take the programs
};

} // namespace OwnerProtocol
