// SPDX-License-Identifier: MIT
// THexEditor: column widths, row count, the offset column and the settings that change them,
// and the grid's current cell kept on the control's cursor.
#include "hexeditor_p.h"

#include "platform/exception.h"
#include "platform/keyboard.h"

#include <QFontMetrics>

#include <limits>
#include <optional>

// --- The cursor's cell.

QPoint THexEditor::Private::CursorCell() const
{
    const THexCursor &cursor = control.Cursor();
    QPoint cell = Rows().PositionToCell(cursor.Position, cursor.CharArea);
    if (!cursor.CharArea)
        cell.rx() += cursor.Digit;
    return cell;
}

int THexEditor::Private::PartnerColumn(int col) const
{
    bool wasChar = false;
    return Rows().PartnerColumn(col, wasChar);
}

// Columns 0 and 1 stand for the row's first byte as the mapping reads them (the offset column
// for the byte before the row).
THexEditor::Private::Place THexEditor::Private::PlaceOf(int col) const
{
    const int n = NibblesPerLine();
    const bool chars = col > n + 2;
    return Place{chars ? col - (n + 3) : (col - 2) / 2, chars, chars ? 0 : (col - 2) % 2};
}

bool THexEditor::SelectCell(int col, int row)
{
    return d_->SelectCell(col, row);
}

// Every move of the grid's current cell comes here first: the grid's own keys, clicks and
// drags, and the host's MoveColRow. The control decides where the cursor lands and the cell
// follows it there (CursorPlaced), so the grid's own move is refused. The gap column stands
// for no byte: a keyboard move onto it is refused, a click on it lands on the row's last
// digit column (the gap of the last row lies past the data and lands on the last byte).
bool THexEditor::Private::SelectCell(int col, int row)
{
    if (placingCell) {
        // The frame on the cursor's byte in the other area moves with the cursor.
        q->InvalidateCell(PartnerColumn(q->Col()), q->Row());
        q->InvalidateCell(PartnerColumn(col), row);
        const QRect rect = q->CellRect(col, row);
        SetCaretPos(rect.left(), rect.top());
        return true;
    }
    if (control.DataSize() < 1)
        return col == 2 && row == 0;
    const TCellMapping &rows = Rows();
    if (col == rows.GapColumn() && rows.LineStart(row) + rows.BytesPerLine < control.DataSize()) {
        std::optional<THexCursor> landing;
        if (IsKeyDown(VK_LBUTTON)) {
            int lastDigit = std::max(2, col - 1);
            if (rows.UseLineLengths)
                lastDigit = std::min(lastDigit, 2 * rows.LineLength(row) + 1);
            const Place place = PlaceOf(lastDigit);
            landing = THexCursor{rows.LineStart(row) + place.Offset, false, place.Digit};
        }
        control.RefuseMove(landing);
        return false;
    }
    const Place place = PlaceOf(col);
    control.MoveToRow(row, place.Offset, place.CharArea, place.Digit);
    return false;
}

void THexEditor::Private::CursorPlaced()
{
    PlaceCell(CursorCell(), true);
}

void THexEditor::Private::PlaceCell(QPoint cell, bool show)
{
    struct Placing
    {
        bool &flag;
        ~Placing() { flag = false; }
    } placing{placingCell};
    placingCell = true;
    q->MoveColRow(cell.x(), cell.y(), true, show);
}

// --- Layout.

// The rows changed: the grid gets the columns and rows they need. The current cell stays on
// the cursor's byte (rows of individual lengths may have moved the byte to another cell); it
// is not scrolled into view for that.
void THexEditor::Private::RowsChanged()
{
    q->SetColCount(Rows().ColCount());
    q->SetRowCount(control.RowCount());
    q->SetFixedCols(2);
    q->SetFixedRows(0);
    UpdateColumnWidths();
    const QPoint cell = CursorCell();
    if (cell == QPoint(q->Col(), q->Row()) || cell.x() >= q->ColCount()
        || cell.y() >= q->RowCount())
        return;
    PlaceCell(cell, false);
    CaretToCursorCell();
}

void THexEditor::Private::UpdateColumnWidths()
{
    q->SetCanvasFont(q->font());
    const QFontMetrics metrics(q->CanvasFont());
    charWidth = metrics.horizontalAdvance(QStringLiteral("w"));
    UpdateOffsetColumn();

    const int n = NibblesPerLine();
    std::vector<int> widths(std::size_t(q->ColCount()), charWidth);
    widths[0] = q->ColWidths(0);
    widths[1] = showMarkerColumn ? charWidth : 0;
    // The last digit column of each complete group is double, which leaves a gap behind it.
    for (int c = 2; c <= n + 1; ++c)
        widths[std::size_t(c)] = c % nibblesPerGroup == 1 ? 2 * charWidth : charWidth;
    q->SetColWidths(widths);

    rowHeight = metrics.height() + 2;
    q->SetDefaultRowHeight(rowHeight);
}

void THexEditor::Private::UpdateOffsetColumn()
{
    const int lastRowStart = Rows().LineStart(q->RowCount() - 1);
    offsetColumnChars = OffsetColumnCharsFor(offsetDisplay, lastRowStart);
    q->SetColWidths(0, offsetColumnChars * charWidth);
}

int THexEditor::BytesPerLine() const
{
    return d_->control.BytesPerLine();
}

void THexEditor::SetBytesPerLine(int value)
{
    // Painting waits until the grid is laid out anew and the cursor is back on its byte; a
    // value refused or already set changes nothing and waits for nothing.
    struct Freeze
    {
        QWidget *widget;
        bool wasEnabled;
        ~Freeze() { widget->setUpdatesEnabled(wasEnabled); }
    };
    std::optional<Freeze> freeze;
    if (value >= 1 && value <= THexEditControl::MaxBytesPerLine && value != BytesPerLine()) {
        freeze.emplace(Freeze{this, updatesEnabled()});
        setUpdatesEnabled(false);
    }
    d_->control.SetBytesPerLine(value);
}

int THexEditor::BytesPerColumn() const
{
    return d_->nibblesPerGroup / 2;
}

// A group holds two digit columns a byte, counted in an int: at least one byte, and no more
// than that count can hold.
void THexEditor::SetBytesPerColumn(int value)
{
    if (value < 1 || value > std::numeric_limits<int>::max() / 2)
        throw Exception(QStringLiteral("Invalid BytesPerColumn argument"));
    if (value == BytesPerColumn())
        return;
    d_->nibblesPerGroup = 2 * value;
    d_->UpdateColumnWidths();
    InvalidateGrid();
}

TOffsetDisplayStyle THexEditor::OffsetDisplay() const
{
    return d_->offsetDisplay;
}

void THexEditor::SetOffsetDisplay(TOffsetDisplayStyle value)
{
    if (value == d_->offsetDisplay)
        return;
    d_->offsetDisplay = value;
    d_->UpdateOffsetColumn();
    InvalidateGrid();
}

char THexEditor::OffsetSeparator() const
{
    return d_->offsetSeparator;
}

void THexEditor::SetOffsetSeparator(char value)
{
    if (value == d_->offsetSeparator)
        return;
    d_->offsetSeparator = value;
    InvalidateGrid();
}

bool THexEditor::ShowMarkerColumn() const
{
    return d_->showMarkerColumn;
}

void THexEditor::SetShowMarkerColumn(bool value)
{
    if (value == d_->showMarkerColumn)
        return;
    d_->showMarkerColumn = value;
    d_->UpdateColumnWidths();
}

bool THexEditor::UseLineLengths() const
{
    return d_->control.UseLineLengths();
}

void THexEditor::SetUseLineLengths(bool value)
{
    d_->control.SetUseLineLengths(value);
}

void THexEditor::SetLineLength(int row, int length)
{
    d_->control.SetLineLength(row, length);
}

// After the user scrolled, the caret follows its cell, or leaves the window when the cell
// is out of view.
void THexEditor::Scrolled()
{
    d_->CaretToCursorCell();
}

void THexEditor::Private::CaretToCursorCell()
{
    const QRect rect = q->CellRect(q->Col(), q->Row());
    if (!rect.isNull())
        SetCaretPos(rect.left(), rect.top());
    else
        SetCaretPos(-50, -50);
}
