// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows a plain modal message box with an OK button, titled with the application's name.
// While a hook is installed (tests), the text goes to the hook instead and nothing blocks.
void ShowMessage(const QString &text);

using MessageHook = std::function<void(const QString &text)>;

// Installs a hook for ShowMessage and returns the one it replaces; an empty hook restores
// the real message box.
MessageHook SetMessageHook(MessageHook hook);
