// SPDX-License-Identifier: MIT
#pragma once

// Where a key or a mouse gesture must leave a hex view's cursor and selection, simulated
// step by step from the view's state before it: the navigation key table, the grid's own
// handling of the keys the table leaves alone, the cell acceptance rules (a cell past the
// data lands on the last byte in the area the cursor left, the gap column is refused or,
// clicked, lands one column to the left), the selection rules of overwrite and insert mode,
// the markers, and the moves that typing makes (the edits it makes come from the byte
// model). Every cell move passes the acceptance test and extends or clears the selection,
// as the view's do. What it does not follow (undo, which the journal checks, and drags
// outside the cells) leaves the result unknown.
#include "hexbytemodel.h"
#include "hexmodeloperation.h"
#include "hexviewstate.h"

#include <QPoint>
#include <QString>

#include <array>
#include <optional>

class HexCursorModel
{
public:
    explicit HexCursorModel(const HexViewState &pre);

    // A key, given after its modifier keys went down (pre was read then); model has applied
    // the key to the bytes already.
    void Key(const HexModelOperation &op, const HexByteModel &model);
    // The left button pressed on a cell ((-1, -1) where the point has none), the second
    // press of a double click, and a drag step onto a cell (nullopt: not one the model
    // follows).
    void Press(QPoint cell, Qt::KeyboardModifiers modifiers);
    void DoubleClick();
    void Track(std::optional<QPoint> cell);
    void Release() { leftButton_ = false; }

    bool Known() const { return known_; }
    // The differences between the view's state and the simulated one, empty when they agree.
    QString Compare(const HexViewState &post) const;

private:
    // The mapping between cells and bytes.
    int CharArea(int col) const { return col > 2 * bpl_ + 2; }
    int Position(int col, int row) const;
    QPoint CellOf(int position, bool charArea) const;
    int Partner(int col) const;
    int Gap() const { return 2 * bpl_ + 2; }
    int ColCount() const { return 3 * bpl_ + 3; }

    // The view's cell moves and the selection.
    void Move(int col, int row);
    void Move(QPoint cell) { Move(cell.x(), cell.y()); }
    bool SelectCell(int col, int row);
    bool Accept(int col, int row);
    void Clear();
    void Extend(int oldCol, int oldRow, int newCol, int newRow);
    int SelLength() const { return anchor_ != -1 && first_ <= last_ ? last_ - first_ + 1 : 0; }

    bool Navigate(Qt::KeyboardModifiers held, Qt::Key key);
    void GridKey(Qt::KeyboardModifiers held, Qt::Key key);
    void Type();
    void SetSize(int size);

    // The edits' moves: bytes appended and selected, bytes inserted at the cursor's byte and
    // selected, the selection replaced by one byte.
    void Appended(int count);
    void Inserted(int position, int count);
    void ReplacedByOne();
    void Removed(int first, int end, QPoint cell);

    int col_;
    int row_;
    int anchor_;
    int first_;
    int last_;
    bool selecting_;
    int size_;
    int bpl_;
    int rowCount_;
    int topRow_;
    int visibleRows_;
    bool insertMode_;
    std::array<int, 10> markers_;
    bool shiftDown_ = false;
    bool leftButton_ = false;
    bool tracking_ = false;
    bool guard_ = false; // an acceptance test is running
    bool known_ = true;
};
