// SPDX-License-Identifier: MIT
#pragma once

#include "packetcopy.h"
#include "packetstore.h"
#include "packettexts.h"

#include <QAbstractTableModel>

// The rows of the packet list: each owns its datagram's copy, and the seven texts are
// derived from it whenever a view asks. Datagrams are staged one by one and reach the views
// in one insertion per batch, so a flood costs one view update per batch, not per row.
class TPacketListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TPacketListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds a row that views see after the next CommitStaged.
    void Stage(const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs);
    // Appends every staged row to the list in one insertion.
    void CommitStaged();
    // Removes every row and frees the copies.
    void Clear();

    // The row's datagram as received, and the text of its column "Tamaño".
    PacketCopy Packet(int row) const { return store_.At(row); }
    QString SizeText(int row) const;
    // For a row whose header promises more bytes than were received, a note that says so
    // (the row's tooltip); empty otherwise.
    QString ShortCopyNote(int row) const;

    // Heap bytes held by the rows, for the benchmark.
    std::size_t AllocatedBytes() const { return store_.AllocatedBytes(); }

private:
    const PacketTexts &Texts(int row) const;

    TPacketStore store_;
    // The row decoded last; rows never change once stored, so it stays true until a clear.
    mutable int decodedRow_ = -1;
    mutable PacketTexts decoded_;
    int committed_ = 0; // rows the views know of; the store may hold more, staged
};
