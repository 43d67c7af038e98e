// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Opens a document or web address with the desktop's default handler, as a double click in
// the file manager would. Failures are not reported: the caller has nothing to show for them.
void ShellOpen(const QString &target);

// Makes the typefaces of the classic desktop resolve to their metric-compatible
// substitutes (the Liberation fonts) where they are not installed.
void RegisterFontSubstitutes();
