// SPDX-License-Identifier: MIT
#pragma once

#include "captureerror.h"
#include "helperprocess.h"
#include "localaddresses.h"

#include <QString>

#include <cstdint>
#include <memory>

class TStreamInput;

// A live capture on the interface that owns an address: the address resolved, its interface
// found and the capture helper started on it, whose pcap stream then arrives through Stream().
// The window and the console mode both capture through it; the session holds no right to
// capture itself, the helper does. Stopped when destroyed.
class TCaptureSession
{
public:
    TCaptureSession();
    ~TCaptureSession();
    TCaptureSession(const TCaptureSession &) = delete;
    TCaptureSession &operator=(const TCaptureSession &) = delete;

    // The helper program to start; by default the one beside this program whenever there is
    // one there (runnable or not), else the one on PATH.
    static QString HelperProgram();
    // Overrides the helper program (tests and benchmarks run from other folders).
    static void SetHelperProgram(const QString &path);

    // Resolves the text (an address of either family or a host name; see ResolveAddress), finds
    // the interface that owns the address and starts the helper on it with the extra capture
    // filter, if any, capturing IPv6 datagrams beside IPv4 when asked or when the address is an
    // IPv6 one. Returns once the capture runs (true) or has failed (false; Failure and
    // FailureDetail tell why). Blocks while a name server is asked and while the helper opens
    // the capture.
    bool Start(const QString &addressText, const QString &filter = QString(), bool ipv6 = false);

    TCaptureFailure Failure() const { return failure_; }
    // What the resolver, the system or the helper said, in its own words; may be empty.
    const QString &FailureDetail() const { return detail_; }
    // The text that the failure's step carries in the window: "INVALID_SOCKET" for a capture
    // that cannot be opened, "No se ha podido abrir el puerto." for refused settings,
    // "SOCKET_ERROR" for a refused filter; empty for failures before the capture is opened.
    static QString StepMessage(TCaptureFailure failure);

    // The address resolved: IPv4 in network byte order (0 for an IPv6 one), and as text (an
    // IPv6 zone by its interface's name).
    std::uint32_t Address() const { return address_.IPv4(); }
    QString AddressText() const { return ::AddressText(address_); }
    const QString &InterfaceName() const { return interface_; }
    // Whether the capture takes IPv6 datagrams too.
    bool IncludesIPv6() const { return ipv6_; }

    // The running capture's stream; valid from a successful Start until the session goes.
    TStreamInput &Stream() const { return *stream_; }

    // Ends the helper and reads its last counters. The stream's reader must have let go of
    // the stream (its FILE closed) before.
    void Stop();
    // For a stream that ended by itself: reaps the helper and tells why it ended (CaptureLost
    // for an interface that went away, HelperEnded otherwise; None for a normal end).
    TCaptureFailure Finish();

    // The kernel's counters as the helper last reported them.
    std::uint64_t Received() const;
    std::uint64_t Dropped() const;

private:
    bool Fail(TCaptureFailure failure, const QString &detail);
    TCaptureFailure FailureOfExit(int waitStatus) const;

    THelperProcess helper_;
    std::unique_ptr<TStreamInput> stream_;
    TCaptureFailure failure_ = TCaptureFailure::None;
    QString detail_;
    TIpAddress address_;
    QString interface_;
    bool ipv6_ = false;
};
