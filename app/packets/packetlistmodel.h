// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetcopy.h"
#include "displayfilter.h"
#include "packets/decoding/tcpsequencetable.h"
#include "packetstore.h"
#include "packettexts.h"
#include "rowedits.h"
#include "roworder.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <deque>
#include <vector>

class TOwnerTracker;

// The rows of the packet list: each owns its datagram's copy, and the seven texts and the
// column "Info" are derived from it whenever a view asks. Each row also refers to its flow (4
// bytes a row), through which the column "Proceso" reads the flow's owner, kept once per flow by
// the owner tracker. Datagrams are staged one by one and reach the views in one insertion per
// batch, so a flood costs one view update per batch, not per row.
//
// A display filter hides the rows it does not match without moving any: the model then keeps
// the list of the shown rows' places among all rows, and views see only those. Sorted by a
// column (sort), views see the shown rows in the order a TRowOrder keeps, and rows committed
// later go to their places. Every method that takes a row takes it as views show it (with no
// filter and in capture order, the two are the same).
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

    // Adds a row that views see after the next CommitStaged (the arguments as
    // TPacketStaging::Sink takes them).
    void Stage(const std::uint8_t *bytes,
               std::uint32_t length,
               std::int64_t timestampUs,
               std::uint32_t frameLength);
    // Appends every staged row to the list; the ones the filter shows reach the views in one
    // insertion.
    void CommitStaged();
    // Removes every row and frees the copies. The display filter stays, for the rows to come.
    void Clear();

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
        return order_.IsSorted() ? order_.At(row) : Filtering() ? shown_[std::size_t(row)] : row;
    }
    int ViewRow(int sourceRow) const;
    // The rows the filter shows in capture order, whatever order views see them in: the i-th
    // of them (0 .. ShownCount() - 1) by its place among all rows.
    int ShownCount() const { return Filtering() ? int(shown_.size()) : committed_; }
    int ShownSourceRow(int i) const { return Filtering() ? shown_[std::size_t(i)] : i; }

    // The row's datagram as received, or as the user edited it, and the text of its column
    // "Tamaño".
    PacketCopy Packet(int row) const { return RowPacket(SourceRow(row)); }
    // A datagram by its place among all rows, shown or not (0 .. TotalRows() - 1): for
    // whatever works on every row whatever the filter, such as saving them all.
    PacketCopy StoredPacket(int sourceRow) const { return RowPacket(sourceRow); }

    // The user's edits of rows' bytes (made in the hex view), shown, filtered and saved in place
    // of the bytes as captured until the row is restored. By the row as views show it. A row
    // stays shown under the display filter when an edit would hide it, until the filter
    // changes. data() tells an edited row by EditedRole. Bytes equal to those captured leave
    // the row with no edit.
    void SetEditedBytes(int row, const QByteArray &edited);
    // Gives the row its captured bytes back; false when it had no edit.
    bool RestoreCaptured(int row);
    bool Edited(int row) const { return edits_.Contains(SourceRow(row)); }
    const TRowEdits &Edits() const { return edits_; }
    static constexpr int EditedRole = Qt::UserRole + 1;
    QString SizeText(int row) const;
    // For a row whose header promises more bytes than were received, a note that says so
    // (the row's tooltip); empty otherwise.
    QString ShortCopyNote(int row) const;

    // The row's flow (TOwnerTracker::NoFlow for none) and its column "Proceso".
    std::uint32_t FlowOfRow(int row) const { return rowFlow_[std::size_t(SourceRow(row))]; }
    std::uint32_t StoredFlow(int sourceRow) const { return rowFlow_[std::size_t(sourceRow)]; }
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

signals:
    // Rows [first, end), by their places among all rows, were committed, shown or not; views
    // have been told of the shown ones.
    void RowsCommitted(int first, int end);

public:
    // Heap bytes held by the rows, the list of shown rows and the sort order, for the benchmark.
    std::size_t AllocatedBytes() const
    {
        return store_.AllocatedBytes() + shown_.capacity() * sizeof(int)
               + rowFlow_.size() * sizeof(std::uint32_t)
               + rowsOfFlow_.capacity() * sizeof(std::uint32_t) + order_.AllocatedBytes();
    }

private:
    // A row's bytes by its place among all rows: its edit, else what the store holds. Every
    // read of a row's bytes goes through here.
    PacketCopy RowPacket(int sourceRow) const
    {
        const PacketCopy *edited = edits_.Find(sourceRow);
        return edited ? *edited : store_.At(sourceRow);
    }
    void RowChanged(int row);
    // Texts of a row by its place among all rows.
    const PacketTexts &Texts(int sourceRow) const;
    // The filter hides some rows: views see shown_.
    bool Filtering() const { return !filter_.IsEmpty(); }
    // Appends the places of the rows in [first, end) that the filter matches to `shown`.
    void FilterRows(int first, int end, std::vector<int> &shown) const;
    // The shown rows in capture order.
    std::vector<int> ShownRows() const;
    // A row's key in the column sorted by.
    TRowOrder::TKeyOf SortKeyOf(int column) const;
    // Views are told of rows appended at the end, and then of them moving to their places.
    void InsertSorted(const std::vector<int> &rows);

    TPacketStore store_;
    TRowEdits edits_;
    const TOwnerTracker *owners_ = nullptr;
    std::deque<std::uint32_t> rowFlow_;     // each stored row's flow; a deque grows in steps
    std::vector<std::uint32_t> rowsOfFlow_; // rows stored of each flow, by flow id
    std::int64_t ownUid_ = -1;
    // The row decoded last; it stays true until a clear or an edit of the row.
    mutable int decodedRow_ = -1;
    mutable PacketTexts decoded_;
    // Likewise the row whose "Info" was made last.
    mutable int infoRow_ = -1;
    mutable QString info_;
    TTcpSequenceTable flows_;
    int committed_ = 0; // rows the views know of; the store may hold more, staged
    TDisplayFilter filter_;
    std::vector<int> shown_; // places of the shown rows among all rows, ascending
    TRowOrder order_;        // while sorted: the shown rows as views see them
};
