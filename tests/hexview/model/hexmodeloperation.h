// SPDX-License-Identifier: MIT
#pragma once

// One step of a hex view's model run: a key, a mouse gesture, a property write, an edit or
// an undo, with everything needed to perform it again in a replay.
#include "platform/exception.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <Qt>

#include <optional>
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

// Makes the host's call that the operation is on a view or on an edit control, which both
// offer it under the same name: the message of the failure it raised, empty for none, and
// "(nothing to undo)" for an undo that took nothing back. Nothing for an operation that is
// not such a call (a key, a gesture, the view's own settings, painting, scrolling).
template<typename Target> std::optional<QString> CallOn(Target &target, const HexModelOperation &op)
{
    using Op = HexModelOperation;
    const char *buffer = op.buffer.constData();
    const int count = int(op.buffer.size());
    try {
        switch (op.kind) {
        case Op::SetSelStart:
            target.SetSelStart(op.value);
            break;
        case Op::SetSelEnd:
            target.SetSelEnd(op.value);
            break;
        case Op::DeleteSelection:
            target.DeleteSelection();
            break;
        case Op::InsertBuffer:
            target.InsertBuffer(buffer, count, op.value);
            break;
        case Op::ReplaceSelection:
            target.ReplaceSelection(buffer, count);
            break;
        case Op::AppendBuffer:
            target.AppendBuffer(buffer, count);
            break;
        case Op::DeleteAtCaret:
            target.DeleteAtCaret(op.flag);
            break;
        case Op::Undo:
            return target.Undo() ? QString() : QStringLiteral("(nothing to undo)");
        case Op::SetBytesPerLine:
            target.SetBytesPerLine(op.value);
            break;
        case Op::SetAllowInsertMode:
            target.SetAllowInsertMode(op.flag);
            break;
        case Op::SetNoSizeChange:
            target.SetNoSizeChange(op.flag);
            break;
        case Op::SetSwapNibbles:
            target.SetSwapNibbles(op.flag);
            break;
        default:
            return std::nullopt;
        }
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}
