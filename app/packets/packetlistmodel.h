// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetcopy.h"
#include "capture/packetstaging.h"
#include "displayfilter.h"
#include "keeplimit.h"
#include "packets/decoding/tcpsequencetable.h"
#include "packetstore.h"
#include "packettexts.h"
#include "roworder.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <deque>
#include <vector>

class TCaptureRecordWriter;
class TOwnerTracker;

// The rows of the packet list: the store keeps each row's few fields and where its bytes lie,
// and the seven texts and the column "Info" are derived from them whenever a view asks. A row's
// flow is also its owner's (the owner tracker's flow is its tag), through which the column
// "Proceso" reads the owner, kept once per flow by the tracker. Datagrams are staged one by
// one and reach the views in one insertion per batch, so a flood costs one view update per
// batch, not per row.
//
// A display filter hides the rows it does not match without moving any: the model then keeps
// the list of the shown rows (by serial, 4 bytes each), and views see only those. Sorted by a
// column (sort), views see the shown rows in the order a TRowOrder keeps, and rows committed
// later go to their places. Every method that takes a row takes it as views show it (with no
// filter and in capture order, the two are the same); a "source row" is a row's place among
// all rows kept.
//
// A keep limit drops the oldest rows as new ones are committed, each batch's in one removal
// (while sorted, in one reset of the views), and counts them (DroppedByLimit).
class TPacketListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The columns after the seven of PacketTexts: "Info", one line of what the datagram is, and
    // "Proceso", the program that owns it.
    static constexpr int InfoColumn = PacketTexts::ColumnCount;
    static constexpr int ProcessColumn = InfoColumn + 1;
    static constexpr int ColumnCount = ProcessColumn + 1;

    explicit TPacketListModel(QObject *parent = nullptr);

    // Where rows staged from now on find their flows and owners; null: no owners.
    void SetOwners(const TOwnerTracker *owners) { owners_ = owners; }
    const TOwnerTracker *Owners() const { return owners_; }

    // The rows shown.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds a row that views see after the next CommitStaged: its bytes whole (the arguments as
    // the capture gives them), or staged in place in the capture file last given to UseFile.
    void Stage(const std::uint8_t *bytes,
               std::uint32_t length,
               std::int64_t timestampUs,
               std::uint32_t frameLength = 0);
    void Stage(const TStagedDatagram &datagram);
    // Rows staged in place from now on read their bytes from this file (the store takes the
    // descriptor).
    void UseFile(int descriptor, const QString &path) { store_.UseFile(descriptor, path); }
    // Appends every staged row to the list (after writing out their bytes); the ones the filter
    // shows reach the views in one insertion. Then drops the oldest rows over the keep limit.
    // When the bytes could not be written, the rows that were written are kept, and
    // StoreFailure() says why; no more rows are kept until Clear.
    void CommitStaged();
    // Removes every row and frees what they held. The display filter and the keep limit stay,
    // for the rows to come.
    void Clear();
    const QString &StoreFailure() const { return store_.Failure(); }
    // After a failure, keeps rows again (from where the spill file last took them whole).
    void ResumeKeeping() { store_.ResetFailure(); }

    // Shows only the rows the filter matches (all of them for an empty filter), as a reset of
    // the views: their selection and current row go, and the caller may put them back with
    // ViewRow. A filter with the same terms as the current one changes nothing and resets
    // nothing.
    void SetDisplayFilter(const TDisplayFilter &filter);
    const TDisplayFilter &DisplayFilter() const { return filter_; }
    // Every committed row, shown or not.
    int TotalRows() const { return committed_; }
    // Sorts the shown rows by a column's values (RowSortKey), or back to capture order for
    // column -1, as a layout change: views keep their selection and current row.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The seven columns of a row's texts sort. "Info" and "Proceso" do not: the first is a
    // sentence with no order of its own, the second changes as owners are found, and an order
    // by it would not stay true.
    static bool Sortable(int column) { return column >= 0 && column < PacketTexts::ColumnCount; }
    const TRowOrder &Order() const { return order_; }

    // A shown row's place among all rows, and back (-1 for a hidden row).
    int SourceRow(int row) const
    {
        return order_.IsSorted() ? order_.At(row) : Filtering() ? ShownSourceRow(row) : row;
    }
    int ViewRow(int sourceRow) const;
    // A shown row's serial, which stays the row's while it lives (rows dropped before it, a
    // filter changed), and the row shown with a serial (-1 when it is gone or hidden).
    std::uint64_t RowSerial(int row) const { return store_.Serial(SourceRow(row)); }
    int ViewRowOfSerial(std::uint64_t serial) const;
    // The rows the filter shows in capture order, whatever order views see them in: the i-th
    // of them (0 .. ShownCount() - 1) by its place among all rows.
    int ShownCount() const { return Filtering() ? int(shown_.size()) : committed_; }
    int ShownSourceRow(int i) const
    {
        return Filtering() ? int(shownBase_ + shown_[std::size_t(i)] - store_.Serial(0)) : i;
    }

    // The keep limit; a tighter one takes effect with the next commit.
    void SetKeepLimit(const TKeepLimit &limit) { limit_ = limit; }
    const TKeepLimit &KeepLimit() const { return limit_; }
    // Rows the keep limit dropped since the list was last cleared, and rows come since then
    // (those kept and those dropped).
    quint64 DroppedByLimit() const { return droppedByLimit_; }
    quint64 RowsCome() const { return quint64(committed_) + droppedByLimit_; }

    // The row's datagram: the one way to its bytes (see TPacketStore::At), valid until the
    // next read of a row's bytes. Unreadable when the bytes cannot be read back
    // (BytesUnreadable tells why).
    PacketCopy Packet(int row) const { return store_.At(SourceRow(row)); }
    // A datagram by its place among all rows, shown or not (0 .. TotalRows() - 1): for
    // whatever works on every row whatever the filter, such as saving them all.
    PacketCopy StoredPacket(int sourceRow) const { return store_.At(sourceRow); }
    // What the row adds to the traffic totals, read from its fields rather than its bytes.
    std::optional<TTrafficSample> TrafficSample(int sourceRow) const
    {
        return store_.TrafficSample(sourceRow);
    }
    // The row's fields, read without its bytes.
    PacketFields Fields(int row) const { return store_.Fields(SourceRow(row)); }

    // The user's edits of rows' bytes (made in the hex view), shown, filtered and saved in place
    // of the bytes as captured until the row is restored (the store keeps them, with their row:
    // see TPacketStore::SetEdited). By the row as views show it. A row stays shown under the
    // display filter when an edit would hide it, until the filter changes. data() tells an
    // edited row by EditedRole. Bytes equal to those captured leave the row with no edit.
    void SetEditedBytes(int row, const QByteArray &edited);
    // Gives the row its captured bytes back; false when it had no edit.
    bool RestoreCaptured(int row);
    bool Edited(int row) const { return store_.IsEdited(SourceRow(row)); }
    // Rows edited, and a count of every change of the edits, so that a saved state can be told
    // from a later one.
    int EditedRows() const { return store_.EditedCount(); }
    std::uint64_t EditsRevision() const { return store_.EditsRevision(); }
    static constexpr int EditedRole = Qt::UserRole + 1;
    QString SizeText(int row) const;
    // For a row whose header promises more bytes than were received, a note that says so
    // (the row's tooltip); empty otherwise.
    QString ShortCopyNote(int row) const;

    // The row's flow (TOwnerTracker::NoFlow for none) and its column "Proceso".
    std::uint32_t FlowOfRow(int row) const { return store_.FlowTag(SourceRow(row)); }
    std::uint32_t StoredFlow(int sourceRow) const { return store_.FlowTag(sourceRow); }
    QString ProcessText(int row) const;
    // Rows of local sockets' TCP and UDP flows whose owner was looked for and not found.
    std::uint64_t UnownedRows() const;
    // Owners were found: views repaint the column "Proceso".
    void OwnersChanged();
    // The TCP flows of the rows, learnt as rows are staged: the bases of the relative sequence
    // numbers that a decoding of any row shows.
    TTcpFlowBases &TcpFlows() { return flows_; }
    // The column "Info" of a shown row.
    QString InfoText(int row) const;

    // Writes the rows shown, or all, to a capture file being saved (see
    // TPacketStore::WriteRecords).
    bool WriteRows(TCaptureRecordWriter &writer, bool onlyShown, QString &error);

    const TPacketStore &Store() const { return store_; }
    TPacketStore &Store() { return store_; }

signals:
    // Rows [first, end), by their places among all rows, were committed, shown or not; views
    // have been told of the shown ones.
    void RowsCommitted(int first, int end);
    // The keep limit dropped the `rows` oldest committed rows, `shown` of them shown (the first
    // ones in capture order): places among all rows, and among the shown, move down as many.
    // Told before the views are.
    void RowsDropped(int rows, int shown);

public:
    // Heap bytes held by the rows, the list of shown rows and the sort order, for the benchmark.
    std::size_t AllocatedBytes() const
    {
        return store_.AllocatedBytes() + shown_.size() * sizeof(std::uint32_t)
               + rowsOfFlow_.capacity() * sizeof(std::uint32_t) + order_.AllocatedBytes();
    }

signals:
    // A row's bytes could not be read back, for this reason (in Spanish); told once for each
    // reason that differs from the last one.
    void BytesUnreadable(const QString &reason);

private:
    void RowChanged(int row);
    // Texts of a row by its place among all rows.
    const PacketTexts &Texts(int sourceRow) const;
    // The filter hides some rows: views see shown_.
    bool Filtering() const { return !filter_.IsEmpty(); }
    // Appends the rows in [first, end) that the filter matches to `shown`, as serials from
    // shownBase_.
    void FilterRows(int first, int end, std::deque<std::uint32_t> &shown);
    // The rows to drop, oldest first, for the keep limit to hold.
    int RowsOverLimit() const;
    void DropOldest(int count);
    // Counts rows of an owner's flow in or out.
    void CountOwnerFlow(std::uint32_t flow, int rows);
    // The shown rows in capture order.
    std::vector<int> ShownRows() const;
    // A row's key in the column sorted by.
    TRowOrder::TKeyOf SortKeyOf(int column) const;
    // Views are told of rows appended at the end, and then of them moving to their places.
    void InsertSorted(const std::vector<int> &rows);

    TPacketStore store_;
    const TOwnerTracker *owners_ = nullptr;
    std::vector<std::uint32_t> rowsOfFlow_; // rows stored of each owner flow, by its id
    std::int64_t ownUid_ = -1;
    // The row decoded last, by serial; it changes only by an edit, which forgets it.
    mutable std::uint64_t decodedSerial_ = UINT64_MAX;
    mutable PacketTexts decoded_;
    // Likewise the row whose "Info" was made last.
    mutable std::uint64_t infoSerial_ = UINT64_MAX;
    mutable QString info_;
    TTcpSequenceTable flows_;
    int committed_ = 0; // rows the views know of; the store may hold more, staged
    TDisplayFilter filter_;
    // The shown rows' serials less shownBase_, ascending; a deque, so that rows dropped at
    // the front leave without moving the rest, and no spare half is held.
    std::deque<std::uint32_t> shown_;
    std::uint64_t shownBase_ = 0;
    TKeepLimit limit_;
    quint64 droppedByLimit_ = 0;
    TRowOrder order_; // while sorted: the shown rows as views see them
};
