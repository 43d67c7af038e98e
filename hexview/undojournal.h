// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The kind of a journalled edit, stored as one byte of its record.
enum UndoKind : quint8 {
    ukByteChanged,
    ukBytesRemoved,
    ukInsertBuffer,
    ukReplaceSelection,
    ukAppendBuffer,
    ukInsertNibble,
    ukDeleteNibble,
    ukConvert,
};

QString UndoKindDescription(int kind);

// The fixed part of one journal record, as it sits in the journal: packed, little-endian
// 32-bit integers, followed by the saved bytes and the record's total length.
//
//   0 Kind  1 OldChanged  2 OldModified  3 CaretPos  7 CaretDigit  8 CaretInChars
//   9 SelFirst  13 SelLast  17 SelAnchor  21 Position  25 Count  29 ReplacedCount
//   33 SavedBytes (n)  33+n RecordLength (= 37 + n)
struct UndoRecord
{
    static constexpr int HeaderSize = 33;

    quint8 Kind = 0;
    quint8 OldChanged = 0;
    quint8 OldModified = 0;
    qint32 CaretPos = 0;
    quint8 CaretDigit = 0;
    quint8 CaretInChars = 0;
    qint32 SelFirst = 0;
    qint32 SelLast = 0;
    qint32 SelAnchor = 0;
    qint32 Position = 0;
    qint32 Count = 0;
    qint32 ReplacedCount = 0;
    QByteArray SavedBytes;

    QByteArray Serialize() const;
    // Reads a whole record (header, saved bytes and trailing length); nothing when the bytes
    // do not form one.
    static std::optional<UndoRecord> Parse(QByteArrayView in);
};

// The undo journal: records back to back, oldest first, at most Limit of them (the caller
// drops the oldest to keep it so). Each record ends with its own length, so the journal is
// walked from its end.
class TUndoJournal
{
public:
    static constexpr int Limit = 100;

    const QByteArray &Data() const { return data_; }
    // Whether a record was ever appended since the journal was last cleared.
    bool Exists() const { return exists_; }
    int Count() const { return count_; }
    void Append(const UndoRecord &record);
    void DropOldest();
    void Clear();

    // The newest record, if any, and its removal.
    std::optional<UndoRecord> Newest() const;
    void DropNewest();
    // The bytes the newest record saved, read in place (valid until the journal changes).
    QByteArrayView NewestSavedBytes() const;
    // The newest record's kind, -1 when there is none.
    int NewestKind() const;

private:
    QByteArrayView NewestRecord() const;

    QByteArray data_;
    bool exists_ = false;
    int count_ = 0;
};
