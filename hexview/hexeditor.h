// SPDX-License-Identifier: MIT
#pragma once

#include "bytestore.h"
#include "cellmapping.h"
#include "colors.h"
#include "offsettext.h"
#include "translation.h"
#include "undojournal.h"

#include "platform/customgrid.h"
#include "platform/windowmessage.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

enum TCaretStyle : quint8 { csFull, csLeftLine, csBottomLine };

// Posted by the view to itself after selection changes and edits (wParam 7, lParam 7).
constexpr std::uint32_t WM_STATECHANGED = WM_USER + 2;

// A hex view and editor of a run of bytes: an offset column, a marker column, one grid
// column per hexadecimal digit, a blank gap column and one column per character. The bytes
// live in a private working file behind a 64 KiB read window; every edit passes one gate
// that journals it for undo. Selection, keyboard and mouse navigation, ten row markers,
// overwrite and insert typing, and five character sets.
//
// Hosts use DataSize, SelStart/SelEnd and the five edits; all positions and counts are
// 32-bit, -1 meaning none. Misuse raises Exception with a fixed English message
// ("Invalid SelStart", ...); an edit that the settings forbid is refused silently.
//
// The class is split over files by concern: hexeditor.cpp (state and properties),
// hexeditor_store.cpp (working file and read window), hexeditor_layout.cpp (columns, rows,
// offsets), hexeditor_selection.cpp, hexeditor_journal.cpp (edits and undo),
// hexeditor_paint.cpp, hexeditor_navigation.cpp (keys, mouse, markers, caret) and
// hexeditor_typing.cpp.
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
    bool NoSizeChange() const { return noSizeChange_; }
    void SetNoSizeChange(bool value);
    bool AllowInsertMode() const { return allowInsertMode_; }
    void SetAllowInsertMode(bool value);
    bool AutoCaretMode() const { return autoCaretMode_; }
    void SetAutoCaretMode(bool value);

    // Fired (with the view as sender) when the journal is reset, and once for every posted
    // state-change message after selection changes and edits.
    std::function<void(QObject *sender)> OnStateChanged;

    // --- Contents and state.
    int DataSize() { return store_.DataSize(); }
    QString DocumentName() const { return documentName_; }
    QString WorkFileName() const { return store_.FileName(); }
    bool CanUndo() const { return canUndo_; }
    bool Modified() const { return modified_; }
    QString UndoDescription() const { return undoDescription_; }
    int UndoCount() const { return undoCount_; }
    bool InInsertMode() const { return insertToggle_ && !noSizeChange_ && allowInsertMode_; }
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

    // --- Edits, each journalled. Buffers belong to the caller and are only read.
    void DeleteSelection();
    void InsertBuffer(const char *buffer, int count, int position);
    void ReplaceSelection(const char *buffer, int count);
    void AppendBuffer(const char *buffer, int count);
    void DeleteAtCaret(bool backspace);
    // Takes the newest journalled edit back: bytes, Modified, cursor and selection. False
    // when there is nothing to take back.
    bool Undo();
    // Empties the journal (OnStateChanged fires at once).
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

private:
    // Cell and byte mapping; CellToPosition records the cell's area in inCharArea_.
    int NibblesPerLine() const { return mapping_.NibblesPerLine(); }
    int CellToPosition(int col, int row) { return mapping_.CellToPosition(col, row, inCharArea_); }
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

    // Byte store.
    void EnsureWorkFile();
    void CloseWorkFile();
    quint8 ReadByteAt(int position);
    void WriteByteAt(int position, quint8 value);
    void ReadBlockAt(char *dest, int position, int count);
    void WriteBlockAt(const char *source, int position, int count);
    void MoveBlock(int from, int to, int count);
    void AppendRaw(const char *source, int count);
    void InsertRaw(const char *source, int count, int position);
    // The raw removal; `removed` holds the run's bytes, which go back if the file fails.
    void RemoveRange(int first, int endPos, int col, int row, QByteArrayView removed);
    void RemoveRaw(int first, int endPos, QByteArrayView removed);
    QByteArray ReadRun(int position, int count);
    void EnsureCached(int position) { store_.EnsureCached(position, mapping_.BytesPerLine); }
    void UpdateCache(int position, quint8 value) { store_.UpdateCache(position, value); }
    void SetChangedBit(int position);
    void CutChangedBytes(int size);

    // Selection and state notification.
    void InvalidateByteRange(int first, int last);
    void NotifyStateChange();
    bool IsSelected(int position) const;

    // Journal.
    bool RecordEdit(UndoKind kind, int position, int count, int replacedCount);
    void WriteUndoRecord(UndoKind kind, int position, int count, int replacedCount);
    void DropOldestUndo();
    void DropNewestRecord();
    // Runs the change of a journalled edit; if it fails, the edit's record is taken out.
    void Carry(const std::function<void()> &change);
    struct Range
    {
        int First;
        int EndPos;
        int Col;
        int Row;
    };
    Range EditRange();
    int CaretPosition();
    bool SeekCaret(int offset, int origin, bool strict);
    void RestoreCursor(const UndoRecord &record);

    // Painting.
    void DrawCellText(const QString &text, TColor textColor, TColor background, const QRect &rect);
    void DrawByteCell(int col, int row, const QRect &rect);
    int MarkerAtRow(int row) const;

    // Navigation, markers and caret.
    bool AcceptCell(int col, int row);
    bool HandleNavigationKey(Qt::KeyboardModifiers shift, int key);
    int MarkerRow(int index) const;
    void BuildCaret();
    void SetCaretPos(int x, int y);

    // Typing.
    void TypeHexDigit(int charCode, int position);
    void TypeCharacter(int charCode, int position);
    void EndGestureForTyping();
    void WriteTypedByte(quint8 oldValue, quint8 newValue, int position, int col, int row);
    void ToggleInsertMode();

    // State, in the order the view declares it.
    int charWidth_ = -1;
    int rowHeight_ = 0;
    bool insertToggle_ = false;
    QImage caretBitmap_;
    std::unique_ptr<TColors> colors_;
    TCellMapping mapping_;
    int offsetColumnChars_ = -1;
    TByteStore store_;
    int swapNibbles_ = 0;
    bool focusFrame_ = true;
    TUndoJournal undoJournal_;
    int nibblesPerGroup_ = 4;
    bool inCharArea_ = false;
    QString documentName_ = QStringLiteral("---");
    std::vector<bool> changedBytes_;
    std::array<int, 10> markers_;
    int selFirst_ = -1;
    int selAnchor_ = -1;
    int selLast_ = -1;
    bool selecting_ = false;
    bool canUndo_ = false;
    QString undoDescription_ = QStringLiteral("No Undo");
    int undoCount_ = 0;
    TTranslationType translation_ = ttAnsi;
    bool modified_ = false;
    bool createBackup_ = true;
    QString backupExtension_ = QStringLiteral(".bak");
    TOffsetDisplayStyle offsetDisplay_ = odHex;
    char offsetSeparator_ = ':';
    TCaretStyle caretStyle_ = csFull;
    bool showMarkerColumn_ = true;
    bool altReleased_ = false;
    bool maskWhiteSpaces_ = true;
    char maskChar_ = '.';
    bool noSizeChange_ = false;
    bool allowInsertMode_ = false;
    bool autoCaretMode_ = true;
};
