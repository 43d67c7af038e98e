// SPDX-License-Identifier: MIT
#pragma once

#include "colors.h"
#include "hexdocument.h"
#include "hextexts.h"
#include "offsettext.h"
#include "translation.h"

#include "platform/customgrid.h"
#include "platform/windowmessage.h"

#include <QString>

#include <functional>
#include <memory>

enum TCaretStyle : quint8 { csFull, csLeftLine, csBottomLine };

class THexPrompt;

// Posted by the view to itself after selection changes and edits (wParam 7, lParam 7).
constexpr std::uint32_t WM_STATECHANGED = WM_USER + 2;

// A hex view and editor of a run of bytes: an offset column, a marker column, one grid
// column per hexadecimal digit, a blank gap column and one column per character. The bytes,
// their history and the editing state (cursor, selection, insert mode, typing, the edits,
// undo and redo) live in a THexEditControl with no widget inside, and the bytes in its
// THexDocument (a private working file behind a 64 KiB read window, change marks, the undo
// journal). The view shows that state: the cells, the layout, painting, the caret, the
// markers, colours, the prompt and the search, and the signals; it turns keys and clicks
// into calls on the control, and keeps the grid's current cell on the control's cursor.
//
// Hosts use DataSize, SelStart/SelEnd and the five edits; all positions and counts are
// 32-bit, -1 meaning none. Misuse raises Exception with a fixed English message
// ("Invalid SelStart", ...); an edit that the settings forbid is refused silently.
//
// CreateBackup and BackupExtension are stored settings that nothing reads: the view never
// writes a file of the user's (its working file is private and goes with it), so there is
// no earlier file to keep a copy of. A host that saves the bytes somewhere may use them.
//
// The view is split over files by concern: hexeditor.cpp (state, properties, signals, the
// control's calls back), hexeditor_layout.cpp (columns, rows, offsets, the cursor's cell),
// hexeditor_paint.cpp, hexeditor_navigation.cpp (the key table, mouse, markers, caret) and
// hexeditor_tools.cpp (clipboard, go to, find, the values at the cursor, the context menu).
class THexEditor : public TCustomGrid
{
    Q_OBJECT
    friend class HexEditorProbe; // white-box access for the test suites

public:
    explicit THexEditor(QWidget *parent = nullptr);
    ~THexEditor() override;

    // --- Published settings; a setter given the stored value does nothing.
    bool ShowMarkerColumn() const;
    void SetShowMarkerColumn(bool value);
    int BytesPerColumn() const;
    void SetBytesPerColumn(int value);
    TTranslationType Translation() const;
    void SetTranslation(TTranslationType value);
    // Stored only (see the class comment).
    bool CreateBackup() const;
    void SetCreateBackup(bool value);
    QString BackupExtension() const;
    void SetBackupExtension(const QString &value);
    TOffsetDisplayStyle OffsetDisplay() const;
    void SetOffsetDisplay(TOffsetDisplayStyle value);
    int BytesPerLine() const;
    void SetBytesPerLine(int value);
    TCaretStyle CaretStyle() const;
    void SetCaretStyle(TCaretStyle value);
    TColors &Colors();
    const TColors &Colors() const;
    void SetColors(const TColors &value);
    bool FocusFrame() const;
    void SetFocusFrame(bool value);
    char OffsetSeparator() const;
    void SetOffsetSeparator(char value);
    bool SwapNibbles() const;
    void SetSwapNibbles(bool value);
    bool MaskWhiteSpaces() const;
    void SetMaskWhiteSpaces(bool value);
    char MaskChar() const;
    void SetMaskChar(char value);
    bool NoSizeChange() const;
    void SetNoSizeChange(bool value);
    bool AllowInsertMode() const;
    void SetAllowInsertMode(bool value);
    bool AutoCaretMode() const;
    void SetAutoCaretMode(bool value);

    // Fired (with the view as sender) when the journal is reset, and once for every posted
    // state-change message after selection changes and edits.
    std::function<void(QObject *sender)> OnStateChanged;

    // --- Contents and state.
    int DataSize() const;
    // The bytes and their history, for reading.
    const THexDocument &Document() const;
    QString DocumentName() const;
    QString WorkFileName() const;
    bool CanUndo() const;
    bool CanRedo() const;
    bool Modified() const;
    QString UndoDescription() const;
    int UndoCount() const;
    bool InInsertMode() const;
    // The byte's change mark, which does not show in insert mode.
    bool IsByteChanged(int position) const;
    int CharWidth() const;
    int RowHeight() const;

    // --- Selection. Writing SelStart clears the selection and puts the cursor on the byte;
    // writing SelEnd selects from the cursor's byte to it.
    int SelStart() const;
    void SetSelStart(int value);
    int SelEnd() const;
    void SetSelEnd(int value);
    int SelLength() const;
    void ClearSelection(bool repaint);
    // Grows the selection as a move of the cursor between these two cells does.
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
    int Marker(int index) const;

    // --- Individual row lengths (off unless switched on).
    bool UseLineLengths() const;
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
    bool Searching() const;
    // The bar that asks for an offset or a pattern.
    void ShowGoToPrompt();
    void ShowFindPrompt();
    THexPrompt *Prompt() const;
    // The bytes at the cursor as numbers (and an address), and as one line of text.
    TCursorValues CursorValues() const;
    QString CursorValuesText() const;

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
    class Private;
    std::unique_ptr<Private> d_;
};
