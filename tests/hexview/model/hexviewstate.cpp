// SPDX-License-Identifier: MIT
#include "hexviewstate.h"

#include <QStringList>

#include <algorithm>

// Copies what the hex view shows, through its public interface and the probe, into a plain value
// that later operations on the view can't change, and turns such values into text. Capture works
// out the cursor's byte, area and digit itself from column, row and bytes per line. Differences
// then compares a snapshot with another field by field, and the equality operator rests on its
// empty result. Describe puts one snapshot into a single line.
HexViewState HexViewState::Capture(THexEditor &view)
{
    HexEditorProbe probe(view);
    HexViewState s;
    s.col = view.Col();
    s.row = view.Row();
    s.bytesPerLine = view.BytesPerLine();
    s.bytesPerColumn = view.BytesPerColumn();
    // The column plan: digits from column 2, the gap at 2 × BPL + 2, characters after it.
    const int nibbles = 2 * s.bytesPerLine;
    // At 16 bytes a row the digits fill columns 2 to 33, the gap is column 34 and characters start
    // at 35. So column 5 is byte 1, digit 1, and column 36 is byte 1 in the character area.
    s.charArea = s.col > nibbles + 2;
    const int inRow = s.charArea ? s.col - (nibbles + 3) : (s.col - 2) / 2;
    // A column left of the digits can give a negative offset in row 0; the byte is held at 0 then.
    s.position = std::max(0, s.row * s.bytesPerLine + inRow);
    s.digit = s.charArea ? 0 : (s.col - 2) % 2;
    s.anchor = probe.SelAnchor();
    s.first = probe.SelFirst();
    s.last = probe.SelLast();
    s.selecting = probe.Selecting();
    s.insertMode = view.InInsertMode();
    s.insertToggle = probe.InsertToggle();
    s.allowInsertMode = view.AllowInsertMode();
    s.noSizeChange = view.NoSizeChange();
    s.swapNibbles = view.SwapNibbles();
    s.altReleased = probe.AltReleased();
    s.modified = view.Modified();
    s.size = view.DataSize();
    s.rowCount = view.RowCount();
    s.topRow = view.TopRow();
    s.leftCol = view.LeftCol();
    s.visibleRows = view.VisibleRowCount();
    for (int i = 0; i < 10; ++i)
        s.markers[std::size_t(i)] = view.Marker(i);
    s.undoCount = view.UndoCount();
    s.journal = probe.Document().Journal().Data();
    // Without a work file there is nothing to read, so the bytes stay empty.
    s.bytes = probe.Document().HasWorkFile() ? WorkFileBytes(probe.Document()) : QByteArray();
    return s;
}

// Position, area and digit are left out because they follow from Col, Row and BytesPerLine. The
// insert mode and the visible rows aren't compared either, so states that differ only there count
// as equal.
QString HexViewState::Differences(const HexViewState &o) const
{
    QStringList d;
    auto field = [&](const char *name, qint64 mine, qint64 theirs) {
        if (mine != theirs)
            d << QStringLiteral("%1 %2 / %3").arg(QLatin1String(name)).arg(mine).arg(theirs);
    };
    field("Col", col, o.col);
    field("Row", row, o.row);
    field("SelAnchor", anchor, o.anchor);
    field("SelFirst", first, o.first);
    field("SelLast", last, o.last);
    field("Selecting", selecting, o.selecting);
    field("InsertToggle", insertToggle, o.insertToggle);
    field("AllowInsertMode", allowInsertMode, o.allowInsertMode);
    field("NoSizeChange", noSizeChange, o.noSizeChange);
    field("SwapNibbles", swapNibbles, o.swapNibbles);
    field("AltReleased", altReleased, o.altReleased);
    field("Modified", modified, o.modified);
    field("DataSize", size, o.size);
    field("BytesPerLine", bytesPerLine, o.bytesPerLine);
    field("BytesPerColumn", bytesPerColumn, o.bytesPerColumn);
    field("RowCount", rowCount, o.rowCount);
    field("TopRow", topRow, o.topRow);
    field("LeftCol", leftCol, o.leftCol);
    field("UndoCount", undoCount, o.undoCount);
    // The label is a temporary that lives until the call ends, which is long enough because field
    // copies it into its text.
    for (int i = 0; i < 10; ++i)
        field(qPrintable(QStringLiteral("marker %1").arg(i)), markers[std::size_t(i)],
              o.markers[std::size_t(i)]);
    // Journal and bytes are only named, since their contents could swamp a report.
    if (journal != o.journal)
        d << QStringLiteral("the journal");
    if (bytes != o.bytes)
        d << QStringLiteral("the bytes");
    return d.join(QStringLiteral(", "));
}

QString HexViewState::Describe() const
{
    // Each arg call fills the lowest placeholder still open, so the calls must stay in the order
    // of the numbers.
    return QStringLiteral("cell (%1, %2) = byte %3 %4%5, selection %6..%7 anchor %8%9, "
                          "%10 bytes, %11 a row, %12%13%14, %15 undo records")
        .arg(col)
        .arg(row)
        .arg(position)
        .arg(charArea ? QStringLiteral("char") : QStringLiteral("hex"))
        .arg(charArea ? QString() : QStringLiteral(" digit %1").arg(digit))
        .arg(first)
        .arg(last)
        .arg(anchor)
        .arg(selecting ? QStringLiteral(" (selecting)") : QString())
        .arg(size)
        .arg(bytesPerLine)
        .arg(insertMode ? QStringLiteral("insert mode") : QStringLiteral("overwrite mode"))
        .arg(noSizeChange ? QStringLiteral(", NoSizeChange") : QString())
        .arg(swapNibbles ? QStringLiteral(", SwapNibbles") : QString())
        .arg(undoCount);
}
