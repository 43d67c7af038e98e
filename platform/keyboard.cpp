// SPDX-License-Identifier: MIT
#include "keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStringEncoder>

namespace {

// Key codes of the digit row (1..9, 0) in the X keyboard extension's numbering, which both
// the X11 and the Wayland plugins report as the native scan code.
constexpr quint32 XkbDigitRowFirst = 10;
constexpr quint32 XkbDigitRowLast = 19;

// The digit row runs 1 to 9 and then 0, so codes 10 to 18 count up from '1' and 19 is handled
// apart: 13 gives '1' + 3 = '4'. A code outside the row gives -1.
int DigitFromScanCode(quint32 scanCode)
{
    if (scanCode < XkbDigitRowFirst || scanCode > XkbDigitRowLast)
        return -1;
    return scanCode == XkbDigitRowLast ? '0' : int('1' + (scanCode - XkbDigitRowFirst));
}

} // namespace

int VirtualKeyOf(const QKeyEvent *event)
{
    // Qt numbers the plain digits and A to Z by their ASCII codes, so both ranges pass through
    // unchanged.
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    // Runs after the letter test, so a layout that puts a letter on this row keeps the letter, and
    // before the switch, so a shifted symbol becomes its digit: Shift+4 reported as a dollar sign
    // with scan code 13 gives '4'.
    const int digit = DigitFromScanCode(event->nativeScanCode());
    if (digit >= 0)
        return digit;
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    // AltGr only picks the third symbol of a key; it is no Alt key.
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        break;
    }
    // Both numberings are consecutive, so the distance from F1 carries over: F5 gives 0x70 + 4 =
    // 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    return 0;
}

Qt::KeyboardModifiers ShiftStateOf(const QKeyEvent *event)
{
    // The mask drops other flags, such as the keypad's, so that callers can compare the whole set
    // for equality.
    Qt::KeyboardModifiers state
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // A modifier's own press may arrive without its flag set, so it is added here; a release keeps
    // the flags as reported.
    if (event->type() == QEvent::KeyPress) {
        switch (event->key()) {
        case Qt::Key_Shift:
            state |= Qt::ShiftModifier;
            break;
        case Qt::Key_Control:
            state |= Qt::ControlModifier;
            break;
        case Qt::Key_Alt:
            state |= Qt::AltModifier;
            break;
        default:
            break;
        }
    }
    // Shift+Tab arrives as Backtab; the modifier is what tells it from Tab.
    if (event->key() == Qt::Key_Backtab)
        state |= Qt::ShiftModifier;
    return state;
}

int CharCodeOf(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Ctrl and Alt together go on to the text below, because that pair can stand for AltGr and
    // type a symbol.
    if (alt && !ctrl)
        return -1;
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    // Refused by key, whatever text the event carries.
    case Qt::Key_Delete:
        return -1;
    default:
        break;
    }
    const int key = event->key();
    // Uses the key, not the text: Ctrl+A gives 1 and Ctrl+Z gives 26, with or without Shift.
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return key - Qt::Key_A + 1;
        return -1;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return -1;
    const QChar first = text.at(0);
    // ASCII is the same in Windows-1252, so only higher characters need the encoder; control codes
    // and 0x7F count as no typing.
    if (first.unicode() < 0x80)
        return first.unicode() < 0x20 || first.unicode() == 0x7F ? -1 : first.unicode();
    QStringEncoder encoder("windows-1252");
    // Only the first UTF-16 unit is encoded, so half of a surrogate pair fails and gives -1.
    const QByteArray bytes = encoder.encode(QStringView(text).left(1));
    if (encoder.hasError() || bytes.size() != 1)
        return -1;
    // Plain char may be signed; without the cast the euro sign's byte 0x80 could come out as -128
    // instead of 128.
    return static_cast<unsigned char>(bytes.at(0));
}

bool IsKeyDown(int virtualKey)
{
    // Any other code gives false even while its key is held, VK_SPACE for example.
    switch (virtualKey) {
    case VK_SHIFT:
        return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    case VK_CONTROL:
        return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    case VK_MENU:
        return QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    case VK_LBUTTON:
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    default:
        return false;
    }
}
