// SPDX-License-Identifier: MIT
#pragma once

#include "caret.h"
#include "colorref.h"
#include "gridgeometry.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>

#include <functional>
#include <vector>

class QPainter;
class TWindowMessage;

// A grid of cells drawn by its subclass, over a scroll area. Columns have widths of their
// own, rows share one height. The first FixedCols columns and FixedRows rows stay in place
// while the rest scroll; the scroll bars move by whole rows and columns (TopRow, LeftCol),
// so no coordinate ever grows with the size of the grid. One cell is current (Col, Row);
// every move of it asks the virtual SelectCell first, which may refuse it.
//
// Painting: DrawCell is called for every visible cell that the region being painted
// touches, with the cell's rectangle in viewport pixels and Canvas() as the painter; the
// area outside the cells is filled with Color(). The caret, if any, is drawn last.
class TCustomGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TCustomGrid(QWidget *parent = nullptr);
    ~TCustomGrid() override;

    int ColCount() const { return geo_.ColCount; }
    void SetColCount(int value);
    int RowCount() const { return geo_.RowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return geo_.FixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return geo_.FixedRows; }
    void SetFixedRows(int value);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    // Sets every column's width at once (one entry per column).
    void SetColWidths(const std::vector<int> &widths);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return geo_.RowHeight; }
    void SetDefaultRowHeight(int value);

    // The current cell. SetCol and SetRow move it through SelectCell and scroll it into view.
    int Col() const { return col_; }
    void SetCol(int value);
    int Row() const { return row_; }
    void SetRow(int value);

    // The first scrolling row and column on screen; clamped so that the grid never scrolls
    // further than its last row and column need.
    int TopRow() const { return geo_.TopRow; }
    void SetTopRow(int value);
    int LeftCol() const { return geo_.LeftCol; }
    void SetLeftCol(int value);

    // Scrolling rows (columns) that are fully visible from TopRow (LeftCol); at least 1.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The cell's rectangle in viewport pixels, or all zeros when no part of it is on screen.
    QRect CellRect(int col, int row) const;
    // The rectangle that covers the visible part of the box of cells, or all zeros.
    QRect BoxRect(int left, int top, int right, int bottom) const;
    // The cell under a viewport point, or (-1, -1) when the point lies outside every cell.
    QPoint MouseCoord(int x, int y) const;

    // Schedule a repaint of a cell, a box of cells or the whole grid (no erase: the cells
    // paint their whole rectangles).
    void InvalidateCell(int col, int row);
    void InvalidateBox(int left, int top, int right, int bottom);
    void InvalidateGrid();

    // Makes (col, row) current if SelectCell accepts it; moveAnchor also moves the grid's
    // anchor cell there, show scrolls the cell into view. Cells outside the grid are ignored.
    void MoveColRow(int col, int row, bool moveAnchor, bool show);

    // Background of the area outside the cells and the plain text colour of the font.
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);

    // The font the cells are measured and drawn with; it takes the widget's font only when
    // the subclass hands it over (CanvasFont is not changed by setFont).
    const QFont &CanvasFont() const { return canvasFont_; }
    void SetCanvasFont(const QFont &font);

    bool Focused() const { return hasFocus(); }
    TCaret &Caret() { return caret_; }
    const TCaret &Caret() const { return caret_; }

    // Events of the grid, for hosts; each receives the grid as sender.
    std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void(QObject *sender)> OnDblClick;

protected:
    // The painter of the paint under way; only valid inside DrawCell.
    QPainter *Canvas() const { return canvas_; }

    virtual void DrawCell(int col, int row, const QRect &rect) = 0;
    virtual bool SelectCell(int col, int row);

    // Key handling. KeyDown gets each key press first, KeyUp each release (key 0 for a key
    // without a virtual key code); the grid's own handling moves the current cell by one
    // column or row per arrow key and by Tab. KeyPress receives the character the key types
    // (its Windows-1252 code) after KeyDown has run.
    virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
    virtual void KeyUp(int &key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(int charCode);

    // Called after the grid's own handling of a button press: a left click on a scrolling
    // cell has then made it current, and dragging moves the current cell with the pointer.
    virtual void
    MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, bool doubleClick);

    // Called after the user scrolled the view with the scroll bars or the wheel.
    virtual void Scrolled();
    // Called once, when the widget's window has been created.
    virtual void CreateWnd();
    virtual void FocusGained();
    virtual void FocusLost();
    virtual void WindowMessage(TWindowMessage &message);

    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    const TGridGeometry &Geometry() const;
    void ClampInView(int col, int row);
    void ResetPosition();
    void UpdateScrollBars();
    void SetTopLeft(int topRow, int leftCol);
    void TrackPointer(QPoint pos);

    // Counts, widths, the row height and the scroll position; its view size is brought up to
    // date by Geometry() before every query.
    mutable TGridGeometry geo_;
    int defaultColWidth_ = 64;
    int col_ = 1;
    int row_ = 1;
    int anchorCol_ = 1;
    int anchorRow_ = 1;
    TColor color_ = clWindow;
    TColor fontColor_ = clWindowText;
    QFont canvasFont_;
    QPainter *canvas_ = nullptr;
    TCaret caret_;
    bool tracking_ = false;
    QPoint trackPos_;
    QTimer scrollTimer_;
    bool windowCreated_ = false;
    int silentScroll_ = 0;
    bool layingOut_ = false; // the scroll bars are being laid out for new ranges
};
