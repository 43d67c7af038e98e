// SPDX-License-Identifier: MIT
#pragma once

// Chooses the next operation of a seeded model run from the view's state: keys of the
// navigation table, typing, editing keys, clicks and drags on cells, selection writes (valid
// and not), the five edits, layout and mode changes, undo. Keeps the data small (a few KB,
// sometimes none) or, for the large profile, around the 64 KiB read window, by planning
// deletions and appends when the size drifts away.
#include "hexmodeloperation.h"
#include "hexviewstate.h"

#include <QRandomGenerator>

#include <deque>

class HexOperationGenerator
{
public:
    enum Profile { Small, Large };

    HexOperationGenerator(quint32 seed, Profile profile, THexEditor &view);

    HexModelOperation Next(const HexViewState &state);

private:
    HexModelOperation Choose(const HexViewState &state);
    void Plan(const HexViewState &state);

    HexModelOperation NavigationKey(const HexViewState &state);
    HexModelOperation TypingKey();
    HexModelOperation EditingKey();
    HexModelOperation MouseGesture(const HexViewState &state);
    HexModelOperation SelectionWrite(const HexViewState &state);
    HexModelOperation Edit(const HexViewState &state);
    HexModelOperation Setting();

    QPoint Target(const HexViewState &state, bool mayLeaveTheView);
    QPoint AnyTarget(const HexViewState &state, bool mayLeaveTheView);
    QByteArray Buffer();
    int Pick(std::initializer_list<int> values);
    bool Chance(int percent) { return int(rng_.bounded(100)) < percent; }

    QRandomGenerator rng_;
    Profile profile_;
    THexEditor &view_;
    std::deque<HexModelOperation> plan_;
};

// A key operation as the keyboard sends it, with the character it types worked out:
// Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+letter its control code, the text's
// Windows-1252 byte otherwise; nothing with Alt alone, for Delete or without text.
HexModelOperation KeyOperation(Qt::Key key,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                               QString text = QString());
