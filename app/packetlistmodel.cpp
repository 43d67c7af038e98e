// SPDX-License-Identifier: MIT
#include "packetlistmodel.h"

#include "packettexts.h"

namespace {

// Feeds the views from a packet store in two steps: Stage appends datagrams unseen, and
// CommitStaged announces the backlog as one insertion and raises committed_ to the store's count.
// rowCount and data stop at committed_, so staged rows stay hidden from the views. Cell texts are
// decoded on demand by Texts, which remembers one row.
const char *const Captions[PacketTexts::ColumnCount] = {
    "Hora", "IP Origen", "IP Destino", "Protocolo", "Tamaño", "Puerto origen", "Puerto destino",
};

} // namespace

TPacketListModel::TPacketListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

int TPacketListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : committed_;
}

int TPacketListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PacketTexts::ColumnCount;
}

QVariant TPacketListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= committed_)
        return {};
    if (role == Qt::DisplayRole)
        return Texts(index.row())[index.column()];
    if (role == Qt::ToolTipRole)
        return ShortCopyNote(index.row());
    return {};
}

QString TPacketListModel::ShortCopyNote(int row) const
{
    // A size text that is no number leaves ok false, and the row gets no note.
    bool ok = false;
    const qint64 size = SizeText(row).toLongLong(&ok);
    const std::uint32_t received = store_.At(row).Length;
    // A stated size of 1500 with 60 bytes received gets the note; equal lengths get none.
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
        || section >= PacketTexts::ColumnCount)
        return {};
    return QString::fromUtf8(Captions[section]);
}

void TPacketListModel::Stage(const std::uint8_t *bytes,
                             std::uint32_t length,
                             std::int64_t timestampUs)
{
    store_.Append(bytes, length, timestampUs);
}

void TPacketListModel::CommitStaged()
{
    const int count = store_.Count();
    if (count == committed_)
        return;
    // The last index is inclusive: with 10 rows known and 15 stored, rows 10 to 14 are inserted.
    // committed_ changes between the begin and end calls, as Qt requires.
    beginInsertRows(QModelIndex(), committed_, count - 1);
    committed_ = count;
    endInsertRows();
}

void TPacketListModel::Clear()
{
    // Tests the store, not committed_, so that rows only staged are removed too.
    if (store_.Count() == 0)
        return;
    beginResetModel();
    store_.Clear();
    // Row numbers start again at 0, so a kept decodedRow_ would show a removed datagram's texts.
    decodedRow_ = -1;
    committed_ = 0;
    endResetModel();
}

QString TPacketListModel::SizeText(int row) const
{
    return Texts(row)[PacketTexts::Size];
}

// A view asks for a row's columns one after another: the row is decoded once for all seven.
const PacketTexts &TPacketListModel::Texts(int row) const
{
    if (row != decodedRow_) {
        const PacketCopy copy = store_.At(row);
        decoded_ = DecodePacket(copy.Bytes, copy.Length, copy.TimestampUs);
        decodedRow_ = row;
    }
    return decoded_;
}
