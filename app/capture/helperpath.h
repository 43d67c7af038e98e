// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The program the window and the console start as the helper `name`: the one beside their own
// program when there is one, else the one on PATH, else `name` itself (which then fails to
// start, with the reason). The helper beside the program belongs to it: when there is one, no
// other is tried, even when it cannot be run, so that the reason it gives is its own and a
// program of the same name elsewhere on PATH never speaks in its place.
QString HelperPath(const char *name);
