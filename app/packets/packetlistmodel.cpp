// SPDX-License-Identifier: MIT
#include "packetlistmodel.h"

#include "listfilterrow.h"
#include "packets/decoding/datagramdecoder.h"
#include "packets/decoding/infotext.h"
#include "packets/decoding/tcpdecoder.h"
#include "packettexts.h"

#include "owners/ownertracker.h"

#include <QRegularExpression>

#include <algorithm>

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
{}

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
    const std::uint32_t received = Packet(row).Length;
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
    store_.Append(bytes, length, timestampUs, frameLength);
    // Rows come in the order they were captured: each TCP flow's bases come from its first.
    LearnTcpFlow(bytes, length, flows_);
    const std::uint32_t flow
        = owners_ != nullptr ? owners_->FlowOf(bytes, length, timestampUs) : TOwnerTracker::NoFlow;
    rowFlow_.push_back(flow);
    if (flow == TOwnerTracker::NoFlow)
        return;
    if (flow >= rowsOfFlow_.size())
        rowsOfFlow_.resize(std::size_t(flow) + 1, 0);
    ++rowsOfFlow_[flow];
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
    static const QRegularExpression ownerTerm(QStringLiteral(R"(\b(proc|pid|user)\s*[=~!<>])"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (Filtering() && ownerTerm.match(filter_.Text()).hasMatch()) {
        std::vector<int> shown;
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
    std::vector<int> added;
    if (Filtering()) {
        FilterRows(committed_, count, added);
    } else {
        added.resize(std::size_t(count - committed_));
        for (std::size_t i = 0; i < added.size(); ++i)
            added[i] = committed_ + int(i);
    }
    committed_ = count;
    if (!added.empty() && order_.IsSorted()) {
        if (Filtering())
            shown_.insert(shown_.end(), added.begin(), added.end());
        InsertSorted(added);
    } else if (!added.empty()) {
        const int first = int(shown_.size());
        beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        shown_.insert(shown_.end(), added.begin(), added.end());
        endInsertRows();
    }
    emit RowsCommitted(firstNew, count);
}

void TPacketListModel::Clear()
{
    if (store_.Count() == 0)
        return;
    beginResetModel();
    store_.Clear();
    edits_.Clear();
    std::deque<std::uint32_t>().swap(rowFlow_);
    std::vector<std::uint32_t>().swap(rowsOfFlow_);
    decodedRow_ = -1;
    infoRow_ = -1;
    flows_.Clear();
    committed_ = 0;
    std::vector<int>().swap(shown_);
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
    std::vector<int>().swap(shown_);
    if (Filtering()) {
        FilterRows(0, committed_, shown_);
        shown_.shrink_to_fit();
    }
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
    return [this, column](int row) {
        return RowSortKey(column, store_.At(row));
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
        if (Filtering() && !std::binary_search(shown_.begin(), shown_.end(), sourceRow))
            return -1;
        return order_.Find(sourceRow, SortKeyOf(order_.Column()));
    }
    if (!Filtering())
        return sourceRow;
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), sourceRow);
    return found != shown_.end() && *found == sourceRow ? int(found - shown_.begin()) : -1;
}

void TPacketListModel::FilterRows(int first, int end, std::vector<int> &shown) const
{
    TListFilterRow filterRow(store_, edits_, &rowFlow_, owners_);
    for (int row = first; row < end; ++row) {
        filterRow.MoveTo(row);
        if (filter_.Matches(filterRow))
            shown.push_back(row);
    }
}

void TPacketListModel::SetEditedBytes(int row, const QByteArray &edited)
{
    // An edited datagram holds no more than a captured one may, so that a saved file stays
    // within its snapshot length.
    const QByteArray bytes = edited.left(qsizetype(TPacketStore::MaxLength));
    const int sourceRow = SourceRow(row);
    const PacketCopy captured = store_.At(sourceRow);
    // Edited back to what was captured: no edit.
    if (QByteArrayView(bytes)
        == QByteArrayView(reinterpret_cast<const char *>(captured.Bytes), captured.Length)) {
        RestoreCaptured(row);
        return;
    }
    edits_.Set(sourceRow, bytes, captured.TimestampUs);
    RowChanged(row);
}

bool TPacketListModel::RestoreCaptured(int row)
{
    if (!edits_.Restore(SourceRow(row)))
        return false;
    RowChanged(row);
    return true;
}

void TPacketListModel::RowChanged(int row)
{
    if (SourceRow(row) == decodedRow_)
        decodedRow_ = -1;
    if (SourceRow(row) == infoRow_)
        infoRow_ = -1;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QString TPacketListModel::InfoText(int row) const
{
    const int sourceRow = SourceRow(row);
    if (sourceRow != infoRow_) {
        const PacketCopy copy = RowPacket(sourceRow);
        TDatagramSummary summary;
        TDatagramDecoder().Summarize(copy.Bytes, copy.Length, summary, true);
        info_ = QString::fromStdString(::InfoText(summary));
        infoRow_ = sourceRow;
    }
    return info_;
}

QString TPacketListModel::SizeText(int row) const
{
    return Texts(SourceRow(row))[PacketTexts::Size];
}

// A view asks for a row's columns one after another: the row is decoded once for all seven.
const PacketTexts &TPacketListModel::Texts(int sourceRow) const
{
    if (sourceRow != decodedRow_) {
        const PacketCopy copy = RowPacket(sourceRow);
        decoded_ = DecodePacket(copy.Bytes, copy.Length, copy.TimestampUs);
        decodedRow_ = sourceRow;
    }
    return decoded_;
}
