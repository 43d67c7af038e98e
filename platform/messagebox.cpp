// SPDX-License-Identifier: MIT
#include "messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Routes message text to one process-wide hook, a function-local static that both public functions
// reach through this accessor, or to a modal box while it is empty.
MessageHook &CurrentHook()
{
    static MessageHook hook;
    return hook;
}
} // namespace

void ShowMessage(const QString &text)
{
    if (const MessageHook &hook = CurrentHook()) {
        hook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

MessageHook SetMessageHook(MessageHook hook)
{
    // A moved-from std::function has unspecified content, so the assignment must follow.
    MessageHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}
