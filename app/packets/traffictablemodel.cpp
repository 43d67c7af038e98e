// SPDX-License-Identifier: MIT
#include "traffictablemodel.h"

#include "hostnames.h"
#include "packettexts.h"
#include "portnames.h"
#include "traffickeeper.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

// Serves one table of the traffic totals to Qt views through order_, which maps each view row to a
// record number, while derived tables supply the records, captions and cells. Refresh announces
// the records gained since the last call, then sorts again or repaints; until then views know only
// the rows in order_. When the totals start again, AboutToReset opens a model reset that WasReset
// must close. Display, sorting and exports all read through Cell, where the role picks the shown,
// plain or sortable value.
const QLocale &Spanish()
{
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

// Inner quotes are doubled before the field is wrapped: a"b becomes "a""b".
QString CsvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

TTrafficTableModel::TTrafficTableModel(const TTrafficKeeper &keeper,
                                       const THostNames *names,
                                       QObject *parent)
    : QAbstractTableModel(parent)
    , keeper_(keeper)
    , names_(names)
{
    connect(&keeper, &TTrafficKeeper::AboutToReset, this, &TTrafficTableModel::AboutToReset);
    connect(&keeper, &TTrafficKeeper::WasReset, this, &TTrafficTableModel::WasReset);
    if (names)
        connect(names, &THostNames::NamesArrived, this, &TTrafficTableModel::NamesArrived);
}

const TTrafficTotals &TTrafficTableModel::Totals() const
{
    return keeper_.Totals();
}

int TTrafficTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(order_.size());
}

int TTrafficTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Captions().size());
}

QVariant TTrafficTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int record = RecordAt(index.row());
    if (role == FilterRole)
        return Cell(record, 0, FilterRole);
    if (role == Qt::TextAlignmentRole) {
        // The type of the sort value decides the side: texts and addresses (byte arrays) go left,
        // all else, ports and times included, goes right.
        const QVariant sortValue = Cell(record, index.column(), SortRole);
        const bool number = sortValue.typeId() != QMetaType::QString
                            && sortValue.typeId() != QMetaType::QByteArray;
        return int(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != SortRole && role != PlainRole)
        return {};
    return Cell(record, index.column(), role);
}

QVariant TTrafficTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QStringList &captions = Captions();
    if (orientation != Qt::Horizontal || section < 0 || section >= captions.size())
        return {};
    if (role == Qt::InitialSortOrderRole) {
        // Counts, shares and rates busiest first; addresses, ports, names and times upwards.
        if (order_.empty())
            return int(Qt::AscendingOrder);
        // The first row's value stands for the whole column. Counts come as ULongLong, shares and
        // rates as Double; ports are Int, times and durations LongLong, so those start upwards.
        const int type = Cell(order_.front(), section, SortRole).typeId();
        return int(type == QMetaType::ULongLong || type == QMetaType::Double ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder);
    }
    return role == Qt::DisplayRole ? QVariant(captions[section]) : QVariant();
}

void TTrafficTableModel::Refresh()
{
    const int known = int(order_.size());
    const int count = RecordCount();
    if (count > known) {
        // Qt takes the last row inclusively: going from 3 known rows to 5 inserts rows 3 to 4. The
        // new rows go at the end even in a sorted table, and Resort moves them afterwards.
        beginInsertRows(QModelIndex(), known, count - 1);
        for (int record = known; record < count; ++record)
            order_.push_back(record);
        endInsertRows();
    }
    // Without a sort, only the rows known before need a repaint, as their counts may have grown;
    // the inserted ones are new to the views anyway.
    if (sortColumn_ >= 0)
        Resort();
    else if (known > 0)
        emit dataChanged(index(0, 0), index(known - 1, columnCount() - 1));
}

void TTrafficTableModel::sort(int column, Qt::SortOrder order)
{
    // A negative column passes on purpose: Resort then restores the order first seen.
    if (column >= columnCount())
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    Resort();
}

// Keys read once for each row, then the rows sorted by them; ties keep the order first seen.
void TTrafficTableModel::Resort()
{
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Persistent indexes, such as a view's selection, must follow their records, so the record
    // behind each is noted before order_ is overwritten.
    std::vector<int> heldRecords;
    for (const QModelIndex &held : before)
        heldRecords.push_back(RecordAt(held.row()));
    // Each sort starts from record order and not from the previous sort, so ties fall back to the
    // order first seen.
    std::iota(order_.begin(), order_.end(), 0);
    if (sortColumn_ >= 0) {
        // Keys are indexed by record number, not by place; the values the sort compares are record
        // numbers too.
        std::vector<QVariant> keys(order_.size());
        for (std::size_t record = 0; record < keys.size(); ++record)
            keys[record] = Cell(int(record), sortColumn_, SortRole);
        const bool up = sortOrder_ == Qt::AscendingOrder;
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const QPartialOrdering order
                = QVariant::compare(keys[std::size_t(a)], keys[std::size_t(b)]);
            // Equal keys must give false in both directions, so descending asks for Greater
            // instead of negating Less, which would break the ordering std::stable_sort requires.
            return up ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
        });
    }
    // The inverse of order_: an order of {2, 0, 1} gives places {1, 2, 0}.
    std::vector<int> placeOf(order_.size());
    for (std::size_t place = 0; place < order_.size(); ++place)
        placeOf[std::size_t(order_[place])] = int(place);
    QModelIndexList after;
    // Each new index must stand at the same position in its list as the old one it replaces.
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(placeOf[std::size_t(heldRecords[std::size_t(i)])], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, VerticalSortHint);
}

void TTrafficTableModel::NamesArrived()
{
    // With no rows the last row would be -1 and the range invalid.
    if (order_.empty())
        return;
    for (const int column : AddressColumns())
        emit dataChanged(index(0, column), index(int(order_.size()) - 1, column));
}

void TTrafficTableModel::AboutToReset()
{
    beginResetModel();
    // The keeper's totals must not be read until WasReset; with no rows left, data and headerData
    // return before they reach Cell.
    order_.clear();
}

void TTrafficTableModel::WasReset()
{
    // The keeper may have counted rows again before it signals, so the table starts with all the
    // records there are now.
    order_.resize(std::size_t(RecordCount()));
    std::iota(order_.begin(), order_.end(), 0);
    if (sortColumn_ >= 0) {
        // Sorted with no view holding a row: the reset tells them the new order.
        const int column = sortColumn_;
        sortColumn_ = -1;
        endResetModel();
        sort(column, sortOrder_);
        return;
    }
    endResetModel();
}

QString TTrafficTableModel::Text(const std::vector<int> &rows) const
{
    QString text = Captions().join(u'\t') + u'\n';
    for (const int row : rows) {
        QStringList cells;
        // Cells are read in the display role, so the copy carries host names and Spanish number
        // formats as the table shows them.
        for (int column = 0; column < columnCount(); ++column)
            cells << data(index(row, column)).toString();
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

QString TTrafficTableModel::Csv(const std::vector<int> &rows) const
{
    QStringList captions;
    for (const QString &caption : Captions())
        captions << CsvField(caption);
    QString text = captions.join(u',') + QStringLiteral("\r\n");
    for (const int row : rows) {
        QStringList cells;
        // Plain numbers use a decimal point; the shown ones use a comma, which would force quotes
        // around them.
        for (int column = 0; column < columnCount(); ++column)
            cells << CsvField(data(index(row, column), PlainRole).toString());
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

QVariant TTrafficTableModel::AddressCell(const TNetAddress &address, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return names_ ? names_->Text(address) : address.Text();
    case Qt::ToolTipRole:
        return names_ ? names_->ToolTip(address) : address.Text();
    case SortRole:
        return QByteArray(1, char(address.Family))
               + QByteArray(reinterpret_cast<const char *>(address.Bytes.data()),
                            qsizetype(address.Bytes.size()));
    default:
        return address.Text();
    }
}

QVariant TTrafficTableModel::PortCell(std::uint8_t protocol, std::uint16_t port, int role) const
{
    // Service names in the cell follow the switch for host names; the tooltip gives the service
    // name whatever its state.
    const bool named = names_ && names_->Enabled();
    switch (role) {
    case Qt::DisplayRole:
        return named ? PortText(protocol, port) : QString::number(port);
    case Qt::ToolTipRole: {
        const QString name = PortServiceName(protocol, port);
        return name.isEmpty() ? QString::number(port)
                              : QStringLiteral("%1 (%2)").arg(name).arg(port);
    }
    case SortRole:
        return int(port);
    default:
        return QString::number(port);
    }
}

QVariant TTrafficTableModel::CountCell(std::uint64_t count, int role)
{
    if (role == SortRole)
        return qulonglong(count);
    if (role == PlainRole)
        return QString::number(count);
    return Spanish().toString(qulonglong(count));
}

QVariant TTrafficTableModel::TimeCell(std::int64_t timestampUs, int role)
{
    if (role == SortRole)
        return qlonglong(timestampUs);
    // Six decimals keep the microseconds: 1500000 becomes 1.500000.
    if (role == PlainRole)
        return QString::number(double(timestampUs) / 1e6, 'f', 6);
    return FormatArrivalTime(timestampUs);
}

QVariant TTrafficTableModel::DurationCell(const TTrafficSpan &span, int role)
{
    const double seconds = double(span.DurationUs()) / 1e6;
    // Whole microseconds sort exactly, including differences that the three decimals shown would
    // hide.
    if (role == SortRole)
        return qlonglong(span.DurationUs());
    if (role == PlainRole)
        return QString::number(seconds, 'f', 6);
    return Spanish().toString(seconds, 'f', 3);
}

QVariant TTrafficTableModel::RateCell(std::uint64_t bytes, const TTrafficSpan &span, int role)
{
    const double rate = BytesPerSecond(bytes, span);
    if (role == SortRole)
        return rate;
    // A record with a single datagram has no duration, so its rate is left blank, though it still
    // sorts as 0.
    if (span.DurationUs() <= 0)
        return QString();
    if (role == PlainRole)
        return QString::number(rate, 'f', 1);
    return Spanish().toString(rate, 'f', 0);
}

QVariant TTrafficTableModel::ShareCell(std::uint64_t part, std::uint64_t whole, int role)
{
    // An empty whole gives 0 instead of a division by zero. A part of 1 in 3 is 33.33 in plain
    // form and 33,3 % as shown.
    const double share = whole > 0 ? 100.0 * double(part) / double(whole) : 0.0;
    if (role == SortRole)
        return share;
    if (role == PlainRole)
        return QString::number(share, 'f', 2);
    return Spanish().toString(share, 'f', 1) + QStringLiteral(" %");
}

QVariant TTrafficTableModel::TextCell(const QString &text, int role)
{
    // The text is the same in each role, so such a column also sorts by what it shows.
    Q_UNUSED(role);
    return text;
}
