// SPDX-License-Identifier: MIT
#pragma once

#include "bytefinder.h"
#include "cellmapping.h"
#include "colors.h"
#include "hexdocument.h"
#include "hextexts.h"
#include "offsettext.h"
#include "translation.h"

#include "platform/customgrid.h"
#include "platform/windowmessage.h"

#include <QImage>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

enum TCaretStyle : quint8 { csFull, csLeftLine, csBottomLine };

class THexPrompt;

// Posted by the view to itself after selection changes and edits (wParam 7, lParam 7).
constexpr std::uint32_t WM_STATECHANGED = WM_USER + 2;

// A hex view and editor of a run of bytes: an offset column, a marker column, one grid
// column per hexadecimal digit, a blank gap column and one column per character. The bytes
// and their history live in a THexDocument (a private working file behind a 64 KiB read
// window, change marks, the undo journal); the view keeps what the user sees and touches:
// the cursor (the grid's current cell), the selection, the layout, painting, keys, mouse and
// caret, and turns each edit into a document edit with the cursor moves around it.
//
// Hosts use DataSize, SelStart/SelEnd and the five edits; all positions and counts are
// 32-bit, -1 meaning none. Misuse raises Exception with a fixed English message
// ("Invalid SelStart", ...); an edit that the settings forbid is refused silently.
//
// The class is split over files by concern: hexeditor.cpp (state, properties, signals),
// hexeditor_edits.cpp (the five edits, undo and redo), hexeditor_layout.cpp (columns, rows,
// offsets), hexeditor_selection.cpp, hexeditor_paint.cpp, hexeditor_navigation.cpp (the key
// table, mouse, markers, caret), hexeditor_typing.cpp and hexeditor_tools.cpp (clipboard, go
// to, find, the values at the cursor, the context menu).
class THexEditor : public TCustomGrid
{
    Q_OBJECT
    friend class HexEditorProbe; // white-box access for the test suites

public:
    explicit THexEditor(QWidget *parent = nullptr);
    ~THexEditor() override;

    // --- Published settings; a setter given the stored value does nothing.
    bool ShowMarkerColumn() const { return showMarkerColumn_; }
    void SetShowMarkerColumn(bool value);
    int BytesPerColumn() const { return nibblesPerGroup_ / 2; }
    void SetBytesPerColumn(int value);
    TTranslationType Translation() const { return translation_; }
    void SetTranslation(TTranslationType value);
    bool CreateBackup() const { return createBackup_; }
    void SetCreateBackup(bool value) { createBackup_ = value; }
    QString BackupExtension() const { return backupExtension_; }
    void SetBackupExtension(const QString &value) { backupExtension_ = value; }
    TOffsetDisplayStyle OffsetDisplay() const { return offsetDisplay_; }
    void SetOffsetDisplay(TOffsetDisplayStyle value);
    int BytesPerLine() const { return mapping_.BytesPerLine; }
    void SetBytesPerLine(int value);
    TCaretStyle CaretStyle() const { return caretStyle_; }
    void SetCaretStyle(TCaretStyle value);
    TColors &Colors() { return *colors_; }
    const TColors &Colors() const { return *colors_; }
    void SetColors(const TColors &value) { colors_->Assign(value); }
    bool FocusFrame() const { return focusFrame_; }
    void SetFocusFrame(bool value);
    char OffsetSeparator() const { return offsetSeparator_; }
    void SetOffsetSeparator(char value);
    bool SwapNibbles() const { return swapNibbles_ != 0; }
    void SetSwapNibbles(bool value);
    bool MaskWhiteSpaces() const { return maskWhiteSpaces_; }
    void SetMaskWhiteSpaces(bool value);
    char MaskChar() const { return maskChar_; }
    void SetMaskChar(char value);
    bool NoSizeChange() const { return document_.NoSizeChange(); }
    void SetNoSizeChange(bool value);
    bool AllowInsertMode() const { return allowInsertMode_; }
    void SetAllowInsertMode(bool value);
    bool AutoCaretMode() const { return autoCaretMode_; }
    void SetAutoCaretMode(bool value);

    // Fired (with the view as sender) when the journal is reset, and once for every posted
    // state-change message after selection changes and edits.
    std::function<void(QObject *sender)> OnStateChanged;

    // --- Contents and state.
    int DataSize() { return document_.DataSize(); }
    // The bytes and their history, for reading.
    const THexDocument &Document() const { return document_; }
    QString DocumentName() const { return documentName_; }
    QString WorkFileName() const { return document_.WorkFileName(); }
    bool CanUndo() const { return document_.CanUndo(); }
    bool CanRedo() const { return document_.CanRedo(); }
    bool Modified() const { return document_.Modified(); }
    QString UndoDescription() const { return document_.UndoDescription(); }
    int UndoCount() const { return document_.UndoCount(); }
    bool InInsertMode() const { return insertToggle_ && !NoSizeChange() && allowInsertMode_; }
    // The byte's change mark, which does not show in insert mode.
    bool IsByteChanged(int position) const;
    int CharWidth() const { return charWidth_; }
    int RowHeight() const { return rowHeight_; }

    // --- Selection. Writing SelStart clears the selection and puts the cursor on the byte;
    // writing SelEnd selects from the cursor's byte to it.
    int SelStart();
    void SetSelStart(int value);
    int SelEnd();
    void SetSelEnd(int value);
    int SelLength() const;
    void ClearSelection(bool repaint);
    void ExtendSelection(int oldCol, int oldRow, int newCol, int newRow);

    // --- Edits, each journalled. Buffers belong to the caller and are only read; a Position
    // outside 0..DataSize raises "Invalid Position", a negative Count "Invalid Count".
    void DeleteSelection();
    void InsertBuffer(const char *buffer, int count, int position);
    void ReplaceSelection(const char *buffer, int count);
    void AppendBuffer(const char *buffer, int count);
    void DeleteAtCaret(bool backspace);
    // Takes the newest journalled edit back: bytes, change marks, Modified, cursor and
    // selection. False when there is nothing to take back, or NoSizeChange forbids it.
    bool Undo();
    // Takes the last undo back, as many times as undos ran since the last edit: bytes,
    // change marks, Modified, and the cursor and selection as they were before that undo.
    bool Redo();
    // Empties the journal and what could be redone (OnStateChanged fires at once).
    void ResetUndo();
    // Drops the contents and starts an empty buffer with this name.
    void CreateEmptyFile(const QString &name);
    // Called by the host once its settings are applied: starts the empty buffer "Untitled".
    void Loaded();

    // --- Markers: ten slots holding row numbers (-1 unset).
    void SetMarker(quint8 index, int row);
    int Marker(int index) const { return markers_.at(std::size_t(index)); }

    // --- Individual row lengths (off unless switched on).
    bool UseLineLengths() const { return mapping_.UseLineLengths; }
    void SetUseLineLengths(bool value);
    void SetLineLength(int row, int length);

    // --- Character translations for the current settings.
    quint8 ByteToDisplayChar(quint8 byte) const;
    quint8 TypedCharToByte(quint8 character) const;

    // --- Clipboard, select all, go to, find and the values at the cursor; each also has its
    // keys (Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+G, Ctrl+F, F3, Shift+F3) and the first three the
    // context menu.
    // Copies the selection, or the cursor's byte: as digits in the view's groups from the
    // digit area, as characters from the character area.
    void Copy();
    void CopyAs(THexCopyFormat format);
    // Pastes the clipboard's text: hex digits into the digit area, characters into the
    // character area. Over a selection it replaces it; in insert mode it goes in at the
    // cursor; in overwrite mode it overwrites as many bytes as it has, growing the data past
    // its end unless NoSizeChange. One undo step; the pasted bytes come out selected, the
    // cursor on the first. False, with nothing changed, when the text does not suit the area
    // or the settings refuse the edit.
    bool Paste();
    void SelectAll();
    // Puts the cursor on an offset ("0x1C", "1Ch", "28", "+16", "-4"), in the area it is in,
    // its row in view. False, with the reason in Spanish, for no offset or one past the end.
    bool GoTo(const QString &offset, QString *reason = nullptr);
    // Starts a search from the cursor's byte for hex bytes ("45 00 ?? 28") or text in the
    // character set. It runs between events and ends with searchFinished; the match comes
    // out selected and in view. False, with the reason, when the pattern is no pattern.
    bool Find(const QString &pattern,
              bool asText,
              bool ignoreCase,
              bool forward,
              QString *reason = nullptr);
    // The last pattern again, from the byte after (before) the cursor's.
    void FindNext();
    void FindPrevious();
    void StopSearch();
    bool Searching() const { return finder_.Running(); }
    // The bar that asks for an offset or a pattern.
    void ShowGoToPrompt();
    void ShowFindPrompt();
    THexPrompt *Prompt() const { return prompt_; }
    // The bytes at the cursor as numbers (and an address), and as one line of text.
    TCursorValues CursorValues();
    QString CursorValuesText() { return CursorValues().Text(); }

signals:
    // Raised beside OnStateChanged, for as many listeners as like: at the journal's reset and
    // for every state-change message; then selectionChanged when the selected bytes differ
    // from the last ones reported (-1, -1 for none), and cursorMoved when the cursor's byte
    // differs from the last one reported.
    void stateChanged();
    void selectionChanged(int first, int last);
    void cursorMoved(int position);
    // A search ended: at the first byte of its match, or -1 when there was none or it was
    // stopped; `wrapped` when it went on past an end of the data.
    void searchFinished(int position, bool wrapped);

protected:
    // Grid hooks.
    void DrawCell(int col, int row, const QRect &rect) override;
    bool SelectCell(int col, int row) override;
    void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void KeyUp(int &key, Qt::KeyboardModifiers shift) override;
    void KeyPress(int charCode) override;
    void MouseDown(Qt::MouseButton button,
                   Qt::KeyboardModifiers shift,
                   int x,
                   int y,
                   bool doubleClick) override;
    void Scrolled() override;
    void CreateWnd() override;
    void FocusGained() override;
    void FocusLost() override;
    void WindowMessage(TWindowMessage &message) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Cell and byte mapping; CellToPosition records the cell's area in inCharArea_, and
    // CursorInCharArea records and gives the area of the cursor's cell.
    int NibblesPerLine() const { return mapping_.NibblesPerLine(); }
    int CellToPosition(int col, int row) { return mapping_.CellToPosition(col, row, inCharArea_); }
    bool CursorInCharArea()
    {
        CellToPosition(Col(), Row());
        return inCharArea_;
    }
    QPoint PositionToCell(int position, bool charArea)
    {
        return mapping_.PositionToCell(position, charArea);
    }
    int PartnerColumn(int col, bool &wasChar) const { return mapping_.PartnerColumn(col, wasChar); }
    int PartnerColumn(int col) const;
    int RowOfPosition(int position) { return mapping_.RowOfPosition(position); }
    int LineStart(int row) { return mapping_.LineStart(row); }
    int LineLength(int row) { return mapping_.LineLength(row); }

    // Layout.
    void UpdateGridSize();
    void UpdateColumnWidths();
    void UpdateOffsetColumn();
    int RowsFromLineLengths();

    // Raw changes of the bytes, without journal, laid out afterwards (the removal also
    // places the cursor on (col, row), or on the last byte when that cell lies past the end).
    void AppendRaw(const char *source, int count);
    void InsertRaw(const char *source, int count, int position);
    void RemoveRange(int first, int endPos, int col, int row);

    // Selection and state notification. SetSelectedRun selects first..last anchored at
    // first and nothing else; SelectRun also puts the cursor on first, repaints and notifies.
    void SetSelectedRun(int first, int last);
    void SelectRun(int first, int last);
    void InvalidateByteRange(int first, int last);
    void NotifyStateChange();
    bool IsSelected(int position) const;
    void ReportState();

    // Edits.
    struct Range
    {
        int First;
        int EndPos;
        int Col;
        int Row;
    };
    Range EditRange();
    THexDocument::ViewState CurrentViewState();
    bool Edit(const std::function<bool(const THexDocument::ViewState &)> &edit);
    // InsertBuffer and ReplaceSelection, telling whether the gate let the edit through.
    bool TryInsertBuffer(const char *buffer, int count, int position);
    bool TryReplaceSelection(const char *buffer, int count);
    void PlaceCursorAfterRemoval(int col, int row, int sizeAfterRemoval);
    void RestoreView(const THexDocument::ViewState &state);
    int CaretPosition();
    bool SeekCaret(int offset, int origin, bool strict);

    // Painting.
    void DrawCellText(const QString &text, TColor textColor, TColor background, const QRect &rect);
    void DrawByteCell(int col, int row, const QRect &rect);
    std::pair<TColor, TColor> ByteColours(int position, bool charArea, bool oddGroup) const;
    void DrawPartnerFrame(const QRect &rect);
    int MarkerAtRow(int row) const;

    // Navigation: the key table and its actions, markers and caret.
    enum class Modifiers { WithCtrl, WithoutCtrl, NoneOrShift, Shift, Ctrl, ShiftCtrl };
    static bool Exactly(Qt::KeyboardModifiers shift, Qt::KeyboardModifiers wanted);
    static bool Accepts(Modifiers when, Qt::KeyboardModifiers shift);
    struct NavigationKey;
    static const NavigationKey NavigationKeys[];
    bool AcceptCell(int col, int row);
    bool HandleNavigationKey(Qt::KeyboardModifiers shift, int key);
    void MoveTo(QPoint cell);
    void MoveToTopOfPage(int key);
    void PageUp(int key);
    void MoveToBottomOfPage(int key);
    void PageDown(int key);
    void MoveToFirstByte(int key);
    void MoveToRowStart(int key);
    void MoveToLastByte(int key);
    void MoveToRowEnd(int key);
    void MoveLeft(int key);
    void MoveRight(int key);
    void MoveToLastColumn(int key);
    void MoveDown(int key);
    void MoveUp(int key);
    void SwitchArea(int key);
    void SetMarkerOnRow(int key);
    void GoToMarker(int key);
    void StartShiftGesture(int key);
    int MarkerRow(int index) const;
    void BuildCaret();
    void SetCaretPos(int x, int y);

    // Clipboard, go to and find.
    THexTextLayout TextLayout() const;
    QByteArray CopiedBytes(int &position);
    bool HandleToolKey(Qt::KeyboardModifiers shift, int key);
    void StartSearch(const TByteFinder::Pattern &pattern, qint64 from, bool forward);
    void StepSearch();
    void PromptAccepted();
    void PlacePrompt();
    void ClosePrompt();
    void KeepCursorInView();

    // Typing.
    void TypeHexDigit(int charCode, int position);
    void TypeCharacter(int charCode, int position);
    void EndGestureForTyping();
    void WriteTypedByte(quint8 oldValue, quint8 newValue, int position, int col, int row);
    void ToggleInsertMode();

    // State, in the order the view declares it; the bytes, marks, journal and Modified are
    // the document's.
    int charWidth_ = -1;
    int rowHeight_ = 0;
    bool insertToggle_ = false;
    QImage caretBitmap_;
    std::unique_ptr<TColors> colors_;
    TCellMapping mapping_;
    int offsetColumnChars_ = -1;
    THexDocument document_;
    int swapNibbles_ = 0;
    bool focusFrame_ = true;
    int nibblesPerGroup_ = 4;
    bool inCharArea_ = false;
    QString documentName_ = QStringLiteral("---");
    std::array<int, 10> markers_;
    int selFirst_ = -1;
    int selAnchor_ = -1;
    int selLast_ = -1;
    bool selecting_ = false;
    TTranslationType translation_ = ttAnsi;
    bool createBackup_ = true;
    QString backupExtension_ = QStringLiteral(".bak");
    TOffsetDisplayStyle offsetDisplay_ = odHex;
    char offsetSeparator_ = ':';
    TCaretStyle caretStyle_ = csFull;
    bool showMarkerColumn_ = true;
    bool altReleased_ = false;
    bool maskWhiteSpaces_ = true;
    char maskChar_ = '.';
    bool allowInsertMode_ = false;
    bool autoCaretMode_ = true;
    // What the signals last reported.
    int reportedFirst_ = -1;
    int reportedLast_ = -1;
    int reportedPosition_ = -1;
    // Go to and find.
    THexPrompt *prompt_ = nullptr;
    TByteFinder finder_;
    QTimer searchTimer_;
};
