// SPDX-License-Identifier: MIT
#include "hexmodeloperation.h"

#include <QKeySequence>
#include <QStringList>

namespace {

// Turns one operation into a single line of text for the run's history, its trace and its failure
// report. Describe picks the wording by kind and prints just the fields that kind uses, while the
// helpers above it format modifiers, points and buffers. The text is for a reader; a replay
// repeats the operations from the seed and does not parse it.
QString Modifiers(Qt::KeyboardModifiers m)
{
    QString s;
    if (m & Qt::ControlModifier)
        s += QStringLiteral("Ctrl+");
    if (m & Qt::AltModifier)
        s += QStringLiteral("Alt+");
    if (m & Qt::ShiftModifier)
        s += QStringLiteral("Shift+");
    return s;
}

QString Points(const std::vector<QPoint> &points)
{
    QStringList list;
    for (const QPoint &p : points)
        list << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return list.join(QStringLiteral(" -> "));
}

// Shows the size and at most the first 8 bytes, so a large insertion still fits on a line. The
// dots appear from 9 bytes on, and an empty buffer gives just "0 bytes".
QString Buffer(const QByteArray &buffer)
{
    QString s = QStringLiteral("%1 bytes").arg(buffer.size());
    if (!buffer.isEmpty())
        s += QStringLiteral(" %1%2").arg(QString::fromLatin1(buffer.left(8).toHex(' ')),
                                         buffer.size() > 8 ? QStringLiteral(" ...") : QString());
    return s;
}

} // namespace

QString HexModelOperation::Describe() const
{
    switch (kind) {
    case Key: {
        QString name = QKeySequence(key).toString();
        // A key without a printable name is shown by its code in hex, so the line still tells
        // which key it was.
        if (name.isEmpty())
            name = QStringLiteral("key 0x%1").arg(int(key), 0, 16);
        QString s = QStringLiteral("key %1%2").arg(Modifiers(modifiers), name);
        // The code point makes invisible or look-alike text readable: "A" gives U+0041. Only the
        // first UTF-16 unit is shown.
        if (!text.isEmpty())
            s += QStringLiteral(" text \"%1\" (U+%2)")
                     .arg(text)
                     .arg(text.at(0).unicode(), 4, 16, QChar(u'0'));
        if (charCode >= 0)
            s += QStringLiteral(" types %1").arg(charCode);
        return s;
    }
    case Click:
        return QStringLiteral("%1click at %2").arg(Modifiers(modifiers), Points(points));
    case DoubleClick:
        return QStringLiteral("double click at %1").arg(Points(points));
    case Drag:
        return QStringLiteral("drag %1").arg(Points(points));
    case SetSelStart:
        return QStringLiteral("SelStart := %1").arg(value);
    case SetSelEnd:
        return QStringLiteral("SelEnd := %1").arg(value);
    case DeleteSelection:
        return QStringLiteral("DeleteSelection()");
    case InsertBuffer:
        return QStringLiteral("InsertBuffer(%1, at %2)").arg(Buffer(buffer)).arg(value);
    case ReplaceSelection:
        return QStringLiteral("ReplaceSelection(%1)").arg(Buffer(buffer));
    case AppendBuffer:
        return QStringLiteral("AppendBuffer(%1)").arg(Buffer(buffer));
    case DeleteAtCaret:
        return QStringLiteral("DeleteAtCaret(%1)")
            .arg(flag ? QStringLiteral("true") : QStringLiteral("false"));
    case Undo:
        return QStringLiteral("Undo()");
    case SetBytesPerLine:
        return QStringLiteral("BytesPerLine := %1").arg(value);
    case SetBytesPerColumn:
        return QStringLiteral("BytesPerColumn := %1").arg(value);
    case SetAllowInsertMode:
        return QStringLiteral("AllowInsertMode := %1").arg(flag);
    case SetNoSizeChange:
        return QStringLiteral("NoSizeChange := %1").arg(flag);
    case SetSwapNibbles:
        return QStringLiteral("SwapNibbles := %1").arg(flag);
    case Repaint:
        return QStringLiteral("repaint");
    case Scroll:
        return QStringLiteral("scroll bar to %1").arg(value);
    }
    // Reached only by a value outside the enumeration. With no default in the switch, a compiler
    // can warn when a new kind has no case.
    return QString();
}
