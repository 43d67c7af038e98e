// SPDX-License-Identifier: MIT
#include "hexeditexpectations.h"

#include <algorithm>

namespace {

using Op = HexModelOperation;

// The cursor, either on the cell it had before or on a byte's cell (its first digit in the
// hexadecimal area), and the selection.
struct Expected
{
    bool sameCell = false;
    int col = 0;
    int row = 0;
    int position = 0;
    bool charArea = false;
    int anchor = -1;
    int first = -1;
    int last = -1;

    void Select(int from, int to)
    {
        anchor = first = from;
        last = to;
    }
};

Expected Unmoved(const HexViewState &s)
{
    Expected e;
    e.sameCell = true;
    e.col = s.col;
    e.row = s.row;
    e.anchor = s.anchor;
    e.first = s.first;
    e.last = s.last;
    return e;
}

// Nothing selected, the cursor on a byte's cell; with no data left, column 2 of row 0.
Expected OnByte(int position, bool charArea)
{
    Expected e;
    e.position = std::max(position, 0);
    e.charArea = position >= 0 && charArea;
    return e;
}

// After bytes were removed from `first` on: the cursor on the first byte after them, or on
// the last byte when they were the last ones.
Expected AfterRemoval(int first, int size, bool charArea)
{
    return OnByte(first < size ? first : size - 1, charArea);
}

// InsertBuffer: the cursor's cell stays; bytes inserted at its byte come out selected.
Expected Inserted(const HexViewState &pre, int position, int count)
{
    Expected e = Unmoved(pre);
    if (count > 0 && position == pre.position)
        e.Select(position, position + count - 1);
    return e;
}

Expected Replaced(const HexModelOperation &op,
                  const HexViewState &pre,
                  const HexViewState &post,
                  bool allowed)
{
    int length = pre.SelLength();
    int count = int(op.buffer.size());
    if (length == 0)
        return allowed ? Inserted(pre, pre.position, count) : Unmoved(pre);
    Expected before = Unmoved(pre);
    bool onFirst = pre.position == pre.first;
    if (pre.noSizeChange && count >= 1) {
        if (count > length) {
            count = length;
        } else if (count < length) {
            // The selection shrinks to the buffer from its low end, the cursor on that end.
            before = OnByte(pre.first, pre.charArea);
            before.Select(pre.first, pre.first + count - 1);
            length = count;
            onFirst = true;
        }
    }
    if (!allowed)
        return before;
    // The new bytes come out selected when the cursor stood on the selection's first byte
    // and stays there; otherwise the cursor is where the removal put it.
    if (count > 0 && onFirst && pre.first < post.size) {
        before.Select(pre.first, pre.first + count - 1);
        return before;
    }
    return AfterRemoval(pre.first, pre.size - length, pre.charArea);
}

} // namespace

QStringList HexEditExpectations::Check(const HexModelOperation &op,
                                       const HexViewState &pre,
                                       const HexViewState &post,
                                       const HexByteModel &model)
{
    const bool allowed = model.Added() > 0;
    const int count = int(op.buffer.size());
    Expected e = Unmoved(pre);
    switch (op.kind) {
    case Op::DeleteSelection:
        if (!allowed)
            break;
        if (pre.SelLength() > 0)
            e = AfterRemoval(pre.first, post.size, pre.charArea);
        else if (pre.position >= post.size)
            e = OnByte(post.size - 1, pre.charArea);
        else
            e.anchor = e.first = e.last = -1;
        break;
    case Op::InsertBuffer:
        if (allowed)
            e = Inserted(pre, op.value, count);
        break;
    case Op::AppendBuffer:
        if (allowed && count > 0) {
            e = OnByte(pre.size, pre.charArea);
            e.Select(pre.size, pre.size + count - 1);
        }
        break;
    case Op::ReplaceSelection:
        e = Replaced(op, pre, post, allowed);
        break;
    case Op::DeleteAtCaret:
        if (!allowed)
            break;
        if (op.flag)
            e = OnByte(std::clamp(pre.position, 0, std::max(pre.size - 1, 0)) - 1, pre.charArea);
        else if (pre.position >= post.size)
            e = OnByte(post.size - 1, pre.charArea);
        else
            e.anchor = e.first = e.last = -1;
        break;
    default:
        return {};
    }

    QStringList failures;
    const bool cellRight = e.sameCell ? post.col == e.col && post.row == e.row
                                      : post.position == e.position && post.charArea == e.charArea
                                            && post.digit == 0;
    if (!cellRight) {
        const QString where
            = e.sameCell
                  ? QStringLiteral("(%1, %2) as before").arg(e.col).arg(e.row)
                  : QStringLiteral("byte %1 %2")
                        .arg(e.position)
                        .arg(e.charArea ? QStringLiteral("char") : QStringLiteral("hex digit 0"));
        failures << QStringLiteral("the cursor is on (%1, %2), expected %3")
                        .arg(post.col)
                        .arg(post.row)
                        .arg(where);
    }
    if (post.anchor != e.anchor || post.first != e.first || post.last != e.last)
        failures << QStringLiteral("the selection is %1..%2 anchor %3, expected %4..%5 anchor %6")
                        .arg(post.first)
                        .arg(post.last)
                        .arg(post.anchor)
                        .arg(e.first)
                        .arg(e.last)
                        .arg(e.anchor);
    return failures;
}
