// SPDX-License-Identifier: MIT
#pragma once

// Where a step of a model run must leave a hex view's cursor and selection, worked out by an
// edit control of the model's own, driven with no widget: the control states the moves and
// where a target lands, the selection and its gestures, the editing keys, typing, the edits
// and undo. What only the view states is restated here: which key makes which call (the key
// table and the editing keys before it, the grid's own handling of the keys the table leaves
// alone, the page keys' rows), which cell a click or a drag aims at (the gap column, the
// fixed columns), and the markers. Every event goes to the control right after the view has
// had it, so that both read the same Shift and button state.
//
// The control keeps its own bytes and journal, which must be the view's. A drag outside the
// cells is not followed; the control then takes the view's cursor and selection again.
#include "hexmodeloperation.h"
#include "hexviewstate.h"

#include "hexview/hexeditcontrol.h"

#include <QPoint>
#include <QString>

#include <array>
#include <optional>

class HexCursorModel
{
public:
    // A control started as the view starts (empty, "Untitled").
    HexCursorModel();

    // Each step starts known, with nothing raised.
    void BeginStep()
    {
        known_ = true;
        raised_.clear();
    }
    // A key press or release that the view was just sent; `pre` is the view's state before
    // the operation's own key, of which the page keys read the top row and the rows in view
    // (a modifier key reads nothing of it).
    void KeyEvent(bool press,
                  Qt::Key key,
                  Qt::KeyboardModifiers modifiers,
                  const QString &text,
                  const HexViewState &pre);
    // The left button pressed on a cell ((-1, -1) where the point has none), the second
    // press of a double click, and a drag step onto a cell (nullopt: not one followed).
    void Press(QPoint cell);
    void DoubleClick();
    void Track(std::optional<QPoint> cell);
    // A host's call as the view was just given it: the message it raised, empty for none;
    // nothing for the view's own settings, painting and scrolling, which the control has not.
    std::optional<QString> Call(const HexModelOperation &op);

    bool Known() const { return known_; }
    // After a step it could not follow: the view's cursor and selection.
    void Follow(const HexViewState &post);
    // The differences between the view's state and the control's, empty when they agree.
    QString Compare(const HexViewState &post) const;

private:
    QPoint CursorCell() const;
    void SelectCell(int col, int row);
    void KeyDown(int key, Qt::KeyboardModifiers shift, const HexViewState &pre);
    bool Navigate(Qt::KeyboardModifiers shift, int key, const HexViewState &pre);
    void GridKey(int key, Qt::KeyboardModifiers shift);

    // Shift and the left button as the application holds them, as the view reads them.
    struct Input : THexEditControl::Client
    {
        bool GestureHeld() const override;
    };

    Input input_;
    THexEditControl control_;
    std::array<int, 10> markers_;
    bool tracking_ = false;
    bool known_ = true;
    QString raised_; // what a key made the control raise
};
