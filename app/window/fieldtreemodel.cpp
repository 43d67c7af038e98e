// SPDX-License-Identifier: MIT
#include "fieldtreemodel.h"

#include "packets/decoding/fieldtext.h"

#include <QBrush>
#include <QColor>

namespace {

const QColor ProblemText(139, 0, 0);
const QColor ProblemBackground(255, 214, 214);

} // namespace

TFieldTreeModel::TFieldTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    Link();
}

void TFieldTreeModel::SetDatagram(const QByteArray &bytes, TTcpFlowBases *flows)
{
    beginResetModel();
    bytes_ = bytes;
    TDatagramDecoder(flows).Decode(reinterpret_cast<const std::uint8_t *>(bytes_.constData()),
                                   std::size_t(bytes_.size()), tree_, summary_);
    Link();
    endResetModel();
}

void TFieldTreeModel::Clear()
{
    beginResetModel();
    bytes_.clear();
    tree_.Reset(nullptr, 0);
    Link();
    endResetModel();
}

void TFieldTreeModel::Link()
{
    const int count = tree_.Count();
    children_.assign(std::size_t(count) + 1, {});
    rowInParent_.assign(std::size_t(count), 0);
    problemInside_.assign(std::size_t(count), false);
    for (int field = 0; field < count; ++field) {
        std::vector<int> &siblings = children_[std::size_t(tree_.At(field).Parent) + 1];
        rowInParent_[std::size_t(field)] = int(siblings.size());
        siblings.push_back(field);
        if (tree_.At(field).Problem != TFieldProblem::None) {
            for (int parent = tree_.At(field).Parent; parent >= 0; parent = tree_.At(parent).Parent)
                problemInside_[std::size_t(parent)] = true;
        }
    }
}

int TFieldTreeModel::FieldOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    return int(index.internalId());
}

QModelIndex TFieldTreeModel::IndexOf(int field, int column) const
{
    if (field < 0 || field >= tree_.Count())
        return {};
    return createIndex(rowInParent_[std::size_t(field)], column, quintptr(field));
}

QString TFieldTreeModel::FieldLine(int field) const
{
    if (field < 0 || field >= tree_.Count())
        return QString();
    return QString::fromStdString(::FieldLine(tree_.At(field), tree_));
}

QModelIndex TFieldTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const int parentField = parent.isValid() ? FieldOf(parent) : -1;
    if (column < 0 || column >= ColumnCount || parentField >= tree_.Count())
        return {};
    const std::vector<int> &siblings = children_[std::size_t(parentField) + 1];
    if (row < 0 || row >= int(siblings.size()))
        return {};
    return createIndex(row, column, quintptr(siblings[std::size_t(row)]));
}

QModelIndex TFieldTreeModel::parent(const QModelIndex &child) const
{
    const int field = FieldOf(child);
    if (field < 0)
        return {};
    return IndexOf(tree_.At(field).Parent);
}

int TFieldTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != NameColumn)
        return 0;
    const int field = parent.isValid() ? FieldOf(parent) : -1;
    return int(children_[std::size_t(field) + 1].size());
}

int TFieldTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant TFieldTreeModel::data(const QModelIndex &index, int role) const
{
    const int field = FieldOf(index);
    if (field < 0)
        return {};
    const TPacketField &value = tree_.At(field);
    const bool problem = value.Problem != TFieldProblem::None;
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == NameColumn ? QString::fromUtf8(value.Name)
                                            : QString::fromStdString(ShownValue(value, tree_));
    case Qt::ToolTipRole:
        if (problem)
            return QString::fromUtf8(value.Name) + QStringLiteral(": ")
                   + QString::fromStdString(value.Detail);
        if (problemInside_[std::size_t(field)])
            return QStringLiteral("Contiene un campo con un problema");
        return {};
    case Qt::ForegroundRole:
        if (problem || problemInside_[std::size_t(field)])
            return QBrush(ProblemText);
        return {};
    case Qt::BackgroundRole:
        if (problem)
            return QBrush(ProblemBackground);
        return {};
    default:
        return {};
    }
}

QVariant TFieldTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? QStringLiteral("Campo") : QStringLiteral("Valor");
}
