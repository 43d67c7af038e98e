// SPDX-License-Identifier: MIT
#pragma once

// The bytes that a hex view must hold, worked out independently of the view: each operation
// is applied to a plain byte array from the operation itself and the view's state just
// before it (the cursor's byte, area and digit, the selection, the mode). Alongside, the
// journal the view must keep: for every journalled edit its kind, position and counts, the
// bytes it saved, the cursor and selection it found, and the bytes before it, which undo
// must give back. Only bytes and the journal are modelled; where the cursor goes after an
// edit is checked by the invariants and, for undo, against the journal.
#include "hexmodeloperation.h"
#include "hexviewstate.h"

#include <QByteArray>

#include <deque>
#include <optional>

class HexByteModel
{
public:
    static constexpr int JournalLimit = 100;

    // The cursor and selection as an edit finds them (and an undo restores them).
    struct Caret
    {
        int position = 0;
        bool charArea = false;
        int digit = 0;
        int anchor = -1;
        int first = -1;
        int last = -1;

        int SelLength() const { return anchor != -1 && first <= last ? last - first + 1 : 0; }
        bool operator==(const Caret &) const = default;
    };

    struct Record
    {
        int kind = 0;
        int position = 0;
        int count = 0;
        int replaced = 0; // ReplacedCount, kind 3 only
        QByteArray saved; // the SavedBytes the record must hold
        Caret caret;      // the cursor and selection when the edit was journalled
        bool modifiedBefore = false;
        QByteArray before; // every byte before the edit
    };

    // Applies one operation; pre is the view's state just before it (for a key, after its
    // modifier keys went down).
    void Apply(const HexModelOperation &op, const HexViewState &pre);

    const QByteArray &Bytes() const { return bytes_; }
    bool Modified() const { return modified_; }
    const std::deque<Record> &Journal() const { return journal_; }
    // Records the last operation added (the newest ones) and the record it took back.
    int Added() const { return added_; }
    const std::optional<Record> &Undone() const { return undone_; }
    // Whether the last operation's character was taken as typing (journalled or not).
    bool Typed() const { return typed_; }

private:
    bool Allowed(int kind, int count, int replaced) const;
    void Journal(int kind, int position, int count, int replaced, const Caret &caret);

    // The edits; each takes the cursor as it finds it and leaves it where the next step of a
    // compound operation finds it (only as far as the model needs).
    void DeleteSelection(Caret &caret);
    void InsertBuffer(const QByteArray &buffer, int position, const Caret &caret);
    void AppendBuffer(const QByteArray &buffer, const Caret &caret);
    void ReplaceSelection(QByteArray buffer, Caret caret);
    void DeleteAtCaret(bool backspace, const Caret &caret);
    void WriteTypedByte(quint8 value, const Caret &caret);
    void Undo();

    void KeyDown(const HexModelOperation &op, Caret caret);
    void TypeHexDigit(int charCode, Caret caret);
    void TypeCharacter(int charCode, Caret caret);

    QByteArray bytes_;
    bool modified_ = false;
    std::deque<Record> journal_;
    int added_ = 0;
    std::optional<Record> undone_;
    bool typed_ = false;
    // The settings of the operation being applied.
    bool insertMode_ = false;
    bool noSizeChange_ = false;
    bool swapNibbles_ = false;
    bool altReleased_ = false;
};
