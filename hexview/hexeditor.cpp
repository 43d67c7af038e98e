// SPDX-License-Identifier: MIT
// THexEditor: construction, destruction, settings and the undo reset.
#include "hexeditor.h"

#include "platform/exception.h"

#include <QFrame>

THexEditor::THexEditor(QWidget *parent)
    : TCustomGrid(parent)
    , colors_(std::make_unique<TColors>(this))
    , store_(MakeWorkFileName())
{
    markers_.fill(-1);
    SetColor(colors_->Background());
    setFont(QFont(QStringLiteral("Courier"), 12));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setCursor(Qt::IBeamCursor);
    viewport()->setCursor(Qt::IBeamCursor);
    SetFontColor(clWindowText);
    ResetUndo();
    SetDefaultColWidth(0);
    SetDefaultRowHeight(0);
    SetColCount(mapping_.ColCount());
    SetRowCount(1);
}

THexEditor::~THexEditor()
{
    CloseWorkFile();
    undoJournal_.Clear();
    changedBytes_.clear();
    store_.Remove();
}

void THexEditor::ResetUndo()
{
    canUndo_ = false;
    undoDescription_ = QStringLiteral("No Undo");
    undoCount_ = 0;
    undoJournal_.Clear();
    if (OnStateChanged)
        OnStateChanged(this);
}

void THexEditor::SetTranslation(TTranslationType value)
{
    if (value == translation_)
        return;
    translation_ = value;
    InvalidateGrid();
}

void THexEditor::SetSwapNibbles(bool value)
{
    if (int(value) == swapNibbles_)
        return;
    swapNibbles_ = value ? 1 : 0;
    InvalidateGrid();
}

void THexEditor::SetFocusFrame(bool value)
{
    if (value == focusFrame_)
        return;
    focusFrame_ = value;
    InvalidateGrid();
}

void THexEditor::SetMaskWhiteSpaces(bool value)
{
    if (value == maskWhiteSpaces_)
        return;
    maskWhiteSpaces_ = value;
    InvalidateGrid();
}

void THexEditor::SetMaskChar(char value)
{
    if (value == maskChar_)
        return;
    maskChar_ = value;
    InvalidateGrid();
}

// Insert mode needs the host's permission and is never in force while the size is fixed.
void THexEditor::SetAllowInsertMode(bool value)
{
    allowInsertMode_ = noSizeChange_ ? false : value;
    NotifyStateChange();
}

void THexEditor::SetNoSizeChange(bool value)
{
    noSizeChange_ = value;
    SetAllowInsertMode(allowInsertMode_);
}

quint8 THexEditor::ByteToDisplayChar(quint8 byte) const
{
    return ::ByteToDisplayChar(translation_, quint8(maskChar_), maskWhiteSpaces_, byte);
}

quint8 THexEditor::TypedCharToByte(quint8 character) const
{
    return ::TypedCharToByte(translation_, character);
}

void THexEditor::WindowMessage(TWindowMessage &message)
{
    if (message.Msg == WM_STATECHANGED && message.WParam == 7 && OnStateChanged)
        OnStateChanged(this);
}
