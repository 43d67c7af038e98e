// SPDX-License-Identifier: MIT
#include "colors.h"

#include "hexeditor.h"

// The fields are set directly, not through the setters, so nothing is repainted here and the
// inverses have to be computed alongside.
TColors::TColors(THexEditor *editor)
    : offset_(clBlack)
    , oddColumn_(clBlue)
    , oddColumnInverse_(InvertColor(clBlue))
    , evenColumn_(clNavy)
    , evenColumnInverse_(InvertColor(clNavy))
    , editor_(editor)
    , positionBackground_(clMaroon)
    , cursorFrame_(clNavy)
    , background_(clWindow)
    , changedText_(clMaroon)
    , positionText_(clWhite)
    , changedBackground_(0x00A8FFFF)
{}

TColor InvertColor(TColor color)
{
    // Each channel is mirrored within 0 to 255: 0 becomes 255 and 128 becomes 127.
    return RGBColor(255 - int(color & 0xFF), 255 - int(color >> 8 & 0xFF),
                    255 - int(color >> 16 & 0xFF));
}

// Common end of the setters that only need the grid redrawn; `member` is one of this object's own
// fields. Without an editor the value is just stored.
void TColors::Changed(TColor &member, TColor value)
{
    if (member == value)
        return;
    member = value;
    if (editor_)
        editor_->InvalidateGrid();
}

void TColors::SetBackground(TColor value)
{
    if (background_ == value)
        return;
    background_ = value;
    // The view is handed the colour before its viewport repaints, which is why this setter does
    // not go through Changed.
    if (editor_) {
        editor_->SetColor(value);
        editor_->viewport()->repaint();
    }
}

void TColors::SetPositionBackground(TColor value)
{
    Changed(positionBackground_, value);
}
void TColors::SetPositionText(TColor value)
{
    Changed(positionText_, value);
}
void TColors::SetChangedBackground(TColor value)
{
    Changed(changedBackground_, value);
}
void TColors::SetChangedText(TColor value)
{
    Changed(changedText_, value);
}
void TColors::SetCursorFrame(TColor value)
{
    Changed(cursorFrame_, value);
}
void TColors::SetOffset(TColor value)
{
    Changed(offset_, value);
}

void TColors::SetOddColumn(TColor value)
{
    if (oddColumn_ == value)
        return;
    // The inverse goes first, because Changed invalidates the grid; by then both values agree.
    oddColumnInverse_ = InvertColor(value);
    Changed(oddColumn_, value);
}

void TColors::SetEvenColumn(TColor value)
{
    if (evenColumn_ == value)
        return;
    evenColumnInverse_ = InvertColor(value);
    Changed(evenColumn_, value);
}

// Each colour that differs triggers its own repaint. The editor is not copied, so the set keeps
// serving its own view.
void TColors::Assign(const TColors &source)
{
    SetBackground(source.Background());
    SetPositionBackground(source.PositionBackground());
    SetPositionText(source.PositionText());
    SetChangedBackground(source.ChangedBackground());
    SetChangedText(source.ChangedText());
    SetCursorFrame(source.CursorFrame());
    SetOffset(source.Offset());
    SetOddColumn(source.OddColumn());
    SetEvenColumn(source.EvenColumn());
}
