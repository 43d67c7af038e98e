// SPDX-License-Identifier: MIT
#pragma once

// How the capture helper, vantrel-quilvane-capture, and the program that starts it talk.
// The helper is the only program that holds the right to capture (CAP_NET_RAW); the window and
// the console mode start it and read what it writes. Plain C++, no Qt: the helper includes it.
//
//   vantrel-quilvane-capture [--ipv6] INTERFACE [FILTER]
//
// INTERFACE is the name of one of the machine's interfaces ("lo", "eth0"): 1 to 15 printable
// ASCII characters, none of them a blank, '/' or ':', not beginning with '-' (that begins the
// switch), and not "." or "..". FILTER is an extra capture filter in libpcap's syntax, 1 to
// MaxFilterLength printable ASCII characters. What is captured whole is "ip", or "ip and
// (FILTER)"; with the switch IPv6Switch, "ip or ip6", or "(ip or ip6) and (FILTER)". Nothing
// else is accepted, and the environment is not read.
//
// Standard output: a pcap stream (libpcap's savefile format, microsecond time stamps, the
// interface's link type) of every frame captured whole, and of the frames that FILTER takes
// but that are of another kind (ARP, IPv6 without the switch, ...), cut to their first
// LeftOutLength bytes so that the reader can count them by kind without holding their
// contents: a frame cut short of its length below SnapLength is one of those (see
// IsLeftOutFrame). Frames are written as they come and the stream is flushed whenever no frame
// waits, so a datagram reaches the reader within about 10 ms of its capture.
//
// Standard error: lines of text. While the capture runs, "stats RECEIVED DROPPED" with the
// kernel's counters (libpcap's ps_recv and ps_drop, decimal): the first one as soon as the
// capture is open (it tells the reader that the capture has begun), then at least once a
// second, and a last one when the helper ends. A failure is one line of another form, the
// reason in plain words, followed by the exit status below.
//
// The helper ends when its reader goes away (standard output closed) and on the first SIGTERM,
// SIGINT or SIGHUP, at once whatever its reader does: after the signal no write waits, and
// what the reader has not taken by then is dropped. The kernel's capture buffer goes with it.
#include <cstring>

namespace CaptureProtocol {

constexpr const char *HelperName = "vantrel-quilvane-capture";
// The switch that adds IPv6 datagrams to what is captured whole; only as the first argument.
constexpr const char *IPv6Switch = "--ipv6";

// Frames captured whole are cut only beyond libpcap's largest snapshot length.
constexpr unsigned SnapLength = 262144;
// What is kept of a frame of a kind the capture leaves out: room for any link header the
// reader knows (VLAN tags included) and the first bytes after it.
constexpr unsigned LeftOutLength = 64;

// Whether a frame of the helper's stream is one the capture left out: cut short of its length
// below the snapshot length, which no frame captured whole is. (libpcap may put a VLAN tag
// back before the reader sees the frame, so its captured length may exceed LeftOutLength.)
inline bool IsLeftOutFrame(unsigned captured, unsigned length)
{
    return captured < length && captured < SnapLength;
}

constexpr int MaxInterfaceLength = 15; // IFNAMSIZ - 1
constexpr int MaxFilterLength = 2048;

// The counters' line: the prefix, then two decimal numbers separated by a blank.
constexpr const char *StatsPrefix = "stats ";
// The longest time between two counters' lines while the capture runs.
constexpr int StatsIntervalMs = 500;

inline bool IsPrintableAscii(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// The kernel's own rule for interface names, kept to printable ASCII: no blank, '/' or ':';
// and no '-' first, so that a name is never taken for the switch or the switch for a name.
inline bool IsInterfaceName(const char *name)
{
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > std::size_t(MaxInterfaceLength) || std::strcmp(name, ".") == 0
        || std::strcmp(name, "..") == 0 || name[0] == '-')
        return false;
    for (const char *c = name; *c != '\0'; ++c) {
        if (!IsPrintableAscii(*c) || *c == ' ' || *c == '/' || *c == ':')
            return false;
    }
    return true;
}

// A filter text the helper takes: 1 to MaxFilterLength printable ASCII characters. The text is
// a C string, so a caller holding a longer text must refuse a NUL in it before it gets here.
inline bool IsFilterText(const char *filter)
{
    const std::size_t length = std::strlen(filter);
    if (length == 0 || length > std::size_t(MaxFilterLength))
        return false;
    for (const char *c = filter; *c != '\0'; ++c) {
        if (!IsPrintableAscii(*c))
            return false;
    }
    return true;
}

// Exit statuses of the helper.
enum ExitStatus : int {
    Ended = 0,           // its reader went away, or it was asked to end by a signal
    Failed = 1,          // anything else: writing the stream or dropping the right failed
    BadArguments = 2,    // arguments missing, too many, too long or with a refused character
    NoSuchInterface = 3, // the machine has no interface of that name
    NoRights = 4,        // capturing is not permitted (no CAP_NET_RAW)
    SettingsRefused = 5, // the interface refused the capture's settings
    FilterRefused = 6,   // libpcap could not compile or install the filter
    CaptureLost = 7,     // the capture failed while running: the interface went away
    OpenFailed = 8,      // the capture could not be opened for another reason
};

} // namespace CaptureProtocol
