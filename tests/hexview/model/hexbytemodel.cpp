// SPDX-License-Identifier: MIT
#include "hexbytemodel.h"

#include "hexview/translation.h"
#include "hexview/undojournal.h"

#include <algorithm>

namespace {

Qt::KeyboardModifiers Held(Qt::KeyboardModifiers m)
{
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

void HexByteModel::Apply(const HexModelOperation &op, const HexViewState &pre)
{
    added_ = 0;
    undone_.reset();
    typed_ = false;
    insertMode_ = pre.insertMode;
    noSizeChange_ = pre.noSizeChange;
    swapNibbles_ = pre.swapNibbles;
    altReleased_ = pre.altReleased;
    const Caret caret{pre.position, pre.charArea, pre.digit, pre.anchor, pre.first, pre.last};

    switch (op.kind) {
    case HexModelOperation::Key: {
        KeyDown(op, caret);
        // The character a key types reaches the view after its key-down handling. Control
        // characters type nothing without the Alt flag, which the run clears before every
        // key that is not typing; so only a key that changed nothing itself types.
        if (op.charCode >= 0 && added_ == 0 && !undone_) {
            if (!caret.charArea)
                TypeHexDigit(op.charCode, caret);
            else
                TypeCharacter(op.charCode, caret);
        }
        break;
    }
    case HexModelOperation::DeleteSelection: {
        Caret c = caret;
        DeleteSelection(c);
        break;
    }
    case HexModelOperation::InsertBuffer:
        InsertBuffer(op.buffer, op.value, caret);
        break;
    case HexModelOperation::ReplaceSelection:
        ReplaceSelection(op.buffer, caret);
        break;
    case HexModelOperation::AppendBuffer:
        AppendBuffer(op.buffer, caret);
        break;
    case HexModelOperation::DeleteAtCaret:
        DeleteAtCaret(op.flag, caret);
        break;
    case HexModelOperation::Undo:
        Undo();
        break;
    default:
        break; // moves, selections and settings change no byte
    }
}

// The journal gate: no edit but an insertion or an append without data; with the size
// fixed, only overwrites and replacements of equal length.
bool HexByteModel::Allowed(int kind, int count, int replaced) const
{
    bool allowed = !bytes_.isEmpty() || kind == ukInsertBuffer || kind == ukAppendBuffer;
    if (allowed && noSizeChange_) {
        if (kind == ukReplaceSelection)
            allowed = count == replaced;
        else
            allowed = kind == ukByteChanged;
    }
    return allowed;
}

// Called before the bytes change: the record saves what the edit is about to take away.
void HexByteModel::Journal(int kind, int position, int count, int replaced, const Caret &caret)
{
    Record r;
    r.kind = kind;
    r.position = position;
    r.count = count;
    r.replaced = replaced;
    switch (kind) {
    case ukByteChanged:
        r.saved = bytes_.mid(position, 1);
        break;
    case ukBytesRemoved:
        r.saved = bytes_.mid(position, count);
        break;
    case ukReplaceSelection:
        r.saved = bytes_.mid(position, replaced);
        break;
    default:
        r.saved = QByteArray(1, '\0');
        break;
    }
    r.caret = caret;
    r.modifiedBefore = modified_;
    r.before = bytes_;
    journal_.push_back(std::move(r));
    if (int(journal_.size()) > JournalLimit)
        journal_.pop_front();
    modified_ = true;
    ++added_;
}

void HexByteModel::DeleteSelection(Caret &caret)
{
    const bool selection = caret.SelLength() > 0;
    const int first = selection ? caret.first : caret.position;
    const int end = selection ? caret.last + 1 : caret.position + 1;
    if (!Allowed(ukBytesRemoved, end - first, 0))
        return;
    Journal(ukBytesRemoved, first, end - first, 0, caret);
    bytes_.remove(first, end - first);
    // The cursor goes to the first removed byte's cell (its own cell without a selection), or
    // to the last byte when that cell now lies past the data.
    const int size = int(bytes_.size());
    if (selection)
        caret.digit = 0;
    caret.position = first;
    if (first >= size) {
        caret.position = std::max(size - 1, 0);
        caret.digit = 0;
        if (size == 0)
            caret.charArea = false;
    }
    caret.anchor = caret.first = caret.last = -1;
}

void HexByteModel::InsertBuffer(const QByteArray &buffer, int position, const Caret &caret)
{
    if (!Allowed(ukInsertBuffer, int(buffer.size()), 0))
        return;
    Journal(ukInsertBuffer, position, int(buffer.size()), 0, caret);
    bytes_.insert(position, buffer);
}

void HexByteModel::AppendBuffer(const QByteArray &buffer, const Caret &caret)
{
    if (!Allowed(ukAppendBuffer, int(buffer.size()), 0))
        return;
    Journal(ukAppendBuffer, int(bytes_.size()), int(buffer.size()), 0, caret);
    bytes_.append(buffer);
}

void HexByteModel::ReplaceSelection(QByteArray buffer, Caret caret)
{
    int length = caret.SelLength();
    if (length == 0) {
        // Nothing selected: an insertion at the cursor's byte.
        InsertBuffer(buffer, caret.position, caret);
        return;
    }
    if (noSizeChange_ && !buffer.isEmpty()) {
        if (buffer.size() > length) {
            buffer.truncate(length);
        } else if (buffer.size() < length) {
            // The selection shrinks to the buffer's length from its low end; the cursor goes
            // to that end, on the byte's first digit.
            caret.position = caret.first;
            caret.digit = 0;
            caret.anchor = caret.first;
            caret.last = caret.first + int(buffer.size()) - 1;
            length = int(buffer.size());
        }
    }
    if (!Allowed(ukReplaceSelection, int(buffer.size()), length))
        return;
    Journal(ukReplaceSelection, caret.first, int(buffer.size()), length, caret);
    bytes_.replace(caret.first, length, buffer);
}

void HexByteModel::DeleteAtCaret(bool backspace, const Caret &caret)
{
    const int size = int(bytes_.size());
    const int a = std::clamp(caret.position, 0, std::max(0, size - 1));
    const int at = backspace ? a - 1 : a;
    if ((backspace && a == 0) || (!backspace && a == size))
        return;
    if (!Allowed(ukBytesRemoved, 1, 0))
        return;
    Journal(ukBytesRemoved, at, 1, 0, caret);
    bytes_.remove(at, 1);
}

void HexByteModel::WriteTypedByte(quint8 value, const Caret &caret)
{
    const int p = caret.position;
    if (quint8(bytes_.at(p)) == value || !Allowed(ukByteChanged, 1, 0))
        return;
    Journal(ukByteChanged, p, 1, 0, caret);
    bytes_[p] = char(value);
}

// While the size is fixed, an undo that would change it is refused.
void HexByteModel::Undo()
{
    if (journal_.empty() || (noSizeChange_ && journal_.back().before.size() != bytes_.size()))
        return;
    undone_ = journal_.back();
    journal_.pop_back();
    bytes_ = undone_->before;
    modified_ = undone_->modifiedBefore;
}

// The editing keys, before any navigation: Ctrl+Z, then Backspace and Delete with their
// modes. Insert and every other key change no byte.
void HexByteModel::KeyDown(const HexModelOperation &op, Caret caret)
{
    const Qt::KeyboardModifiers held = Held(op.modifiers);
    if (op.key == Qt::Key_Z && held == Qt::ControlModifier) {
        Undo();
        return;
    }
    if (op.key == Qt::Key_Backspace && insertMode_) {
        if (caret.SelLength() > 0)
            DeleteSelection(caret);
        DeleteAtCaret(true, caret);
    } else if (op.key == Qt::Key_Delete) {
        if (held == Qt::ControlModifier || (caret.SelLength() > 0 && insertMode_))
            DeleteSelection(caret);
        else if (insertMode_)
            DeleteAtCaret(false, caret);
    }
}

void HexByteModel::TypeHexDigit(int c, Caret caret)
{
    static const QByteArray digits("0123456789abcdef");
    const int d = c > 0 && c < 128 ? int(digits.indexOf(char(QChar::toLower(uint(c))))) : -1;
    if (d < 0)
        return;
    const int p = caret.position;
    const int size = int(bytes_.size());
    if (p >= size && !insertMode_)
        return;
    typed_ = true;
    if (!insertMode_)
        caret.anchor = caret.first = caret.last = -1;
    const int length = caret.SelLength();
    const quint8 old = p < size ? quint8(bytes_.at(p)) : 0;
    // The digit goes into the nibble the cursor's column shows: the high one on the first
    // column, or on the second with the nibbles swapped.
    const bool onHigh = caret.digit == (swapNibbles_ ? 1 : 0);
    quint8 value = onHigh || length != 0 ? quint8(d * 16 + (old & 0x0F)) : quint8((old & 0xF0) + d);

    if (insertMode_ && (caret.digit == 0 || length > 0)) {
        // A new byte, d in the nibble its first digit column shows and 0 in the other.
        value = swapNibbles_ ? quint8(d) : quint8(d << 4);
        const QByteArray byte(1, char(value));
        if (size == 0)
            AppendBuffer(byte, caret);
        else if (length == 0)
            InsertBuffer(byte, p, caret);
        else
            ReplaceSelection(byte, caret);
        return;
    }
    WriteTypedByte(value, caret);
    // Typing on past the last byte's second digit in insert mode leaves a 0 byte to go on in.
    if (insertMode_ && caret.digit != 0 && bytes_.size() == p + 1)
        AppendBuffer(QByteArray(1, '\0'), caret);
}

void HexByteModel::TypeCharacter(int c, Caret caret)
{
    const int p = caret.position;
    if (p >= bytes_.size() && !insertMode_)
        return;
    quint8 b;
    if (altReleased_) {
        // After Alt was released the character is taken as an OEM one; control codes count.
        b = AnsiToOemChar(quint8(c));
        if (c != 0 && b == 0)
            return;
    } else {
        // Windows-1252 as it is (the view's translation stays ANSI); nothing below 32.
        if (c < 32)
            return;
        b = quint8(c);
    }
    typed_ = true;
    if (!insertMode_)
        caret.anchor = caret.first = caret.last = -1;
    const QByteArray byte(1, char(b));
    if (insertMode_) {
        if (caret.SelLength() > 0)
            ReplaceSelection(byte, caret);
        else
            InsertBuffer(byte, p, caret);
    } else {
        WriteTypedByte(b, caret);
    }
}
