// SPDX-License-Identifier: MIT
#pragma once

// One step of a hex view's model run: a key, a mouse gesture, a property write, an edit or
// an undo, with everything needed to perform it again in a replay.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <Qt>

#include <vector>

struct HexModelOperation
{
    enum Kind {
        Key,         // key, text, modifiers; charCode is what it types (-1: nothing)
        Click,       // points[0], modifiers
        DoubleClick, // points[0]
        Drag,        // press on points[0], move over the rest, release on the last
        SetSelStart, // value
        SetSelEnd,   // value
        DeleteSelection,
        InsertBuffer,     // buffer, value = position
        ReplaceSelection, // buffer
        AppendBuffer,     // buffer
        DeleteAtCaret,    // flag = backspace
        Undo,
        SetBytesPerLine,    // value
        SetBytesPerColumn,  // value
        SetAllowInsertMode, // flag
        SetNoSizeChange,    // flag
        SetSwapNibbles,     // flag
        Repaint,
        Scroll, // value = the vertical scroll bar's value
    };

    Kind kind = Repaint;
    Qt::Key key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int charCode = -1;
    std::vector<QPoint> points;
    int value = 0;
    bool flag = false;
    QByteArray buffer;

    bool IsKey(Qt::Key k, Qt::KeyboardModifiers m) const
    {
        return kind == Key && key == k && modifiers == m;
    }
    QString Describe() const;
};
