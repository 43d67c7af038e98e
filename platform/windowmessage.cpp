// SPDX-License-Identifier: MIT
#include "windowmessage.h"

#include <QCoreApplication>
#include <QWidget>

// Carries numbered messages through Qt's event queue under one event type, registered on first use
// and shared by all instances, so a receiver can test the type before casting.
TWindowMessage::TWindowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
    : QEvent(EventType())
    , Msg(msg)
    , WParam(wParam)
    , LParam(lParam)
{}

QEvent::Type TWindowMessage::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PostMessage(QObject *receiver, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Must be a heap object: the queue takes ownership and deletes it.
    QCoreApplication::postEvent(receiver, new TWindowMessage(msg, wParam, lParam));
}

bool WindowHandleExists(const QWidget *widget)
{
    return widget->testAttribute(Qt::WA_WState_Created);
}
