// SPDX-License-Identifier: MIT
#pragma once

#include "platform/colorref.h"

class THexEditor;

// The colour set of a hex view: nine colours that painting uses, two derived inverses of
// the digit colours, and the view that owns the set and is repainted on every change.
// Setting a colour to the value it already has does nothing.
class TColors
{
public:
    explicit TColors(THexEditor *editor);

    TColor Background() const { return background_; }
    void SetBackground(TColor value);
    TColor PositionBackground() const { return positionBackground_; }
    void SetPositionBackground(TColor value);
    TColor PositionText() const { return positionText_; }
    void SetPositionText(TColor value);
    TColor ChangedBackground() const { return changedBackground_; }
    void SetChangedBackground(TColor value);
    TColor ChangedText() const { return changedText_; }
    void SetChangedText(TColor value);
    TColor CursorFrame() const { return cursorFrame_; }
    void SetCursorFrame(TColor value);
    TColor Offset() const { return offset_; }
    void SetOffset(TColor value);
    TColor OddColumn() const { return oddColumn_; }
    void SetOddColumn(TColor value);
    TColor EvenColumn() const { return evenColumn_; }
    void SetEvenColumn(TColor value);

    // Kept in step with OddColumn and EvenColumn by their setters.
    TColor OddColumnInverse() const { return oddColumnInverse_; }
    TColor EvenColumnInverse() const { return evenColumnInverse_; }

    THexEditor *Editor() const { return editor_; }

    // Copies the nine colours of another set through the setters, so the inverses follow.
    void Assign(const TColors &source);

private:
    void Changed(TColor &member, TColor value);

    TColor offset_;
    TColor oddColumn_;
    TColor oddColumnInverse_;
    TColor evenColumn_;
    TColor evenColumnInverse_;
    THexEditor *editor_;
    TColor positionBackground_;
    TColor cursorFrame_;
    TColor background_;
    TColor changedText_;
    TColor positionText_;
    TColor changedBackground_;
};

// The complementary RGB colour of the value's three low bytes; the top byte is dropped and
// a system colour is not resolved first.
TColor InvertColor(TColor color);
