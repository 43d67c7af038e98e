// SPDX-License-Identifier: MIT
#pragma once

#include "cellmapping.h"
#include "hexdocument.h"
#include "hextexts.h"
#include "translation.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Where the cursor of a hex view stands: on a byte, in the digit or the character area, and
// in the digit area on one of the byte's two digit columns (0 the first). With no data it
// stands on position 0, first digit.
struct THexCursor
{
    int Position = 0;
    bool CharArea = false;
    int Digit = 0;

    bool operator==(const THexCursor &) const = default;
};

// The editing state of a hex view, with no widget inside: the document (bytes, marks,
// journal), the rows the bytes are laid out in, the cursor, the selection and its gesture,
// insert mode and the edit settings, the moves, the five edits and typing, undo and redo
// with the cursor and selection they give back, select all and the texts of copy and paste.
// A view shows this state, turns its user's keys and clicks into calls here and hears back
// through its Client; a test drives it the same way with no window at all.
//
// Invariants between calls: the cursor stands on a byte of the data, or on position 0 (first
// digit) when there is none; the selection is none (-1 in all three) or SelFirst..SelLast
// with SelAnchor at one end, except for the empty state insert mode can leave (see
// ExtendSelection); RowCount is the rows the data needs.
//
// Moves: every move of the cursor passes one acceptance test. Unless a gesture is held
// (Client::GestureHeld: Shift or the left button) it first ends the selection; a target past
// the data lands on the last byte in the area the cursor is in, and a row's byte past its
// end (rows of individual lengths) on that row's last byte, likewise; then, while a gesture
// is under way, the selection grows from the cursor's byte to the new one, else it ends.
// With no data only position 0, first digit, is accepted, and nothing else happens.
//
// Each clearing or growing of the selection (also of none), each edit (allowed or refused),
// the Insert key and each call of a mode setter tell the client StateChanged once; queries
// change nothing.
class THexEditControl
{
    friend class HexEditControlProbe; // white-box access for the test suites

public:
    // What the control tells the view that shows it. Every call has a default that does
    // nothing, so a test can listen to what it needs.
    class Client
    {
    public:
        virtual ~Client() = default;
        // The selection, the bytes or the modes changed (see the class comment).
        virtual void StateChanged() {}
        // The journal was emptied; a view tells its listeners at once.
        virtual void UndoReset() {}
        // The size or the rows changed: the grid is to be laid out anew.
        virtual void RowsChanged() {}
        // The cursor was put on a place (also the one it had): to be shown there.
        virtual void CursorPlaced() {}
        // Bytes whose rows are to be painted again (first..last, either order; -1 row 0).
        virtual void BytesChanged(int, int) {}
        // One byte was typed over.
        virtual void ByteWritten(int) {}
        // Everything is to be painted again.
        virtual void AllChanged() {}
        // The insert key flipped the toggle.
        virtual void InsertToggled() {}
        // Whether a selection gesture's key or button is held down now (Shift, left button).
        virtual bool GestureHeld() const { return false; }
    };

    // The working file gets this name (see THexDocument). The control starts with no bytes,
    // its document named "---", rows of 16 bytes.
    explicit THexEditControl(QString workFileName);
    THexEditControl(const THexEditControl &) = delete;
    THexEditControl &operator=(const THexEditControl &) = delete;

    // The client is not owned; null for none.
    void SetClient(Client *client) { client_ = client ? client : &silent_; }

    // --- Contents.
    const THexDocument &Document() const { return document_; }
    THexDocument &Document() { return document_; }
    int DataSize() const { return document_.DataSize(); }
    QString DocumentName() const { return documentName_; }
    void SetDocumentName(const QString &name) { documentName_ = name; }
    // Drops the contents and starts an empty buffer with this name; the cursor on position 0.
    void CreateEmptyFile(const QString &name);
    // Empties the journal and what could be redone (the client hears UndoReset at once).
    void ResetUndo();

    // --- Rows: how many bytes each row holds and where rows start.
    static constexpr int MaxBytesPerLine = 256;
    const TCellMapping &Rows() const { return rows_; }
    int BytesPerLine() const { return rows_.BytesPerLine; }
    // 1..256, else "Invalid BytesPerLine argument". The cursor stays on its byte and area
    // (on its first digit), the selection as it was; rows of their own lengths are dropped.
    void SetBytesPerLine(int value);
    int RowCount() const { return rows_.RowCount; }
    bool UseLineLengths() const { return rows_.UseLineLengths; }
    void SetUseLineLengths(bool value);
    // 1..BytesPerLine, else "Invalid Line Length argument".
    void SetLineLength(int row, int length);
    // Counts the rows anew after the size changed behind the edits (the view's first layout).
    void UpdateRows();

    // --- Raw changes of the bytes: no gate, no journal (contents for tests and benchmarks);
    // the rows are counted anew. A removal puts the cursor on `at`, or on the last byte when
    // `at` lies past the end, with nothing selected.
    void InsertRaw(const char *source, int count, int position);
    void RemoveRange(int first, int end, const THexCursor &at);

    // --- Edit settings; a setter given the stored value does nothing unless it says so.
    bool SwapNibbles() const { return swapNibbles_; }
    void SetSwapNibbles(bool value) { swapNibbles_ = value; }
    TTranslationType Translation() const { return translation_; }
    void SetTranslation(TTranslationType value) { translation_ = value; }
    bool NoSizeChange() const { return document_.NoSizeChange(); }
    // Also writes AllowInsertMode with its own value, which switches it off.
    void SetNoSizeChange(bool value);
    bool AllowInsertMode() const { return allowInsertMode_; }
    // Always tells StateChanged; false while NoSizeChange is on.
    void SetAllowInsertMode(bool value);
    bool InsertToggle() const { return insertToggle_; }
    bool InInsertMode() const { return insertToggle_ && !NoSizeChange() && allowInsertMode_; }
    // The Insert key: flips the toggle (also where insert mode is not allowed) and drops every
    // change mark.
    void ToggleInsertMode();
    // Whether the key released last was Alt: the next character typed into the characters is
    // then taken from the OEM page.
    bool AltReleased() const { return altReleased_; }
    void SetAltReleased(bool value) { altReleased_ = value; }
    // A byte's change mark, which does not show in insert mode.
    bool IsByteChanged(int position) const;

    // --- The cursor.
    const THexCursor &Cursor() const { return cursor_; }
    int CursorRow() const { return rows_.RowOfPosition(cursor_.Position); }
    // The cursor's byte brought into 0..DataSize - 1 (0 with no data).
    int CaretPosition() const;
    // What the view shows now, as a journal record keeps it.
    THexDocument::ViewState CurrentViewState() const;

    // --- Selection.
    int SelAnchor() const { return selAnchor_; }
    int SelFirst() const { return selFirst_; }
    int SelLast() const { return selLast_; }
    bool Selecting() const { return selecting_; }
    // The anchor, or the cursor's byte when nothing is selected.
    int SelStart() const;
    // Clears the selection and puts the cursor on the byte, in its area; outside the data
    // "Invalid SelStart".
    void SetSelStart(int value);
    // The end that is not the anchor, or the cursor's byte when nothing is selected.
    int SelEnd() const;
    // Selects from the cursor's byte to this one, the cursor staying; outside the data
    // "Invalid SelEnd".
    void SetSelEnd(int value);
    int SelLength() const;
    bool IsSelected(int position) const;
    void ClearSelection(bool repaint);
    // Grows the selection as a move from the byte at oldPosition to the one at newPosition
    // does. Outside insert mode it covers the anchor byte and the new one. In insert mode the
    // cursor stands before its byte: moving right selects up to the byte before it, moving
    // left from a fresh anchor takes the anchor back by one; a cursor back on the anchor from
    // the right leaves SelFirst one above SelLast, which is an empty selection (SelLength 0,
    // nothing selected for the edits) while the anchor stays for the gesture to go on.
    void ExtendSelection(int oldPosition, int newPosition);
    // first..last selected, anchored at first, the cursor on first in its area.
    void SelectRun(int first, int last);
    void SelectAll();
    // The Shift key starts a gesture, keeping a selection that one under way is still making.
    void StartShiftGesture();
    // A left click starts a gesture afresh at the cursor; a double click ends every gesture.
    void StartMouseGesture(bool doubleClick);
    // The gesture ends without the selection (the view lost the focus).
    void EndGesture() { selecting_ = false; }

    // --- Moves, each through the acceptance test (see the class comment).
    void MoveTo(const THexCursor &target);
    // To byte `offset` of row `row` (which may lie past the row or the data), in an area and
    // on a digit.
    void MoveToRow(int row, int offset, bool charArea, int digit);
    // To another row, keeping the cursor's place in its row, area and digit.
    void MoveToRow(int row);
    // A move to a place no byte stands for (a view's gap column): the selection ends unless
    // a gesture is held; then the cursor lands on `landing`, if given, past the acceptance
    // test.
    void RefuseMove(const std::optional<THexCursor> &landing);
    // Left and Right step through the digit columns one by one (whichever nibble each
    // shows) and through the characters byte by byte, across rows, never past either end.
    void MoveLeft();
    void MoveRight();
    // The keyboard's Right after a typed key: outside insert mode it ends the selection.
    void StepRight();
    void MoveUp();
    void MoveDown();
    // Home and End stay in the cursor's area.
    void MoveToFirstByte();
    void MoveToRowStart();
    void MoveToLastByte();
    void MoveToRowEnd();
    // The row's last character, also from the digits.
    void MoveToRowLastCharacter();
    // The same byte in the other area.
    void SwitchArea();
    // Puts the cursor on a byte counted from the first byte (origin 0), the cursor's (1) or
    // the last (2), clamped into the data; with `strict`, a target outside is refused.
    bool SeekCaret(int offset, int origin, bool strict);
    // "0x1C", "1Ch", "28", "+16", "-4"; false, with the reason in Spanish, otherwise.
    bool GoTo(const QString &offset, QString *reason = nullptr);

    // --- Edits, each journalled. Buffers belong to the caller and are only read; a Position
    // outside 0..DataSize raises "Invalid Position", a negative Count "Invalid Count". If a
    // write of the working file fails, the document puts the bytes back and the cursor and
    // selection go back to where they were; the failure goes on to the caller. Insert and
    // replace answer false when the settings refused the edit.
    void DeleteSelection();
    bool InsertBuffer(const char *buffer, int count, int position);
    bool ReplaceSelection(const char *buffer, int count);
    void AppendBuffer(const char *buffer, int count);
    void DeleteAtCaret(bool backspace);
    bool Undo();
    bool Redo();
    // Overwrites one byte as the user typed it (nothing when the value stays).
    void WriteTypedByte(quint8 oldValue, quint8 newValue, int position);

    // --- Typing and the editing keys.
    // A typed character (its Windows-1252 code): a hex digit into the digits, a character
    // into the characters, overwriting or, in insert mode, inserting.
    void Type(int charCode);
    // Backspace in insert mode: the selection, then the byte before the cursor.
    void Backspace();
    // Delete: with Ctrl, or on a selection in insert mode, the selection (or the cursor's
    // byte); in insert mode the cursor's byte; nothing otherwise.
    void Delete(bool ctrl);

    // --- Copy and paste.
    // The text of the selection, or of the cursor's byte; nothing with no data.
    std::optional<QString> CopyText(THexCopyFormat format, const THexTextLayout &layout) const;
    // Hex digits into the digit area, characters into the character area: over a selection,
    // in at the cursor in insert mode, over the bytes from the cursor otherwise. One undo
    // step; false, with nothing changed, when the text does not suit or the settings refuse.
    bool Paste(const QString &text);
    // The bytes at the cursor as numbers.
    TCursorValues CursorValues() const;

private:
    struct Range
    {
        int First;
        int EndPos;
        THexCursor Cursor; // where the cursor goes once the range is out
    };

    bool Held() const { return client_->GestureHeld(); }
    void Notify() { client_->StateChanged(); }
    void Land(const THexCursor &target);
    void SetSelectedRun(int first, int last);
    Range EditRange();
    bool Edit(const std::function<bool(const THexDocument::ViewState &)> &edit);
    void PlaceCursorAfterRemoval(THexCursor at);
    void RestoreView(const THexDocument::ViewState &state);
    int RowsFromLineLengths() const;
    QByteArray CopiedBytes(int &position) const;
    void TypeHexDigit(int c, int p);
    void TypeCharacter(int c, int p);
    void EndGestureForTyping();

    Client silent_;
    Client *client_ = &silent_;
    THexDocument document_;
    TCellMapping rows_;
    QString documentName_ = QStringLiteral("---");
    THexCursor cursor_;
    int selFirst_ = -1;
    int selAnchor_ = -1;
    int selLast_ = -1;
    bool selecting_ = false;
    bool insertToggle_ = false;
    bool allowInsertMode_ = false;
    bool swapNibbles_ = false;
    TTranslationType translation_ = ttAnsi;
    bool altReleased_ = false;
};
