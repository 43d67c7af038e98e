// SPDX-License-Identifier: MIT
#include "hexinvariants.h"
#include "undodescriptions.h"

#include "hexview/undojournal.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// Compares a hex view with the model that ran the same steps, and gathers the disagreements as
// text rather than stopping at the first. Check takes the live view, the model and a state
// captured from the view, and hands one failure list from helper to helper. The model must already
// have the step applied and the state must date from after it, or a correct view is reported as
// wrong. The order of the helpers matters at the end: Journal compares single records only while
// the shared list is still empty.
constexpr int HeaderSize = UndoRecord::HeaderSize;

// Walks the journal from its end by the length each record ends with; the lengths must add
// up to the journal exactly. The records come out oldest first.
bool Walk(const QByteArray &journal, QList<UndoRecord> &records, QString &failure)
{
    // Example: a 38-byte record followed by a 45-byte one makes a journal of 83 bytes. The length
    // read at 79 is 45, so that record starts at 38; the length read at 34 is 38, and end reaches
    // 0.
    qsizetype end = journal.size();
    while (end > 0) {
        // Fewer than four bytes cannot hold a length, and reading one would start before the
        // buffer.
        if (end < 4) {
            failure = QStringLiteral("%1 bytes left before the oldest record").arg(end);
            return false;
        }
        // The length is signed and counts the whole record: header, saved bytes and these four
        // bytes themselves. Both bounds are tested before sliced() is called, because a range
        // outside the view is not allowed there. The lower bound also rejects zero and negative
        // lengths, so each accepted record moves end towards 0 and the loop must finish.
        const int length = qFromLittleEndian<qint32>(journal.constData() + end - 4);
        const auto record
            = length >= HeaderSize + 4 && length <= end
                  ? UndoRecord::Parse(QByteArrayView(journal).sliced(end - length, length))
                  : std::nullopt;
        if (!record) {
            failure
                = QStringLiteral("a record ending at %1 gives the length %2").arg(end).arg(length);
            return false;
        }
        // The walk meets the newest record first, so prepending gives the oldest-first order in
        // which Journal pairs the records with the model's by index. After a failure the list
        // holds just the newer records that were read.
        records.prepend(*record);
        end -= length;
    }
    return true;
}

// The length a record of its kind must have: 38 for one saved byte, 37 and the removed or
// replaced bytes otherwise.
int ExpectedLength(const UndoRecord &r)
{
    // A replacement saves what it removed, not what it put in, so its length follows
    // ReplacedCount: 3 bytes replaced by 10 give 37 + 3 = 40. Kinds not named here are held to
    // exactly one saved byte.
    switch (r.Kind) {
    case ukBytesRemoved:
    case ukConvert:
        return HeaderSize + 4 + r.Count;
    case ukReplaceSelection:
        return HeaderSize + 4 + r.ReplacedCount;
    default:
        return HeaderSize + 5;
    }
}

QString Triple(int first, int last, int anchor)
{
    return QStringLiteral("%1..%2 anchor %3").arg(first).arg(last).arg(anchor);
}

} // namespace

// A failed check does not stop the ones after it, so one fault may show up in several lines.
// Journal's comparison of single records is the exception.
QStringList
HexInvariants::Check(THexEditor &view, const HexByteModel &model, const HexViewState &now)
{
    QStringList failures;
    if (!view.hasFocus())
        failures << QStringLiteral("the view lost the focus");
    Bytes(view, model, now, failures);
    ReadWindow(view, model, failures);
    Selection(view, now, failures);
    Cursor(view, now, failures);
    Caret(view, now, failures);
    Modes(now, failures);
    Journal(view, model, now, failures);
    Undone(model, now, failures);
    return failures;
}

// Checks sizes and contents first, then the grid's dimensions, which must follow from the size and
// the bytes per row. The contents come from the captured state, while the file size, the marks and
// the columns are read from the view now.
void HexInvariants::Bytes(THexEditor &view,
                          const HexByteModel &model,
                          const HexViewState &now,
                          QStringList &failures)
{
    HexEditorProbe probe(view);
    // Without a working file the view must report a size of 0.
    const qint64 fileSize
        = probe.Document().HasWorkFile() ? QFileInfo(view.WorkFileName()).size() : 0;
    if (now.size != fileSize)
        failures
            << QStringLiteral("DataSize %1, the working file holds %2").arg(now.size).arg(fileSize);
    if (now.bytes != model.Bytes()) {
        const QByteArray &expected = model.Bytes();
        // Ends on the first differing byte, or on the shorter length when one side is a prefix of
        // the other. With 01 02 against 01 02 03 it stops at 2, and the message shows nothing for
        // the first and 03 for the second.
        qsizetype at = 0;
        while (at < now.bytes.size() && at < expected.size() && now.bytes[at] == expected[at])
            ++at;
        failures << QStringLiteral(
                        "the working file holds %1 bytes, the model %2; first difference "
                        "at %3: %4 where the model has %5")
                        .arg(now.bytes.size())
                        .arg(expected.size())
                        .arg(at)
                        .arg(QString::fromLatin1(now.bytes.mid(at, 8).toHex(' ')),
                             QString::fromLatin1(expected.mid(at, 8).toHex(' ')));
    }
    // Fewer marks than bytes are accepted; only marks beyond the data fail. A negative size is
    // raised to 0 first, since converted to size_t it would become huge and let any count pass.
    if (probe.Document().MarkCount() > std::size_t(std::max(now.size, 0)))
        failures << QStringLiteral("%1 change marks for %2 bytes")
                        .arg(probe.Document().MarkCount())
                        .arg(now.size);
    // Rounds up, so at 16 bytes a row 16 bytes need 31 / 16 = 1 row and 17 bytes need 32 / 16 = 2.
    // An empty view still has one row, for the cursor to stand in.
    const int rows = now.size > 0 ? (now.size + now.bytesPerLine - 1) / now.bytesPerLine : 1;
    if (now.rowCount != rows)
        failures << QStringLiteral("RowCount %1 for %2 bytes at %3 a row")
                        .arg(now.rowCount)
                        .arg(now.size)
                        .arg(now.bytesPerLine);
    // Two fixed columns, two digit columns for each byte, one gap and one character column for
    // each byte: 2 + 2n + 1 + n. For 16 bytes a row that makes 51.
    if (view.ColCount() != 3 * now.bytesPerLine + 3 || view.FixedCols() != 2
        || view.FixedRows() != 0)
        failures << QStringLiteral("%1 columns (%2 fixed), %3 fixed rows at %4 bytes a row")
                        .arg(view.ColCount())
                        .arg(view.FixedCols())
                        .arg(view.FixedRows())
                        .arg(now.bytesPerLine);
}

// While the read window is valid it holds the file's bytes from its start, and the size it
// remembers is the file's.
void HexInvariants::ReadWindow(THexEditor &view, const HexByteModel &model, QStringList &failures)
{
    HexEditorProbe probe(view);
    // A start of -1 means the window is not valid, which is no failure: there is nothing to
    // compare. Any other negative start is reported.
    const int start = probe.Document().Store().CacheStart();
    if (start == -1)
        return;
    const QByteArray &bytes = model.Bytes();
    if (start < 0) {
        failures << QStringLiteral("the read window starts at %1").arg(start);
        return;
    }
    // A remembered size of -1 is accepted too, as no size being held.
    if (probe.Document().Store().CachedSize() != -1
        && probe.Document().Store().CachedSize() != bytes.size())
        failures << QStringLiteral("the read window remembers the size %1 of %2 bytes")
                        .arg(probe.Document().Store().CachedSize())
                        .arg(bytes.size());
    // The window covers at most 65536 bytes and is cut off at the end of the data. The sum is made
    // in qsizetype so that a start near the top of int cannot overflow.
    const int end = int(std::min<qsizetype>(bytes.size(), qsizetype(start) + 65536));
    // Every byte of a small window; a sample spread over a large one, both edges included.
    auto holds = [&](int p) {
        if (probe.Document().CachedByte(p) == quint8(bytes.at(p)))
            return true;
        failures << QStringLiteral("the read window from %1 holds %2 at %3, the file %4")
                        .arg(start)
                        .arg(probe.Document().CachedByte(p))
                        .arg(p)
                        .arg(quint8(bytes.at(p)));
        return false;
    };
    // Below 4096 bytes the step is 1. A full window of 65536 gives 32, so 2048 bytes are compared.
    // A start at or past the end of the data gives a step of 1 and no pass through the loop.
    const int step = std::max(1, (end - start) / 2048);
    for (int p = start; p < end; p += step) {
        // One wrong byte is enough: a stale window would otherwise add up to 2048 lines to the
        // report.
        if (!holds(p))
            return;
    }
    // The stride can step over the last byte: in a full window from 0 it ends on 65504, not 65535.
    // The guard keeps an empty window from asking for a byte before its start.
    if (end > start)
        holds(end - 1);
}

// No selection is -1 in all three. Otherwise SelFirst..SelLast lies in the data and the
// anchor is one of its ends; in insert mode the cursor back on the anchor from the right
// leaves SelFirst one above SelLast, an empty selection. Only insert mode makes that state,
// but it outlasts a switch to overwrite mode (the Insert key and the mode setters leave the
// selection alone), where it still reads as empty.
void HexInvariants::Selection(THexEditor &view, const HexViewState &now, QStringList &failures)
{
    const QString triple = Triple(now.first, now.last, now.anchor);
    const bool none = now.first == -1 && now.last == -1;
    // The anchor must be unset exactly when both ends are. A half-set selection such as -1..4
    // anchor 4 gets past this test and is caught by the range test below.
    if ((now.anchor == -1) != none) {
        failures << QStringLiteral("selection %1: anchor and ends disagree").arg(triple);
        return;
    }
    if (now.anchor != -1) {
        // For example, 5..4 anchor 5 is the empty selection at byte 5, so neither the order of the
        // ends nor the anchor's place is tested for it.
        const bool empty = now.first == now.last + 1 && now.anchor == now.first;
        if (!empty) {
            if (now.first > now.last)
                failures << QStringLiteral("selection %1: first above last in %2 mode")
                                .arg(triple, now.insertMode ? QStringLiteral("insert")
                                                            : QStringLiteral("overwrite"));
            if (now.anchor != now.first && now.anchor != now.last)
                failures << QStringLiteral("selection %1: the anchor is not an end").arg(triple);
        }
        // SelLast may be -1 here because the empty selection at byte 0 is 0..-1 anchor 0. SelFirst
        // must be an existing byte even when the selection is empty.
        if (now.first < 0 || now.first >= now.size || now.last < -1 || now.last >= now.size)
            failures << QStringLiteral("selection %1 outside %2 bytes").arg(triple).arg(now.size);
    }
    if (view.SelLength() != now.SelLength())
        failures << QStringLiteral("SelLength %1 for the selection %2")
                        .arg(view.SelLength())
                        .arg(triple);
    // SelStart is the anchor and SelEnd the opposite end, so a selection made leftwards reads
    // backwards: 3..7 with anchor 7 must give SelStart 7 and SelEnd 3. With nothing selected both
    // are the cursor's byte.
    const bool selected = now.SelLength() > 0;
    const int start = selected ? now.anchor : now.position;
    const int end = !selected ? now.position : now.last == now.anchor ? now.first : now.last;
    if (view.SelStart() != start || view.SelEnd() != end)
        failures << QStringLiteral(
                        "SelStart %1 and SelEnd %2 read for the selection %3, cursor on %4")
                        .arg(view.SelStart())
                        .arg(view.SelEnd())
                        .arg(triple)
                        .arg(now.position);
}

// The current cell shows an existing byte: never a fixed column, the gap or a cell past the
// data; with no data it is column 2 of row 0.
void HexInvariants::Cursor(THexEditor &view, const HexViewState &now, QStringList &failures)
{
    const QString cell = QStringLiteral("(%1, %2)").arg(now.col).arg(now.row);
    // Handled apart because the general test below asks for a position inside the data, which no
    // cell can meet when there is none.
    if (now.size == 0) {
        if (now.col != 2 || now.row != 0)
            failures << QStringLiteral("current cell %1 with no data").arg(cell);
        return;
    }
    // At 16 bytes a row the digits fill columns 2 to 33, the gap is 34 and the characters start at
    // 35. The test of the position covers the unused end of the last row: with 20 bytes, row 1
    // holds bytes 16 to 19 and its next cell is already past the data.
    const int gap = 2 * now.bytesPerLine + 2;
    if (now.col < 2 || now.col >= view.ColCount() || now.col == gap || now.row < 0
        || now.row >= now.rowCount || now.position >= now.size)
        failures << QStringLiteral("current cell %1 shows no byte of %2 at %3 a row")
                        .arg(cell)
                        .arg(now.size)
                        .arg(now.bytesPerLine);
}

// While the view has the focus its caret exists, and once painted it sits on the current
// cell's top-left corner whenever that cell is on screen.
void HexInvariants::Caret(THexEditor &view, const HexViewState &now, QStringList &failures)
{
    if (!view.Caret().Shown()) {
        failures << QStringLiteral("no caret while the view has the focus");
        return;
    }
    const QRect rect = view.CellRect(now.col, now.row);
    if (!rect.isEmpty() && view.Caret().Pos() != rect.topLeft())
        failures << QStringLiteral("the caret at (%1, %2), the current cell's corner at (%3, %4)")
                        .arg(view.Caret().Pos().x())
                        .arg(view.Caret().Pos().y())
                        .arg(rect.left())
                        .arg(rect.top());
}

// Insert mode is derived from three settings, so the toggle may stay on while insert mode is off.
// The second test holds NoSizeChange to a stronger rule: it must also have switched
// AllowInsertMode itself off, not merely masked it.
void HexInvariants::Modes(const HexViewState &now, QStringList &failures)
{
    if (now.insertMode != (now.insertToggle && now.allowInsertMode && !now.noSizeChange))
        failures << QStringLiteral("InInsertMode %1 with the toggle %2, AllowInsertMode %3")
                        .arg(now.insertMode)
                        .arg(now.insertToggle)
                        .arg(now.allowInsertMode);
    if (now.noSizeChange && now.allowInsertMode)
        failures << QStringLiteral("AllowInsertMode on while NoSizeChange is on");
}

// Works in stages, since each relies on the one before: the journal must be walkable, then its
// totals must agree, then the records are compared in pairs. Kind, position and counts are
// compared for the whole journal after each step; saved bytes and cursor state only for the
// records the step added.
void HexInvariants::Journal(THexEditor &view,
                            const HexByteModel &model,
                            const HexViewState &now,
                            QStringList &failures)
{
    QList<UndoRecord> records;
    QString failure;
    if (!Walk(now.journal, records, failure)) {
        failures << QStringLiteral("journal of %1 bytes: %2").arg(now.journal.size()).arg(failure);
        return;
    }
    const auto &expected = model.Journal();
    if (now.undoCount != records.size() || now.undoCount > HexByteModel::JournalLimit
        || now.undoCount != int(expected.size()))
        failures << QStringLiteral("UndoCount %1, %2 records in the journal, the model %3")
                        .arg(now.undoCount)
                        .arg(records.size())
                        .arg(expected.size());
    if (view.CanUndo() != (now.undoCount > 0))
        failures
            << QStringLiteral("CanUndo %1 with %2 records").arg(view.CanUndo()).arg(now.undoCount);
    // The description belongs to the newest record, the one an undo would take next; -1 stands for
    // an empty journal.
    const QString description
        = ExpectedUndoDescription(expected.empty() ? -1 : expected.back().kind);
    if (view.UndoDescription() != description)
        failures << QStringLiteral("UndoDescription \"%1\", expected \"%2\"")
                        .arg(view.UndoDescription(), description);
    if (now.modified != model.Modified())
        failures
            << QStringLiteral("Modified %1, expected %2").arg(now.modified).arg(model.Modified());
    // The list also carries failures from the earlier checks, so any of those skips the record
    // comparison as well. Past this point the two journals are known to have the same number of
    // records, which the indexing below needs.
    if (!failures.isEmpty())
        return;

    const int count = int(records.size());
    for (int i = 0; i < count; ++i) {
        const UndoRecord &r = records.at(i);
        const HexByteModel::Record &m = expected.at(std::size_t(i));
        // Rebuilt from the parsed parts: the header, the saved bytes and the four bytes of the
        // length at the end.
        const int length = HeaderSize + int(r.SavedBytes.size()) + 4;
        const QString which = QStringLiteral("record %1 of %2").arg(i + 1).arg(count);
        if (length != ExpectedLength(r))
            failures << QStringLiteral("%1 (kind %2) is %3 bytes long")
                            .arg(which)
                            .arg(r.Kind)
                            .arg(length);
        if (r.Kind != m.kind || r.Position != m.position || r.Count != m.count
            || r.ReplacedCount != m.replaced)
            failures << QStringLiteral(
                            "%1 is kind %2 at %3, count %4, replacing %5; expected kind %6 "
                            "at %7, count %8, replacing %9")
                            .arg(which)
                            .arg(r.Kind)
                            .arg(r.Position)
                            .arg(r.Count)
                            .arg(r.ReplacedCount)
                            .arg(m.kind)
                            .arg(m.position)
                            .arg(m.count)
                            .arg(m.replaced);
        // The records this step added, field by field.
        if (i < count - model.Added())
            continue;
        // With 5 records of which the step added 2, only indexes 3 and 4 get here. OldChanged must
        // be 0 for every kind but 0; for kind 0 its value is not compared.
        if (r.SavedBytes != m.saved || r.OldModified != int(m.modifiedBefore)
            || (r.Kind != 0 && r.OldChanged != 0))
            failures << QStringLiteral(
                            "%1 saved %2 (OldModified %3, OldChanged %4), expected %5 (%6)")
                            .arg(which, QString::fromLatin1(r.SavedBytes.left(16).toHex(' ')))
                            .arg(r.OldModified)
                            .arg(r.OldChanged)
                            .arg(QString::fromLatin1(m.saved.left(16).toHex(' ')))
                            .arg(m.modifiedBefore);
        const HexByteModel::Caret &c = m.caret;
        // A digit has no meaning in the character area, so the record must hold 0 there whatever
        // digit the model carries.
        const int digit = c.charArea ? 0 : c.digit;
        if (r.CaretPos != c.position || r.CaretInChars != int(c.charArea) || r.CaretDigit != digit
            || r.SelFirst != c.first || r.SelLast != c.last || r.SelAnchor != c.anchor)
            failures << QStringLiteral("%1 found the cursor on %2 (chars %3, digit %4) and the "
                                       "selection %5; expected %6 (chars %7, digit %8) and %9")
                            .arg(which)
                            .arg(r.CaretPos)
                            .arg(r.CaretInChars)
                            .arg(r.CaretDigit)
                            .arg(Triple(r.SelFirst, r.SelLast, r.SelAnchor))
                            .arg(c.position)
                            .arg(c.charArea)
                            .arg(digit)
                            .arg(Triple(c.first, c.last, c.anchor));
    }
}

// An undo puts the cursor back on the byte, area and digit its record found, with the
// record's selection.
void HexInvariants::Undone(const HexByteModel &model,
                           const HexViewState &now,
                           QStringList &failures)
{
    if (!model.Undone())
        return;
    const HexByteModel::Caret &c = model.Undone()->caret;
    // The initialisers follow the member order of Caret, with the anchor before the two ends,
    // unlike the order Triple takes. They are plain values, so swapping two of them would still
    // compile.
    const HexByteModel::Caret back{now.position, now.charArea, now.digit,
                                   now.anchor,   now.first,    now.last};
    // A copy, so the digit can be cleared for the character area as in Journal. The view's own
    // digit is not adjusted: there it must really read 0.
    HexByteModel::Caret expected = c;
    if (expected.charArea)
        expected.digit = 0;
    if (!(back == expected))
        failures << QStringLiteral("undo left the cursor on %1 (chars %2, digit %3) with %4; the "
                                   "record found %5 (chars %6, digit %7) with %8")
                        .arg(now.position)
                        .arg(now.charArea)
                        .arg(now.digit)
                        .arg(Triple(now.first, now.last, now.anchor))
                        .arg(c.position)
                        .arg(c.charArea)
                        .arg(expected.digit)
                        .arg(Triple(c.first, c.last, c.anchor));
}
