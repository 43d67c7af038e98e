// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>

#include <cstdint>

class QObject;
class QWidget;

constexpr std::uint32_t WM_USER = 0x0400;

// A window message posted to a widget: the message number with its two parameters,
// delivered through the Qt event queue and handled by the receiver's event().
class TWindowMessage : public QEvent
{
public:
    TWindowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

    static QEvent::Type EventType();

    std::uint32_t Msg;
    std::uintptr_t WParam;
    std::intptr_t LParam;
};

// Queues the message for the receiver and returns at once.
void PostMessage(QObject *receiver, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

// True once the widget's window exists: it has been shown at least once (directly or with
// its top-level window). Before that, messages meant for the window are not posted.
bool WindowHandleExists(const QWidget *widget);

constexpr std::uint16_t LoWord(std::intptr_t value)
{
    return std::uint16_t(value & 0xFFFF);
}
constexpr std::uint16_t HiWord(std::intptr_t value)
{
    return std::uint16_t(value >> 16 & 0xFFFF);
}
