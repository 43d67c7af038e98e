// SPDX-License-Identifier: MIT
#include "colorref.h"

QColor ColorToRGB(TColor color, const QPalette &palette)
{
    if (!IsSystemColor(color))
        return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));

    // Indexes of the classic system colour table, mapped to the palette roles that play
    // the same part on this desktop.
    switch (color & 0xFF) {
    case 5: // window background
        return palette.color(QPalette::Active, QPalette::Base);
    case 6: // window frame
        return palette.color(QPalette::Active, QPalette::Dark);
    case 8: // window text
        return palette.color(QPalette::Active, QPalette::Text);
    case 13: // highlight
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 14: // highlight text
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 15: // button face
        return palette.color(QPalette::Active, QPalette::Button);
    case 16: // button shadow
        return palette.color(QPalette::Active, QPalette::Mid);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case 20: // button highlight
        return palette.color(QPalette::Active, QPalette::Light);
    case 23: // tooltip text
        return palette.color(QPalette::Active, QPalette::ToolTipText);
    case 24: // tooltip background
        return palette.color(QPalette::Active, QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Active, QPalette::Window);
    }
}

TColor ColorFromQColor(const QColor &color)
{
    return RGBColor(color.red(), color.green(), color.blue());
}
