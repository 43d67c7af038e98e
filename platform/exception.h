// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <string>

// The general exception class: a failure that carries nothing but a message text.
// Hosts catch it and show Message() to the user; the texts are fixed by the code that raises.
class Exception : public std::exception
{
public:
    explicit Exception(QString message)
        : message_(std::move(message))
        , utf8_(message_.toStdString())
    {}

    const QString &Message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};
