// SPDX-License-Identifier: MIT
#pragma once

#include <Qt>

class QKeyEvent;

// Key codes of the keyboard's physical keys, numbered as the classic desktop's virtual keys
// so that key tables read as they always have. Letters and digits are their upper-case
// ASCII codes ('A'..'Z', '0'..'9').
enum VirtualKey : int {
    VK_LBUTTON = 0x01,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
};

// The virtual key of a key event, by physical key: a digit key pressed with Shift is its
// digit even where the layout reports the shifted symbol. 0 for keys without a code here
// (punctuation, letters with accents), which are keys all the same.
int VirtualKeyOf(const QKeyEvent *event);

// The modifier set of a key event; pressing a modifier key counts that modifier as held.
Qt::KeyboardModifiers ShiftStateOf(const QKeyEvent *event);

// The Windows-1252 character code that the key event types, or -1 when it types none:
// Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+letter its control code, otherwise the
// event's text when it has a Windows-1252 byte. Alt without Ctrl types nothing.
int CharCodeOf(const QKeyEvent *event);

// Whether the key (VK_SHIFT, VK_CONTROL, VK_MENU) or button (VK_LBUTTON) is held now, by
// the application's current input state, which synthesised events update as well.
bool IsKeyDown(int virtualKey);
