// SPDX-License-Identifier: MIT
// THexEditor: painting of every cell, with the colour rules, the marker digit, the caret
// placement and the frame on the cursor's byte in the other area.
#include "hexeditor_p.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <vector>

namespace {

// The glyphs of each text that cells draw, shaped once per font and paint-device resolution
// instead of once per cell. Drawing the runs puts the same glyphs at the same places as
// drawing the text: the line's baseline is put on the font's ascent below the given top.
class CellTextCache
{
public:
    struct Text
    {
        QList<QGlyphRun> runs;
        qreal baselineShift = 0; // font ascent minus the laid-out line's ascent
        int advance = 0;
    };
    struct Font
    {
        QFont font;
        int dpi = 0;
        int ascent = 0;
        int height = 0;
        QHash<QString, Text> texts;
    };

    Font &For(const QFont &font, const QPaintDevice *device)
    {
        // Fonts are sized by the vertical resolution.
        const int dpi = device->logicalDpiY();
        for (Font &f : fonts_) {
            if (f.dpi == dpi && f.font == font)
                return f;
        }
        if (fonts_.size() >= 8)
            fonts_.clear();
        const QFontMetrics metrics(font, device);
        fonts_.push_back(Font{font, dpi, metrics.ascent(), metrics.height(), {}});
        return fonts_.back();
    }

    static const Text &Get(Font &f, const QString &text, const QPaintDevice *device)
    {
        auto it = f.texts.find(text);
        if (it != f.texts.end())
            return *it;
        Text laid;
        QTextLayout layout(text, f.font, const_cast<QPaintDevice *>(device));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        laid.runs = layout.glyphRuns();
        laid.baselineShift = f.ascent - line.ascent();
        laid.advance = QFontMetrics(f.font, device).horizontalAdvance(text);
        return *f.texts.insert(text, laid);
    }

    void Clear() { fonts_.clear(); }

private:
    std::vector<Font> fonts_;
};

// GUI thread only, shared by every view; emptied while the application is still there to
// release the fonts it holds.
CellTextCache &TextCache()
{
    static CellTextCache *cache = [] {
        qAddPostRoutine([] { TextCache().Clear(); });
        return new CellTextCache;
    }();
    return *cache;
}

// Control characters are drawn as the plain text call draws them, not through a layout.
bool Printable(const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 0x20)
            return false;
    }
    return true;
}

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
    d_->DrawCell(*Canvas(), col, row, rect);
}

void THexEditor::Private::DrawCell(QPainter &canvas, int col, int row, const QRect &rect)
{
    const int n = NibblesPerLine();
    const QChar separator(offsetSeparator);
    if (row == 0 && control.DataSize() < 1) {
        const QString text
            = col == 0 ? EmptyOffsetText(offsetDisplay, separator) : QStringLiteral("   ");
        DrawCellText(canvas, text, colors->Offset(), colors->Background(), rect);
        if (col == 2)
            SetCaretPos(rect.left(), rect.top());
        return;
    }
    const int lineStart = Rows().LineStart(row);
    if (col == 0) {
        DrawCellText(canvas, OffsetText(offsetDisplay, lineStart, offsetColumnChars, separator),
                     colors->Offset(), colors->Background(), rect);
    } else if (col == 1) {
        const int marker = MarkerAtRow(row);
        if (marker < 0) {
            DrawCellText(canvas, QStringLiteral(" "), q->FontColor(), colors->Background(), rect);
            return;
        }
        // Marker digits use a smaller sans font; the canvas font is given back afterwards.
        const QFont saved = canvas.font();
        QFont small(QStringLiteral("Arial"));
        small.setPointSize(int(std::nearbyint(PointSizeOf(saved, canvas.device()) * 0.75)));
        canvas.setFont(small);
        DrawCellText(canvas, QString::number(marker), colors->PositionText(),
                     colors->PositionBackground(), rect);
        canvas.setFont(saved);
    } else if (col == n + 2) {
        DrawCellText(canvas, QStringLiteral(" "), q->FontColor(), colors->Background(), rect);
    } else {
        DrawByteCell(canvas, col, row, rect);
    }
}

void THexEditor::Private::DrawByteCell(QPainter &canvas, int col, int row, const QRect &rect)
{
    const TCellMapping &rows = Rows();
    THexDocument &document = control.Document();
    document.EnsureCached(rows.LineStart(row), rows.BytesPerLine);
    bool charArea = false;
    const int position = rows.CellToPosition(col, row, charArea);
    if (position >= control.DataSize() || (rows.UseLineLengths && rows.IsBeyondLineEnd(col, row))) {
        DrawCellText(canvas, QStringLiteral(" "), q->FontColor(), colors->Background(), rect);
        return;
    }
    const quint8 byte = document.CachedByte(position);
    const bool oddGroup = ((col - 2) / nibblesPerGroup) % 2 == 0;

    const QString *text;
    if (charArea) {
        text = &AnsiCharText(q->ByteToDisplayChar(byte));
    } else {
        const int digit = (col - 2) % 2;
        const int swap = control.SwapNibbles() ? 1 : 0;
        text = &HexDigitText(digit == swap ? byte >> 4 : byte & 15);
    }

    const auto [foreground, background] = ByteColours(position, charArea, oddGroup);
    DrawCellText(canvas, *text, foreground, background, rect);

    if (row != q->Row() || !q->Focused())
        return;
    if (col == q->Col())
        SetCaretPos(rect.left(), rect.top());
    else if (col == PartnerColumn(q->Col()))
        DrawPartnerFrame(canvas, rect);
}

// Text and background of a byte's cell: changed bytes in the changed colours, the others in
// their group's colour (digits) or the plain text colour (characters); a selected byte
// swaps the two, an unchanged selected digit taking its group colour's inverse.
std::pair<TColor, TColor>
THexEditor::Private::ByteColours(int position, bool charArea, bool oddGroup) const
{
    const bool changed = control.IsByteChanged(position);
    TColor foreground;
    TColor background;
    if (changed) {
        foreground = colors->ChangedText();
        background = colors->ChangedBackground();
    } else {
        background = colors->Background();
        foreground = charArea   ? q->FontColor()
                     : oddGroup ? colors->OddColumn()
                                : colors->EvenColumn();
    }
    if (control.IsSelected(position)) {
        std::swap(foreground, background);
        if (!changed && !charArea)
            foreground = oddGroup ? colors->OddColumnInverse() : colors->EvenColumnInverse();
    }
    return {foreground, background};
}

// The frame on the cursor's byte in the other area, one character wide: dotted and drawn by
// inversion with FocusFrame, else an outline in CursorFrame that leaves the content visible.
void THexEditor::Private::DrawPartnerFrame(QPainter &canvas, const QRect &rect)
{
    const QRect frame(rect.left(), rect.top(), charWidth, rect.height());
    canvas.save();
    if (focusFrame) {
        QPen pen(Qt::white);
        pen.setWidth(0);
        pen.setDashPattern({1.0, 1.0});
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else {
        canvas.setPen(QPen(ColorToRGB(colors->CursorFrame(), q->palette()), 0));
        canvas.setBrush(Qt::NoBrush);
    }
    canvas.drawRect(frame.adjusted(0, 0, -1, -1));
    canvas.restore();
}

// One fill and one text run per cell: the whole rectangle takes the background, the text
// starts at its top-left corner without margin and is cut at its edges.
void THexEditor::Private::DrawCellText(
    QPainter &canvas, const QString &text, TColor textColor, TColor background, const QRect &rect)
{
    const QPalette &pal = q->palette();
    canvas.fillRect(rect, ColorToRGB(background, pal));
    const QColor foreground = ColorToRGB(textColor, pal);
    if (canvas.pen().color() != foreground || canvas.pen().style() != Qt::SolidLine)
        canvas.setPen(foreground);
    const QPaintDevice *device = canvas.device();
    CellTextCache::Font &font = TextCache().For(canvas.font(), device);
    if (!Printable(text)) {
        canvas.save();
        canvas.setClipRect(rect, Qt::IntersectClip);
        canvas.drawText(QPoint(rect.left(), rect.top() + font.ascent), text);
        canvas.restore();
        return;
    }
    const CellTextCache::Text &laid = CellTextCache::Get(font, text, device);
    const bool overflows = laid.advance > rect.width() || font.height > rect.height();
    if (overflows) {
        canvas.save();
        canvas.setClipRect(rect, Qt::IntersectClip);
    }
    const QPointF origin(rect.left(), rect.top() + laid.baselineShift);
    for (const QGlyphRun &run : laid.runs)
        canvas.drawGlyphRun(origin, run);
    if (overflows)
        canvas.restore();
}

int THexEditor::Private::MarkerAtRow(int row) const
{
    for (int i = 0; i < int(markers.size()); ++i) {
        if (markers[std::size_t(i)] == row)
            return i;
    }
    return -1;
}
