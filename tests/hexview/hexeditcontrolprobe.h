// SPDX-License-Identifier: MIT
#pragma once

// White-box access to an edit control: its cursor and selection set as they are, without a
// move, a notice or a repaint, for a model that lost track of a view and takes the view's
// state again. Everything else of the control is public.
#include "hexview/hexeditcontrol.h"

class HexEditControlProbe
{
public:
    explicit HexEditControlProbe(THexEditControl &control)
        : c(control)
    {}

    void
    SetCursorAndSelection(const THexCursor &cursor, int anchor, int first, int last, bool selecting)
    {
        c.cursor_ = cursor;
        c.selAnchor_ = anchor;
        c.selFirst_ = first;
        c.selLast_ = last;
        c.selecting_ = selecting;
    }

private:
    THexEditControl &c;
};
