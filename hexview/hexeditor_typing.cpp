// SPDX-License-Identifier: MIT
// THexEditor: typed digits and characters, the Insert key and the Alt rule.
//
// In overwrite mode typing replaces nibbles and bytes in place and marks them changed. In
// insert mode the cursor stands before its byte: a digit on a byte's first digit column
// inserts a new byte in front of it, the second digit completes that byte.
#include "hexeditor.h"

#include "platform/keyboard.h"

void THexEditor::KeyUp(int &key, Qt::KeyboardModifiers shift)
{
    altReleased_ = key == VK_MENU;
    TCustomGrid::KeyUp(key, shift);
}

void THexEditor::KeyPress(int charCode)
{
    const int c = charCode & 0xFF;
    const int p = CellToPosition(Col(), Row());
    if (p >= DataSize() && !InInsertMode())
        return;
    if (!inCharArea_)
        TypeHexDigit(c, p);
    else
        TypeCharacter(c, p);
}

void THexEditor::TypeHexDigit(int c, int p)
{
    const int d = HexDigitValue(QChar(char16_t(c)));
    if (d < 0)
        return;
    EndGestureForTyping();
    const int first = PositionToCell(p, false).x();
    const quint8 old = p < DataSize() ? document_.ReadByte(p) : 0;
    const bool onHighNibble = Col() - swapNibbles_ == first;
    quint8 value = onHighNibble || SelLength() != 0 ? quint8(d * 16 + (old & 0x0F))
                                                    : quint8((old & 0xF0) + d);

    if (InInsertMode() && (Col() == first || SelLength() > 0)) {
        // A new byte holds the digit in the nibble its first digit column shows, 0 in the other.
        value = swapNibbles_ ? quint8(d) : quint8(d << 4);
        const char byte = char(value);
        if (DataSize() == 0)
            AppendBuffer(&byte, 1);
        else if (SelLength() == 0)
            InsertBuffer(&byte, 1, p);
        else
            ReplaceSelection(&byte, 1);
        HandleNavigationKey(Qt::NoModifier, VK_RIGHT);
        return;
    }

    const int col = Col();
    WriteTypedByte(old, value, p, col, Row());
    // Typing on at the end of the data always leaves one 0 byte to type into next.
    if (InInsertMode() && col != first && DataSize() == p + 1) {
        const char zero = 0;
        AppendBuffer(&zero, 1);
        return;
    }
    HandleNavigationKey(Qt::NoModifier, VK_RIGHT);
}

void THexEditor::TypeCharacter(int c, int p)
{
    quint8 b;
    if (altReleased_) {
        b = AnsiToOemChar(quint8(c));
        if (c != 0 && b == 0)
            return; // the OEM page has no such character
    } else {
        b = TypedCharToByte(quint8(c));
        if (b < 32)
            return;
    }
    altReleased_ = false;
    EndGestureForTyping();
    const char byte = char(b);
    if (InInsertMode()) {
        if (SelLength() > 0)
            ReplaceSelection(&byte, 1);
        else
            InsertBuffer(&byte, 1, p);
    } else {
        WriteTypedByte(document_.ReadByte(p), b, p, Col(), Row());
    }
    HandleNavigationKey(Qt::NoModifier, VK_RIGHT);
}

// A typed key ends a selection gesture. Outside insert mode it also ends the selection; in
// insert mode the selection stays for the key to replace, but the step on after it must not
// grow a selection even while Shift is held for a capital: otherwise the step would select the
// byte just typed and the next key would replace it.
void THexEditor::EndGestureForTyping()
{
    if (!InInsertMode())
        ClearSelection(true);
    else
        selecting_ = false;
}

// A byte typed over; outside insert mode the document marks it changed.
void THexEditor::WriteTypedByte(quint8 oldValue, quint8 newValue, int position, int, int row)
{
    if (oldValue == newValue)
        return;
    if (!Edit([&](const auto &state) { return document_.Overwrite(position, newValue, state); }))
        return;
    const int fc = PositionToCell(position, false).x();
    InvalidateBox(fc, row, fc + 1, row);
    InvalidateCell(PartnerColumn(fc), row);
}

// The Insert key flips the mode (also where insert mode is not allowed, where it has no
// effect) and always clears the changed-byte marks.
void THexEditor::ToggleInsertMode()
{
    insertToggle_ = !insertToggle_;
    if (autoCaretMode_)
        SetAutoCaretMode(true);
    document_.ClearMarks();
    InvalidateGrid();
    NotifyStateChange();
}
