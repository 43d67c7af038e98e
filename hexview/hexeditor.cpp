// SPDX-License-Identifier: MIT
// THexEditor: construction, the empty start, settings, the undo reset and the state signals.
#include "hexeditor.h"

#include "platform/exception.h"

#include <QFrame>

#include <algorithm>

THexEditor::THexEditor(QWidget *parent)
    : TCustomGrid(parent)
    , colors_(std::make_unique<TColors>(this))
    , document_(MakeWorkFileName())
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
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(0);
    connect(&searchTimer_, &QTimer::timeout, this, &THexEditor::StepSearch);
}

// The document deletes its working file when it goes.
THexEditor::~THexEditor() = default;

void THexEditor::ResetUndo()
{
    document_.ResetUndo();
    if (OnStateChanged)
        OnStateChanged(this);
    emit stateChanged();
}

void THexEditor::CreateEmptyFile(const QString &name)
{
    document_.CloseWorkFile();
    documentName_ = name;
    ResetUndo();
    ClearSelection(false);
    document_.ClearMarks();
    UpdateGridSize();
    document_.ClearModified();
    MoveColRow(2, 0, true, true);
}

void THexEditor::Loaded()
{
    CreateEmptyFile(QStringLiteral("Untitled"));
}

// A view made by code starts empty when its window first exists; a host that applies
// settings first calls Loaded instead, which makes the document name differ from "---".
// Bytes or a journal that a host gave the view before are kept: the empty start only names
// them and lays the grid out anew.
void THexEditor::CreateWnd()
{
    if (documentName_ != QStringLiteral("---"))
        return;
    if (DataSize() > 0 || document_.Journal().Exists()) {
        documentName_ = QStringLiteral("Untitled");
        UpdateGridSize();
        return;
    }
    CreateEmptyFile(QStringLiteral("Untitled"));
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
    allowInsertMode_ = NoSizeChange() ? false : value;
    NotifyStateChange();
}

void THexEditor::SetNoSizeChange(bool value)
{
    document_.SetNoSizeChange(value);
    SetAllowInsertMode(allowInsertMode_);
}

bool THexEditor::IsByteChanged(int position) const
{
    return !InInsertMode() && document_.IsMarked(position);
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
    if (message.Msg != WM_STATECHANGED || message.WParam != 7)
        return;
    if (OnStateChanged)
        OnStateChanged(this);
    ReportState();
}

// The signals of one state-change message: always stateChanged, the others only for what
// differs from their last report, so that a listener hears of each change once.
void THexEditor::ReportState()
{
    emit stateChanged();
    int first = -1;
    int last = -1;
    if (SelLength() > 0) {
        first = std::min(selFirst_, selLast_);
        last = std::max(selFirst_, selLast_);
    }
    if (first != reportedFirst_ || last != reportedLast_) {
        reportedFirst_ = first;
        reportedLast_ = last;
        emit selectionChanged(first, last);
    }
    bool charArea = false;
    const int position = DataSize() > 0 ? mapping_.CellToPosition(Col(), Row(), charArea) : -1;
    if (position != reportedPosition_) {
        reportedPosition_ = position;
        emit cursorMoved(position);
    }
}
