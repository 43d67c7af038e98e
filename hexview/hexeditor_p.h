// SPDX-License-Identifier: MIT
#pragma once

// What THexEditor keeps behind its public surface: the edit control it shows and drives, and
// what only a widget has (layout, painting, the caret, markers, colours, the prompt and the
// search, what the signals last reported). Included by the view's own files and its test
// probe; hosts include hexeditor.h alone.
#include "bytefinder.h"
#include "hexeditcontrol.h"
#include "hexeditor.h"

#include <QImage>
#include <QTimer>

#include <array>
#include <memory>
#include <utility>

class THexEditor::Private : public THexEditControl::Client
{
public:
    explicit Private(THexEditor *view);

    THexEditor *const q;
    std::unique_ptr<TColors> colors;
    THexEditControl control;

    // --- Layout and painting settings.
    int charWidth = -1;
    int rowHeight = 0;
    int offsetColumnChars = -1;
    int nibblesPerGroup = 4;
    bool focusFrame = true;
    TOffsetDisplayStyle offsetDisplay = odHex;
    char offsetSeparator = ':';
    bool showMarkerColumn = true;
    bool maskWhiteSpaces = true;
    char maskChar = '.';
    bool createBackup = true;
    QString backupExtension = QStringLiteral(".bak");
    std::array<int, 10> markers;

    // --- Caret.
    QImage caretBitmap;
    TCaretStyle caretStyle = csFull;
    bool autoCaretMode = true;

    // Set while the grid's current cell is being put on the control's cursor, so that the
    // grid's question whether it may move there is answered without asking the control again.
    bool placingCell = false;

    // What the signals last reported.
    int reportedFirst = -1;
    int reportedLast = -1;
    int reportedPosition = -1;

    // Go to and find.
    THexPrompt *prompt = nullptr;
    TByteFinder finder;
    QTimer searchTimer;

    // --- Cells: where the control's cursor and bytes are shown.
    const TCellMapping &Rows() const { return control.Rows(); }
    int NibblesPerLine() const { return Rows().NibblesPerLine(); }
    QPoint CursorCell() const;
    int PartnerColumn(int col) const;
    // A grid cell as a place of its row: (byte offset in the row, area, digit).
    struct Place
    {
        int Offset;
        bool CharArea;
        int Digit;
    };
    Place PlaceOf(int col) const;
    // The grid asks before its current cell moves to (col, row): answered by a move of the
    // control, which puts the cell where the cursor lands.
    bool SelectCell(int col, int row);
    // Puts the grid's current cell there, accepted at once; `show` scrolls it into view.
    void PlaceCell(QPoint cell, bool show);

    // --- Layout.
    void UpdateColumnWidths();
    void UpdateOffsetColumn();

    // --- State notification and signals.
    void ReportState();
    void InvalidateByteRange(int first, int last);

    // --- Painting.
    void DrawCell(QPainter &canvas, int col, int row, const QRect &rect);
    void DrawCellText(QPainter &canvas,
                      const QString &text,
                      TColor textColor,
                      TColor background,
                      const QRect &rect);
    void DrawByteCell(QPainter &canvas, int col, int row, const QRect &rect);
    std::pair<TColor, TColor> ByteColours(int position, bool charArea, bool oddGroup) const;
    void DrawPartnerFrame(QPainter &canvas, const QRect &rect);
    int MarkerAtRow(int row) const;

    // --- Keys: the navigation table, the page keys, markers and caret.
    enum class Modifiers { WithCtrl, WithoutCtrl, NoneOrShift, Shift, Ctrl, ShiftCtrl };
    static bool Exactly(Qt::KeyboardModifiers shift, Qt::KeyboardModifiers wanted);
    static bool Accepts(Modifiers when, Qt::KeyboardModifiers shift);
    struct NavigationKey;
    static const NavigationKey NavigationKeys[];
    bool HandleNavigationKey(Qt::KeyboardModifiers shift, int key);
    void MoveToTopOfPage(int key);
    void PageUp(int key);
    void MoveToBottomOfPage(int key);
    void PageDown(int key);
    void SetMarkerOnRow(int key);
    void GoToMarker(int key);
    int MarkerRow(int index) const;
    void BuildCaret();
    void SetCaretPos(int x, int y);
    void CaretToCursorCell();

    // --- Clipboard, go to and find.
    THexTextLayout TextLayout() const;
    bool HandleToolKey(Qt::KeyboardModifiers shift, int key);
    void StartSearch(const TByteFinder::Pattern &pattern, qint64 from, bool forward);
    void StepSearch();
    void PromptAccepted();
    void PlacePrompt();
    void ClosePrompt();
    void KeepCursorInView();

    // --- What the control tells.
    void StateChanged() override;
    void UndoReset() override;
    void RowsChanged() override;
    void CursorPlaced() override;
    void BytesChanged(int first, int last) override { InvalidateByteRange(first, last); }
    void ByteWritten(int position) override;
    void AllChanged() override { q->InvalidateGrid(); }
    void InsertToggled() override;
    bool GestureHeld() const override;
};
