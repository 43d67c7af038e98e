// SPDX-License-Identifier: MIT
#pragma once

#include "packets/decoding/datagramdecoder.h"

#include <QAbstractItemModel>
#include <QByteArray>

#include <vector>

class TTcpFlowBases;

// The decoded fields of one datagram as an item model of two columns, "Campo" and "Valor", one
// item a field, under its enclosing field. A field with a problem is marked (dark red on pale
// red, with the problem as its tooltip), and so, in dark red, is every field enclosing one, so
// that a closed protocol shows it holds a problem. The model keeps its own copy of the bytes.
class TFieldTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum { NameColumn, ValueColumn, ColumnCount };

    explicit TFieldTreeModel(QObject *parent = nullptr);

    // Decodes the datagram in place of what the model held (flows may be nullptr: numbers raw).
    void SetDatagram(const QByteArray &bytes, TTcpFlowBases *flows);
    void Clear();

    const TFieldTree &Tree() const { return tree_; }
    // The field an index stands for (-1 for none), and the index of a field's name column.
    int FieldOf(const QModelIndex &index) const;
    QModelIndex IndexOf(int field, int column = NameColumn) const;
    // "name: value" of a field.
    QString FieldLine(int field) const;

    QModelIndex
    index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The children of the top (index 0) and of each field (index field + 1), and each field's
    // place among its siblings; a problem somewhere inside a field.
    void Link();

    QByteArray bytes_;
    TFieldTree tree_;
    TDatagramSummary summary_;
    std::vector<std::vector<int>> children_;
    std::vector<int> rowInParent_;
    std::vector<bool> problemInside_;
};
