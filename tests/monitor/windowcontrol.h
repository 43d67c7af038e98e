// SPDX-License-Identifier: MIT
#pragma once

// A control of the window found by its object name, for the window's suites.

#include <QObject>
#include <QString>

// The window's child of the type with the object name. A missing one ends the suite at once:
// a renamed control is a fault of its own, not a failed case.
template<typename T> T *WindowControl(const QObject *window, const char *name)
{
    T *control = window->findChild<T *>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}
