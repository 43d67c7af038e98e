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
