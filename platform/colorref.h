// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

// A colour value as the hex view and its hosts store it: either an RGB colour laid out as
// 0x00BBGGRR (red in the lowest byte), or, with the top byte 0x80, the index of a system
// colour that is resolved against the palette only when drawing.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor SystemColorBase = 0x80000000;
constexpr TColor clBtnFace = SystemColorBase | 15;
constexpr TColor clWindow = SystemColorBase | 5;
constexpr TColor clWindowText = SystemColorBase | 8;
constexpr TColor clHighlight = SystemColorBase | 13;
constexpr TColor clHighlightText = SystemColorBase | 14;

constexpr TColor RGBColor(int red, int green, int blue)
{
    return TColor(red & 0xFF) | TColor(green & 0xFF) << 8 | TColor(blue & 0xFF) << 16;
}

constexpr bool IsSystemColor(TColor color)
{
    return (color & 0xFF000000u) == SystemColorBase;
}

// Resolves a system colour against the palette; an RGB colour is returned as it stands.
QColor ColorToRGB(TColor color, const QPalette &palette);

// The TColor of an RGB QColor (alpha dropped).
TColor ColorFromQColor(const QColor &color);
