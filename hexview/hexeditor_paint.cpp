// THexEditor: painting of every cell, with the colour rules, the marker digit, the caret
// placement and the frame on the cursor's byte in the other area.
#include "hexeditor.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {

const QString &HexDigitText(int nibble)
{
    static const std::array<QString, 16> digits = [] {
        std::array<QString, 16> d;
        for (int i = 0; i < 16; ++i)
            d[std::size_t(i)] = QString(QChar(u"0123456789ABCDEF"[i]));
        return d;
    }();
    return digits[std::size_t(nibble & 15)];
}

// The text drawn for a Windows-1252 character code: its Unicode equivalent.
const QString &AnsiCharText(quint8 code)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[std::size_t(i)] = QString(AnsiToUnicode(quint8(i)));
        return t;
    }();
    return texts[code];
}

// Point size of a font, also for one whose size was given in pixels.
double PointSizeOf(const QFont &font, const QPaintDevice *device)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() * 72.0 / device->logicalDpiY();
}

} // namespace

void THexEditor::DrawCell(int col, int row, const QRect &rect)
{
    const int n = NibblesPerLine();
    if (row == 0 && DataSize() < 1) {
        const QString text = col == 0 ? EmptyOffsetText(offsetDisplay_, QChar(offsetSeparator_))
                                      : QStringLiteral("   ");
        DrawCellText(text, colors_->Offset(), colors_->Background(), rect);
        if (col == 2)
            SetCaretPos(rect.left(), rect.top());
        return;
    }
    const int lineStart = LineStart(row);
    if (col == 0) {
        DrawCellText(OffsetText(offsetDisplay_, lineStart, offsetColumnChars_, QChar(offsetSeparator_)),
                     colors_->Offset(), colors_->Background(), rect);
    } else if (col == 1) {
        const int marker = MarkerAtRow(row);
        if (marker < 0) {
            DrawCellText(QStringLiteral(" "), FontColor(), colors_->Background(), rect);
            return;
        }
        // Marker digits use a smaller sans font; the canvas font is given back afterwards.
        QPainter &canvas = *Canvas();
        const QFont saved = canvas.font();
        QFont small(QStringLiteral("Arial"));
        small.setPointSize(int(std::nearbyint(PointSizeOf(saved, canvas.device()) * 0.75)));
        canvas.setFont(small);
        DrawCellText(QString::number(marker), colors_->PositionText(),
                     colors_->PositionBackground(), rect);
        canvas.setFont(saved);
    } else if (col == n + 2) {
        DrawCellText(QStringLiteral(" "), FontColor(), colors_->Background(), rect);
    } else {
        DrawByteCell(col, row, rect);
    }
}

void THexEditor::DrawByteCell(int col, int row, const QRect &rect)
{
    EnsureCached(LineStart(row));
    const int position = CellToPosition(col, row);
    if (position >= DataSize() || (mapping_.UseLineLengths && mapping_.IsBeyondLineEnd(col, row))) {
        DrawCellText(QStringLiteral(" "), FontColor(), colors_->Background(), rect);
        return;
    }
    const quint8 byte = store_.CachedByte(position);
    const bool charArea = inCharArea_;
    const bool oddGroup = ((col - 2) / nibblesPerGroup_) % 2 == 0;

    const QString *text;
    if (charArea) {
        text = &AnsiCharText(ByteToDisplayChar(byte));
    } else {
        const int digit = (col - 2) % 2;
        text = &HexDigitText(digit == swapNibbles_ ? byte >> 4 : byte & 15);
    }

    const bool changed = IsByteChanged(position);
    TColor foreground;
    TColor background;
    if (changed) {
        foreground = colors_->ChangedText();
        background = colors_->ChangedBackground();
    } else {
        background = colors_->Background();
        foreground = charArea ? FontColor() : oddGroup ? colors_->OddColumn() : colors_->EvenColumn();
    }
    if (IsSelected(position)) {
        std::swap(foreground, background);
        if (!changed && !charArea)
            foreground = oddGroup ? colors_->OddColumnInverse() : colors_->EvenColumnInverse();
    }
    DrawCellText(*text, foreground, background, rect);

    if (row != Row() || !Focused())
        return;
    if (col == Col()) {
        SetCaretPos(rect.left(), rect.top());
    } else if (col == PartnerColumn(Col())) {
        QPainter &canvas = *Canvas();
        const QRect frame(rect.left(), rect.top(), charWidth_, rect.height());
        canvas.save();
        if (focusFrame_) {
            // A dotted frame drawn by inversion, one pixel on, one off.
            QPen pen(Qt::white);
            pen.setWidth(0);
            pen.setDashPattern({1.0, 1.0});
            canvas.setPen(pen);
            canvas.setBrush(Qt::NoBrush);
            canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        } else {
            canvas.setPen(QPen(ColorToRGB(colors_->CursorFrame(), palette()), 0));
            canvas.setBrush(Qt::NoBrush);
        }
        canvas.drawRect(frame.adjusted(0, 0, -1, -1));
        canvas.restore();
    }
}

// One fill and one text run per cell: the whole rectangle takes the background, the text
// starts at its top-left corner without margin and is cut at its edges.
void THexEditor::DrawCellText(const QString &text, TColor textColor, TColor background,
                              const QRect &rect)
{
    QPainter &canvas = *Canvas();
    const QPalette &pal = palette();
    canvas.fillRect(rect, ColorToRGB(background, pal));
    canvas.setPen(ColorToRGB(textColor, pal));
    const QFontMetrics metrics = canvas.fontMetrics();
    const bool overflows = metrics.horizontalAdvance(text) > rect.width()
                           || metrics.height() > rect.height();
    if (overflows) {
        canvas.save();
        canvas.setClipRect(rect, Qt::IntersectClip);
    }
    canvas.drawText(QPoint(rect.left(), rect.top() + metrics.ascent()), text);
    if (overflows)
        canvas.restore();
}

int THexEditor::MarkerAtRow(int row) const
{
    for (int i = 0; i < int(markers_.size()); ++i) {
        if (markers_[std::size_t(i)] == row)
            return i;
    }
    return -1;
}

int THexEditor::PartnerColumn(int col) const
{
    bool wasChar = false;
    return mapping_.PartnerColumn(col, wasChar);
}
