// SPDX-License-Identifier: MIT
#include "undojournal.h"

#include <QtEndian>

#include <array>

namespace {

// Keeps undo records in one byte array that is read from its end: each record closes with its
// total length, which leads back to its first byte. Serialize and Parse share one fixed layout and
// must change together with HeaderSize. The newest record is found from the last four bytes, while
// dropping the oldest walks back over all of them. The count is held beside the bytes, so whatever
// changes one must change the other.
void PutInt(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Needs no alignment, which the packed layout does not offer. The caller makes sure that four
// bytes exist at offset.
qint32 GetInt(QByteArrayView in, qsizetype offset)
{
    return qFromLittleEndian<qint32>(in.data() + offset);
}

} // namespace

QString UndoKindDescription(int kind)
{
    // Indexed by kind, so the order must follow UndoKind's values.
    static const std::array<const char *, 8> descriptions = {
        "Byte changed",  "Byte(s) removed", "Insert buffer", "Replace selection",
        "Append buffer", "Insert nibble",   "Delete nibble", "Convert",
    };
    // Also takes the -1 that NewestKind returns for an empty journal.
    if (kind < 0 || kind >= int(descriptions.size()))
        return QString();
    return QString::fromLatin1(descriptions[std::size_t(kind)]);
}

QByteArray UndoRecord::Serialize() const
{
    QByteArray out;
    out.reserve(HeaderSize + SavedBytes.size() + 4);
    out.append(char(Kind));
    out.append(char(OldChanged));
    out.append(char(OldModified));
    PutInt(out, CaretPos);
    out.append(char(CaretDigit));
    out.append(char(CaretInChars));
    PutInt(out, SelFirst);
    PutInt(out, SelLast);
    PutInt(out, SelAnchor);
    PutInt(out, Position);
    PutInt(out, Count);
    PutInt(out, ReplacedCount);
    out.append(SavedBytes);
    // The length counts itself: 5 saved bytes give 33 + 5 + 4 = 42.
    PutInt(out, qint32(HeaderSize + SavedBytes.size() + 4));
    return out;
}

std::optional<UndoRecord> UndoRecord::Parse(QByteArrayView in)
{
    // The size test must come first, or the length would be read from before the start. The length
    // must match the whole view, so a view holding more than one record is refused.
    if (in.size() < HeaderSize + 4 || GetInt(in, in.size() - 4) != in.size())
        return std::nullopt;
    UndoRecord r;
    r.Kind = quint8(in[0]);
    r.OldChanged = quint8(in[1]);
    r.OldModified = quint8(in[2]);
    r.CaretPos = GetInt(in, 3);
    r.CaretDigit = quint8(in[7]);
    r.CaretInChars = quint8(in[8]);
    r.SelFirst = GetInt(in, 9);
    r.SelLast = GetInt(in, 13);
    r.SelAnchor = GetInt(in, 17);
    r.Position = GetInt(in, 21);
    r.Count = GetInt(in, 25);
    r.ReplacedCount = GetInt(in, 29);
    // Copies the bytes, so the result stays valid after the journal changes.
    r.SavedBytes = in.sliced(HeaderSize, in.size() - HeaderSize - 4).toByteArray();
    return r;
}

void TUndoJournal::Append(const UndoRecord &record)
{
    exists_ = true;
    data_.append(record.Serialize());
    ++count_;
}

void TUndoJournal::DropOldest()
{
    // Walk back from the end to the first record; its end is where the rest begins.
    qsizetype position = data_.size();
    qsizetype end = 0;
    while (position > 0) {
        position -= 4;
        end = position + 4;
        // With records of 40 and 42 bytes, the first round goes from 82 to 40 and the second from
        // 40 to 0, leaving end at 40, the size of the oldest.
        position = end - GetInt(data_, position);
        if (position < 0)
            return;
    }
    data_.remove(0, end);
    --count_;
}

void TUndoJournal::Clear()
{
    data_.clear();
    data_.squeeze();
    // Only clearing resets this; dropping records one by one leaves Exists true.
    exists_ = false;
    count_ = 0;
}

// The newest record's bytes, found by the length it ends with; empty when there is none or the
// length does not fit.
QByteArrayView TUndoJournal::NewestRecord() const
{
    if (data_.size() < 4)
        return {};
    const qint32 length = GetInt(data_, data_.size() - 4);
    // Checked before the view is cut, since last() requires a length within the data.
    if (length < UndoRecord::HeaderSize + 4 || length > data_.size())
        return {};
    return QByteArrayView(data_).last(length);
}

std::optional<UndoRecord> TUndoJournal::Newest() const
{
    // An empty view fails Parse's size test, so an empty journal needs no check of its own.
    return UndoRecord::Parse(NewestRecord());
}

QByteArrayView TUndoJournal::NewestSavedBytes() const
{
    const QByteArrayView record = NewestRecord();
    if (record.isEmpty())
        return {};
    // NewestRecord returns at least 37 bytes or none, so this length cannot fall below 0.
    return record.sliced(UndoRecord::HeaderSize, record.size() - UndoRecord::HeaderSize - 4);
}

int TUndoJournal::NewestKind() const
{
    const QByteArrayView record = NewestRecord();
    // The unsigned cast keeps a stored kind from ever reading as -1.
    return record.isEmpty() ? -1 : quint8(record.at(0));
}

void TUndoJournal::DropNewest()
{
    if (data_.size() < 4)
        return;
    const qint32 length = GetInt(data_, data_.size() - 4);
    data_.chop(std::min<qsizetype>(length, data_.size()));
    --count_;
}
