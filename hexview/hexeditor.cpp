// SPDX-License-Identifier: MIT
// THexEditor: construction, the empty start, settings, the state signals, what the control
// tells the view, and the public calls the control answers.
#include "hexeditor_p.h"

#include "platform/keyboard.h"

#include <QFrame>

THexEditor::Private::Private(THexEditor *view)
    : q(view)
    , colors(std::make_unique<TColors>(view))
    , control(MakeWorkFileName())
{
    markers.fill(-1);
    control.SetClient(this);
}

THexEditor::THexEditor(QWidget *parent)
    : TCustomGrid(parent)
    , d_(std::make_unique<Private>(this))
{
    SetColor(d_->colors->Background());
    setFont(QFont(QStringLiteral("Courier"), 12));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setCursor(Qt::IBeamCursor);
    viewport()->setCursor(Qt::IBeamCursor);
    SetFontColor(clWindowText);
    ResetUndo();
    SetDefaultColWidth(0);
    SetDefaultRowHeight(0);
    SetColCount(d_->Rows().ColCount());
    SetRowCount(1);
    d_->searchTimer.setSingleShot(true);
    d_->searchTimer.setInterval(0);
    connect(&d_->searchTimer, &QTimer::timeout, this, [this] { d_->StepSearch(); });
}

// The document deletes its working file when it goes.
THexEditor::~THexEditor() = default;

// --- What the control tells.

void THexEditor::Private::StateChanged()
{
    if (WindowHandleExists(q))
        PostMessage(q, WM_STATECHANGED, 7, 7);
}

void THexEditor::Private::UndoReset()
{
    if (q->OnStateChanged)
        q->OnStateChanged(q);
    emit q->stateChanged();
}

// The Insert key re-applies AutoCaretMode: a left bar in insert mode, a block otherwise.
void THexEditor::Private::InsertToggled()
{
    if (autoCaretMode)
        q->SetAutoCaretMode(true);
}

// Shift and the left button are read from the application's input state, which synthesised
// events update as well.
bool THexEditor::Private::GestureHeld() const
{
    return IsKeyDown(VK_SHIFT) || IsKeyDown(VK_LBUTTON);
}

// --- Contents and the empty start.

void THexEditor::ResetUndo()
{
    d_->control.ResetUndo();
}

void THexEditor::CreateEmptyFile(const QString &name)
{
    d_->control.CreateEmptyFile(name);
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
    THexEditControl &control = d_->control;
    if (control.DocumentName() != QStringLiteral("---"))
        return;
    if (DataSize() > 0 || control.Document().Journal().Exists()) {
        control.SetDocumentName(QStringLiteral("Untitled"));
        control.UpdateRows();
        return;
    }
    CreateEmptyFile(QStringLiteral("Untitled"));
}

int THexEditor::DataSize() const
{
    return d_->control.DataSize();
}

const THexDocument &THexEditor::Document() const
{
    return d_->control.Document();
}

QString THexEditor::DocumentName() const
{
    return d_->control.DocumentName();
}

QString THexEditor::WorkFileName() const
{
    return d_->control.Document().WorkFileName();
}

bool THexEditor::CanUndo() const
{
    return Document().CanUndo();
}

bool THexEditor::CanRedo() const
{
    return Document().CanRedo();
}

bool THexEditor::Modified() const
{
    return Document().Modified();
}

QString THexEditor::UndoDescription() const
{
    return Document().UndoDescription();
}

int THexEditor::UndoCount() const
{
    return Document().UndoCount();
}

bool THexEditor::InInsertMode() const
{
    return d_->control.InInsertMode();
}

bool THexEditor::IsByteChanged(int position) const
{
    return d_->control.IsByteChanged(position);
}

int THexEditor::CharWidth() const
{
    return d_->charWidth;
}

int THexEditor::RowHeight() const
{
    return d_->rowHeight;
}

// --- Settings that the control keeps.

TTranslationType THexEditor::Translation() const
{
    return d_->control.Translation();
}

void THexEditor::SetTranslation(TTranslationType value)
{
    if (value == Translation())
        return;
    d_->control.SetTranslation(value);
    InvalidateGrid();
}

bool THexEditor::SwapNibbles() const
{
    return d_->control.SwapNibbles();
}

void THexEditor::SetSwapNibbles(bool value)
{
    if (value == SwapNibbles())
        return;
    d_->control.SetSwapNibbles(value);
    InvalidateGrid();
}

bool THexEditor::NoSizeChange() const
{
    return d_->control.NoSizeChange();
}

void THexEditor::SetNoSizeChange(bool value)
{
    d_->control.SetNoSizeChange(value);
}

bool THexEditor::AllowInsertMode() const
{
    return d_->control.AllowInsertMode();
}

void THexEditor::SetAllowInsertMode(bool value)
{
    d_->control.SetAllowInsertMode(value);
}

bool THexEditor::CreateBackup() const
{
    return d_->createBackup;
}

void THexEditor::SetCreateBackup(bool value)
{
    d_->createBackup = value;
}

QString THexEditor::BackupExtension() const
{
    return d_->backupExtension;
}

void THexEditor::SetBackupExtension(const QString &value)
{
    d_->backupExtension = value;
}

// --- Settings of the picture.

TColors &THexEditor::Colors()
{
    return *d_->colors;
}

const TColors &THexEditor::Colors() const
{
    return *d_->colors;
}

void THexEditor::SetColors(const TColors &value)
{
    d_->colors->Assign(value);
}

bool THexEditor::FocusFrame() const
{
    return d_->focusFrame;
}

void THexEditor::SetFocusFrame(bool value)
{
    if (value == d_->focusFrame)
        return;
    d_->focusFrame = value;
    InvalidateGrid();
}

bool THexEditor::MaskWhiteSpaces() const
{
    return d_->maskWhiteSpaces;
}

void THexEditor::SetMaskWhiteSpaces(bool value)
{
    if (value == d_->maskWhiteSpaces)
        return;
    d_->maskWhiteSpaces = value;
    InvalidateGrid();
}

char THexEditor::MaskChar() const
{
    return d_->maskChar;
}

void THexEditor::SetMaskChar(char value)
{
    if (value == d_->maskChar)
        return;
    d_->maskChar = value;
    InvalidateGrid();
}

quint8 THexEditor::ByteToDisplayChar(quint8 byte) const
{
    return ::ByteToDisplayChar(Translation(), quint8(d_->maskChar), d_->maskWhiteSpaces, byte);
}

quint8 THexEditor::TypedCharToByte(quint8 character) const
{
    return ::TypedCharToByte(Translation(), character);
}

// --- Selection.

int THexEditor::SelStart() const
{
    return d_->control.SelStart();
}

void THexEditor::SetSelStart(int value)
{
    d_->control.SetSelStart(value);
}

int THexEditor::SelEnd() const
{
    return d_->control.SelEnd();
}

void THexEditor::SetSelEnd(int value)
{
    d_->control.SetSelEnd(value);
}

int THexEditor::SelLength() const
{
    return d_->control.SelLength();
}

void THexEditor::ClearSelection(bool repaint)
{
    d_->control.ClearSelection(repaint);
}

void THexEditor::ExtendSelection(int oldCol, int oldRow, int newCol, int newRow)
{
    bool charArea = false;
    const TCellMapping &rows = d_->Rows();
    d_->control.ExtendSelection(rows.CellToPosition(oldCol, oldRow, charArea),
                                rows.CellToPosition(newCol, newRow, charArea));
}

// --- Edits.

void THexEditor::DeleteSelection()
{
    d_->control.DeleteSelection();
}

void THexEditor::InsertBuffer(const char *buffer, int count, int position)
{
    d_->control.InsertBuffer(buffer, count, position);
}

void THexEditor::ReplaceSelection(const char *buffer, int count)
{
    d_->control.ReplaceSelection(buffer, count);
}

void THexEditor::AppendBuffer(const char *buffer, int count)
{
    d_->control.AppendBuffer(buffer, count);
}

void THexEditor::DeleteAtCaret(bool backspace)
{
    d_->control.DeleteAtCaret(backspace);
}

bool THexEditor::Undo()
{
    return d_->control.Undo();
}

bool THexEditor::Redo()
{
    return d_->control.Redo();
}

// --- Typing.

void THexEditor::KeyUp(int &key, Qt::KeyboardModifiers shift)
{
    d_->control.SetAltReleased(key == VK_MENU);
    TCustomGrid::KeyUp(key, shift);
}

void THexEditor::KeyPress(int charCode)
{
    d_->control.Type(charCode);
}

// --- The state-change message and the signals.

void THexEditor::WindowMessage(TWindowMessage &message)
{
    if (message.Msg != WM_STATECHANGED || message.WParam != 7)
        return;
    if (OnStateChanged)
        OnStateChanged(this);
    d_->ReportState();
}

// The signals of one state-change message: always stateChanged, the others only for what
// differs from their last report, so that a listener hears of each change once.
void THexEditor::Private::ReportState()
{
    emit q->stateChanged();
    int first = -1;
    int last = -1;
    if (control.SelLength() > 0) {
        first = control.SelFirst();
        last = control.SelLast();
    }
    if (first != reportedFirst || last != reportedLast) {
        reportedFirst = first;
        reportedLast = last;
        emit q->selectionChanged(first, last);
    }
    const int position = control.DataSize() > 0 ? control.Cursor().Position : -1;
    if (position != reportedPosition) {
        reportedPosition = position;
        emit q->cursorMoved(position);
    }
}

void THexEditor::Private::InvalidateByteRange(int first, int last)
{
    const int r1 = Rows().RowOfPosition(first);
    const int r2 = Rows().RowOfPosition(last);
    q->InvalidateBox(2, r1, q->ColCount() - 1, r2);
}

// A typed byte's two digit cells and its character.
void THexEditor::Private::ByteWritten(int position)
{
    const QPoint digits = Rows().PositionToCell(position, false);
    q->InvalidateBox(digits.x(), digits.y(), digits.x() + 1, digits.y());
    q->InvalidateCell(PartnerColumn(digits.x()), digits.y());
}
