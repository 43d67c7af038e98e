// SPDX-License-Identifier: MIT
#pragma once

#include "platform/exception.h"

// A failed step of opening a capture: Message() is the step's text as the window knows it,
// Detail() what libpcap or the system said, for the console mode.
class CaptureError : public Exception
{
public:
    CaptureError(QString message, QString detail)
        : Exception(std::move(message))
        , detail_(std::move(detail))
    {}

    const QString &Detail() const noexcept { return detail_; }

private:
    QString detail_;
};

// Why a capture could not start, or why it ended by itself.
enum class TCaptureFailure {
    None,
    NoHost,          // the text names no host, or none with an IPv4 address
    NotLocal,        // no interface of this machine has the address
    HelperMissing,   // the capture helper cannot be found or started
    NoRights,        // the helper may not capture (no CAP_NET_RAW), or this user may not
                     // run it (a helper kept for a group the user is not in)
    NoSuchInterface, // the interface is gone
    SettingsRefused, // the interface refused the capture's settings
    FilterRefused,   // libpcap refused the capture filter
    OpenFailed,      // the capture, a file or a stream could not be opened for another reason
    CaptureLost,     // the capture ended by itself: the interface went away
    HelperEnded,     // the helper ended for another reason (killed, failed)
    StoreFailed,     // the list could not keep what came: its spill file took no more
};
