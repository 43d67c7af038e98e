// SPDX-License-Identifier: MIT
#include "hexfontcontrol.h"

#include "hexview/hexeditor.h"

#include <QFontDialog>
#include <QFontInfo>

#include <algorithm>

namespace {

constexpr int SmallestPixels = 8;
constexpr int LargestPixels = 48;

} // namespace

THexFontControl::THexFontControl(THexEditor *view, QObject *parent)
    : QObject(parent)
    , view_(view)
{}

void THexFontControl::Choose()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, view_->font(), view_->window(),
                                            QStringLiteral("Fuente de la vista hexadecimal"));
    if (chosen)
        SetFont(font);
}

void THexFontControl::Resize(int step)
{
    QFont font = view_->font();
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int resized = std::clamp(pixels + step, SmallestPixels, LargestPixels);
    if (resized == pixels)
        return;
    font.setPixelSize(resized);
    SetFont(font);
}

void THexFontControl::SetFont(const QFont &font)
{
    view_->setFont(font);
    // The view measures its font when a setting that lays the columns out changes, and not on a
    // change of font alone: a group width set and set back makes it measure the new one.
    const int groupBytes = view_->BytesPerColumn();
    view_->SetBytesPerColumn(groupBytes == 1 ? 2 : 1);
    view_->SetBytesPerColumn(groupBytes);
}
