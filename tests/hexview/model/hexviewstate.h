// SPDX-License-Identifier: MIT
#pragma once

// What a hex view's model run reads from the view between operations: the cursor as byte,
// area and digit, the raw selection, the modes and the layout. Read through the public
// interface and the probe only; nothing here calls into the view's own mapping, so taking a
// snapshot leaves the view exactly as it was.
#include "hexeditorprobe.h"

#include <QByteArray>
#include <QString>

#include <array>

struct HexViewState
{
    int col = 0;
    int row = 0;
    int position = 0;      // the cursor's byte
    bool charArea = false; // the cursor is in the character area
    int digit = 0;         // 0 on a byte's first digit column, 1 on its second
    int anchor = -1;
    int first = -1;
    int last = -1;
    bool selecting = false;
    bool insertMode = false;
    bool insertToggle = false;
    bool allowInsertMode = false;
    bool noSizeChange = false;
    bool swapNibbles = false;
    bool altReleased = false;
    bool modified = false;
    int size = 0;
    int bytesPerLine = 16;
    int bytesPerColumn = 2;
    int rowCount = 1;
    int topRow = 0;
    int leftCol = 0;
    int visibleRows = 1;
    std::array<int, 10> markers{};
    int undoCount = 0;
    QByteArray journal;
    QByteArray bytes;

    static HexViewState Capture(THexEditor &view);

    // The selection as the edits see it: none, or SelFirst..SelLast. SelFirst one above
    // SelLast (insert mode, the cursor back on the anchor) is an empty selection.
    int SelLength() const { return anchor != -1 && first <= last ? last - first + 1 : 0; }
    bool operator==(const HexViewState &other) const { return Differences(other).isEmpty(); }
    // The fields that differ, named with both values; empty when the states agree.
    QString Differences(const HexViewState &other) const;
    QString Describe() const;
};
