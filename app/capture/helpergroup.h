// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The group whose members alone may run the capture helper, when this process is not one of
// them: the helper file lets its group run it but not everyone, and this process is neither
// its owner nor a member of its group (nor root), so starting it fails for want of
// permission. Empty in every other case, also when the file cannot be read. A group without
// a name is given as its number.
QString HelperGroupLacked(const QString &helperPath);
