// SPDX-License-Identifier: MIT
#pragma once

// The data the hex view's benchmarks fill their views with.
#include <QtGlobal>

constexpr int MiB = 1 << 20;

// The byte at a position of the data: cheap to recompute when reading it back.
inline char DataByte(qint64 position)
{
    return char((position * 131 + (position >> 12)) & 0xFF);
}
