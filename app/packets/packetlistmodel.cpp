// SPDX-License-Identifier: MIT
#include "packetlistmodel.h"

#include "listfilterrow.h"
#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/infotext.h"
#include "packets/decoding/tcpdecoder.h"
#include "packettexts.h"

#include "owners/ownertracker.h"

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

const char *const Captions[TPacketListModel::ColumnCount] = {
    "Hora",          "IP Origen",      "IP Destino", "Protocolo", "Tamaño",
    "Puerto origen", "Puerto destino", "Info",       "Proceso",
};

} // namespace

TPacketListModel::TPacketListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , ownUid_(geteuid())
{
    // Reads fail while a view paints or a caller copies; the reason is told afterwards.
    store_.SetReadFailureHook([this](const QString &reason) {
        QMetaObject::invokeMethod(
            this, [this, reason] { emit BytesUnreadable(reason); }, Qt::QueuedConnection);
    });
}

int TPacketListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (order_.IsSorted())
        return order_.Count();
    return Filtering() ? int(shown_.size()) : committed_;
}

int TPacketListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPacketListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole && index.column() == ProcessColumn)
        return ProcessText(index.row());
    if (role == Qt::DisplayRole && index.column() == InfoColumn)
        return InfoText(index.row());
    if (role == Qt::DisplayRole)
        return Texts(SourceRow(index.row()))[index.column()];
    if (role == EditedRole)
        return Edited(index.row());
    if (role == Qt::ToolTipRole) {
        QString note = ShortCopyNote(index.row());
        if (Edited(index.row()))
            note = (note.isEmpty() ? QString() : note + u'\n')
                   + QStringLiteral("Datagrama modificado en la vista hexadecimal: se muestra y se "
                                    "guarda así. «Deshacer cambios del datagrama», en el menú de "
                                    "la fila, devuelve lo capturado.");
        return note;
    }
    return {};
}

QString TPacketListModel::ShortCopyNote(int row) const
{
    bool ok = false;
    const qint64 size = SizeText(row).toLongLong(&ok);
    const std::uint32_t received = store_.Length(SourceRow(row));
    if (!ok || size <= received)
        return QString();
    return QStringLiteral("Datagrama incompleto: se recibieron %1 de sus %2 bytes; "
                          "la vista hexadecimal muestra los recibidos.")
        .arg(received)
        .arg(size);
}

QVariant TPacketListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return {};
    return QString::fromUtf8(Captions[section]);
}

void TPacketListModel::Stage(const std::uint8_t *bytes,
                             std::uint32_t length,
                             std::int64_t timestampUs,
                             std::uint32_t frameLength)
{
    Stage(TStagedDatagram::Carrying(bytes, length, timestampUs, frameLength));
}

void TPacketListModel::Stage(const TStagedDatagram &datagram)
{
    // What this reads is the headers alone, which the bytes carried hold (a file's datagram
    // carries its first bytes only). The owner's flow goes with the row's flow, so that a row
    // costs nothing more for it.
    const std::uint32_t carried = std::min(datagram.Carried, datagram.Length);
    const std::uint32_t flow = owners_ != nullptr
                                   ? owners_->FlowOf(datagram.Bytes, carried, datagram.TimestampUs)
                                   : TOwnerTracker::NoFlow;
    const int before = store_.Count();
    store_.Append(datagram, flow);
    if (store_.Count() == before)
        return; // not kept: the spill file failed
    // Rows come in the order they were captured: each TCP flow's bases come from its first.
    LearnTcpFlow(datagram.Bytes, carried, flows_);
    CountOwnerFlow(flow, 1);
}

void TPacketListModel::CountOwnerFlow(std::uint32_t flow, int rows)
{
    if (flow == TOwnerTracker::NoFlow)
        return;
    if (flow >= rowsOfFlow_.size())
        rowsOfFlow_.resize(std::size_t(flow) + 1, 0);
    rowsOfFlow_[flow] += std::uint32_t(rows);
}

QString TPacketListModel::ProcessText(int row) const
{
    const std::uint32_t flow = FlowOfRow(row);
    if (flow == TOwnerTracker::NoFlow || owners_ == nullptr)
        return QString();
    return OwnerText(owners_->Owner(flow), ownUid_);
}

std::uint64_t TPacketListModel::UnownedRows() const
{
    if (owners_ == nullptr)
        return 0;
    std::uint64_t rows = 0;
    for (std::size_t flow = 0; flow < rowsOfFlow_.size(); ++flow) {
        if (rowsOfFlow_[flow] != 0 && !owners_->Pending(std::uint32_t(flow))
            && owners_->Owner(std::uint32_t(flow)).IsEmpty())
            rows += rowsOfFlow_[flow];
    }
    return rows;
}

void TPacketListModel::OwnersChanged()
{
    // Rows filtered while their flow's owner was still looked for may match an owner's term
    // now (or no longer): the shown rows are worked out again, and the views reset only when
    // they differ.
    if (filter_.ReadsOwners()) {
        std::deque<std::uint32_t> shown;
        FilterRows(0, committed_, shown);
        if (shown != shown_) {
            beginResetModel();
            shown_ = std::move(shown);
            if (order_.IsSorted())
                order_.Sort(order_.Column(), order_.Order(), ShownRows(),
                            SortKeyOf(order_.Column()));
            endResetModel();
            return;
        }
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, ProcessColumn), index(rowCount() - 1, ProcessColumn),
                         {Qt::DisplayRole});
}

void TPacketListModel::CommitStaged()
{
    // Whatever the spill file did not take is gone from the store; the rest is committed.
    const int staged = store_.Count();
    if (!store_.Flush() && store_.Count() < staged) {
        // Rows the spill file did not take went: the owners' counts are made again.
        std::fill(rowsOfFlow_.begin(), rowsOfFlow_.end(), 0);
        for (int row = 0; row < store_.Count(); ++row)
            CountOwnerFlow(store_.FlowTag(row), 1);
    }
    if (const int over = RowsOverLimit(); over > 0)
        DropOldest(over);
    const int count = store_.Count();
    if (count == committed_)
        return;
    const int firstNew = committed_;
    if (!Filtering() && !order_.IsSorted()) {
        beginInsertRows(QModelIndex(), committed_, count - 1);
        committed_ = count;
        endInsertRows();
        emit RowsCommitted(firstNew, count);
        return;
    }
    // Rows are matched before the insertion is announced: until then the views' count holds.
    // `added` holds them by serial (as shown_ does), `places` by their places among all rows.
    std::deque<std::uint32_t> added;
    std::vector<int> places;
    if (Filtering()) {
        FilterRows(committed_, count, added);
        for (const std::uint32_t serial : added)
            places.push_back(int(shownBase_ + serial - store_.Serial(0)));
    } else {
        places.resize(std::size_t(count - committed_));
        for (std::size_t i = 0; i < places.size(); ++i)
            places[i] = committed_ + int(i);
    }
    committed_ = count;
    if (!places.empty() && order_.IsSorted()) {
        if (Filtering())
            shown_.insert(shown_.end(), added.begin(), added.end());
        InsertSorted(places);
    } else if (!added.empty()) {
        const int first = int(shown_.size());
        beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        shown_.insert(shown_.end(), added.begin(), added.end());
        endInsertRows();
    }
    emit RowsCommitted(firstNew, count);
}

int TPacketListModel::RowsOverLimit() const
{
    const int count = store_.Count();
    int over = 0;
    if (limit_.Rows != 0 && std::uint64_t(count) > limit_.Rows)
        over = int(std::uint64_t(count) - limit_.Rows);
    if (limit_.Bytes != 0 && store_.StoredBytes() > limit_.Bytes) {
        std::uint64_t kept = store_.StoredBytes();
        for (int row = 0; row < over; ++row)
            kept -= store_.Length(row);
        for (; over < count && kept > limit_.Bytes; ++over)
            kept -= store_.Length(over);
    }
    return over;
}

void TPacketListModel::DropOldest(int count)
{
    // The rows the views know of go in one removal; staged rows behind them, never shown, go
    // with no word to the views.
    const int known = std::min(count, committed_);
    int shownGone = 0;
    if (known > 0) {
        shownGone = known;
        if (Filtering()) {
            const std::uint64_t firstKept = store_.Serial(known) - shownBase_;
            shownGone
                = int(std::lower_bound(shown_.begin(), shown_.end(), firstKept) - shown_.begin());
        }
        // Sorted, the rows that go are anywhere in the views' order: the views start again.
        const bool sorted = order_.IsSorted();
        if (sorted)
            beginResetModel();
        else if (shownGone > 0)
            beginRemoveRows(QModelIndex(), 0, shownGone - 1);
        for (int row = 0; row < known; ++row)
            CountOwnerFlow(store_.FlowTag(row), -1);
        store_.DropOldest(known);
        committed_ -= known;
        if (Filtering())
            shown_.erase(shown_.begin(), shown_.begin() + shownGone);
        // Told before the views hear of it, so that whoever counts rows by place sees the
        // places moved before a reset makes it count again.
        emit RowsDropped(known, shownGone);
        if (sorted) {
            order_.DropFirst(known);
            endResetModel();
        } else if (shownGone > 0) {
            endRemoveRows();
        }
    }
    for (int row = 0; row < count - known; ++row)
        CountOwnerFlow(store_.FlowTag(row), -1);
    store_.DropOldest(count - known);
    droppedByLimit_ += quint64(count);
}

void TPacketListModel::Clear()
{
    droppedByLimit_ = 0;
    if (store_.Count() == 0) {
        store_.Clear(); // frees the spill file of rows the limit dropped before any was shown
        flows_.Clear();
        return;
    }
    beginResetModel();
    store_.Clear();
    decodedSerial_ = UINT64_MAX;
    std::vector<std::uint32_t>().swap(rowsOfFlow_);
    infoSerial_ = UINT64_MAX;
    flows_.Clear();
    committed_ = 0;
    std::deque<std::uint32_t>().swap(shown_);
    order_.ClearRows(); // the rows to come are sorted the same way
    endResetModel();
}

void TPacketListModel::SetDisplayFilter(const TDisplayFilter &filter)
{
    if (filter.SameTerms(filter_)) {
        // Nothing shown changes: the views keep their selection and scroll position.
        filter_ = filter;
        return;
    }
    beginResetModel();
    filter_ = filter;
    std::deque<std::uint32_t>().swap(shown_);
    shownBase_ = store_.Serial(0);
    if (Filtering())
        FilterRows(0, committed_, shown_);
    if (order_.IsSorted())
        order_.Sort(order_.Column(), order_.Order(), ShownRows(), SortKeyOf(order_.Column()));
    endResetModel();
}

std::vector<int> TPacketListModel::ShownRows() const
{
    std::vector<int> rows(static_cast<std::size_t>(ShownCount()));
    for (int i = 0; i < ShownCount(); ++i)
        rows[std::size_t(i)] = ShownSourceRow(i);
    return rows;
}

TRowOrder::TKeyOf TPacketListModel::SortKeyOf(int column) const
{
    // From the rows' fields: a sort reads no bytes.
    return [this, column](int row) {
        return RowSortKey(column, store_.Fields(row));
    };
}

void TPacketListModel::sort(int column, Qt::SortOrder order)
{
    if (column >= 0 && !Sortable(column))
        return;
    if (column < 0 ? !order_.IsSorted() : (column == order_.Column() && order == order_.Order()))
        return;
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sources;
    sources.reserve(std::size_t(before.size()));
    for (const QModelIndex &index : before)
        sources.push_back(SourceRow(index.row()));
    if (column < 0)
        order_.Unsort();
    else
        order_.Sort(column, order, ShownRows(), SortKeyOf(column));
    // Each held row found in its new place: by a search for a few, by the whole order for many.
    std::vector<int> placeOf;
    if (order_.IsSorted() && before.size() > 64) {
        placeOf.assign(std::size_t(committed_), -1);
        for (int place = 0; place < order_.Count(); ++place)
            placeOf[std::size_t(order_.At(place))] = place;
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int source = sources[std::size_t(i)];
        const int row = placeOf.empty() ? ViewRow(source) : placeOf[std::size_t(source)];
        after << index(row, before[i].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, VerticalSortHint);
}

void TPacketListModel::InsertSorted(const std::vector<int> &rows)
{
    const int held = order_.Count();
    beginInsertRows(QModelIndex(), held, held + int(rows.size()) - 1);
    order_.Append(rows);
    endInsertRows();
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    const TRowOrder::TPlaced placed = order_.PlaceAppended(held, SortKeyOf(order_.Column()));
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << this->index(TRowOrder::PlaceAfter(placed, held, index.row()), index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, VerticalSortHint);
}

int TPacketListModel::ViewRow(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= committed_)
        return -1;
    if (order_.IsSorted()) {
        if (Filtering()
            && !std::binary_search(shown_.begin(), shown_.end(),
                                   std::uint32_t(store_.Serial(sourceRow) - shownBase_)))
            return -1;
        return order_.Find(sourceRow, SortKeyOf(order_.Column()));
    }
    if (!Filtering())
        return sourceRow;
    const std::uint64_t serial = store_.Serial(sourceRow) - shownBase_;
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), serial);
    return found != shown_.end() && *found == serial ? int(found - shown_.begin()) : -1;
}

int TPacketListModel::ViewRowOfSerial(std::uint64_t serial) const
{
    const int sourceRow = store_.IndexOf(serial);
    return sourceRow >= 0 ? ViewRow(sourceRow) : -1;
}

void TPacketListModel::FilterRows(int first, int end, std::deque<std::uint32_t> &shown)
{
    TListFilterRow filterRow(store_, owners_);
    for (int row = first; row < end; ++row) {
        filterRow.MoveTo(row);
        if (!filter_.Matches(filterRow))
            continue;
        std::uint64_t serial = store_.Serial(row) - shownBase_;
        if (serial > std::numeric_limits<std::uint32_t>::max()) {
            // Four thousand million rows since the base: the base moves up to the oldest kept.
            const std::uint64_t base = store_.Serial(0);
            for (std::uint32_t &kept : shown_)
                kept = std::uint32_t(kept + shownBase_ - base);
            for (std::uint32_t &kept : shown)
                kept = std::uint32_t(kept + shownBase_ - base);
            shownBase_ = base;
            serial = store_.Serial(row) - shownBase_;
        }
        shown.push_back(std::uint32_t(serial));
    }
}

void TPacketListModel::SetEditedBytes(int row, const QByteArray &edited)
{
    // An edited datagram holds no more than a captured one may, so that a saved file stays
    // within its snapshot length.
    const QByteArray bytes = edited.left(qsizetype(TPacketStore::MaxLength));
    const int sourceRow = SourceRow(row);
    const PacketCopy captured = store_.Captured(sourceRow);
    // Edited back to what was captured: no edit.
    if (QByteArrayView(bytes)
        == QByteArrayView(reinterpret_cast<const char *>(captured.Bytes), captured.Length)) {
        RestoreCaptured(row);
        return;
    }
    store_.SetEdited(sourceRow, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    RowChanged(row);
}

bool TPacketListModel::RestoreCaptured(int row)
{
    if (!store_.RestoreCaptured(SourceRow(row)))
        return false;
    RowChanged(row);
    return true;
}

void TPacketListModel::RowChanged(int row)
{
    decodedSerial_ = infoSerial_ = UINT64_MAX;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QString TPacketListModel::InfoText(int row) const
{
    const int sourceRow = SourceRow(row);
    const std::uint64_t serial = store_.Serial(sourceRow);
    if (serial != infoSerial_) {
        const PacketCopy copy = store_.At(sourceRow);
        TDatagramSummary summary;
        TDatagramDecoder().Summarize(copy.Bytes, copy.Length, summary, true);
        info_ = QString::fromStdString(::InfoText(summary));
        infoSerial_ = serial;
    }
    return info_;
}

QString TPacketListModel::SizeText(int row) const
{
    return Texts(SourceRow(row))[PacketTexts::Size];
}

bool TPacketListModel::WriteRows(TCaptureRecordWriter &writer, bool onlyShown, QString &error)
{
    const int count = onlyShown ? rowCount() : committed_;
    return store_.WriteRecords(
        writer, count, [this, onlyShown](int i) { return onlyShown ? SourceRow(i) : i; }, error);
}

// A view asks for a row's columns one after another: the row is decoded once for all seven.
const PacketTexts &TPacketListModel::Texts(int sourceRow) const
{
    const std::uint64_t serial = store_.Serial(sourceRow);
    if (serial != decodedSerial_) {
        decoded_ = TextsOf(store_.Fields(sourceRow));
        decodedSerial_ = serial;
    }
    return decoded_;
}
