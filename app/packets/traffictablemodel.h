// SPDX-License-Identifier: MIT
#pragma once

#include "trafficrecords.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class THostNames;
class TTrafficKeeper;
class TTrafficTotals;

// One table of the traffic totals as views show it: a row per record of the keeper's totals,
// in the order their first datagram came or sorted by a column (sort; ties keep that order).
// Refresh brings in the records added since and the counts changed, as one insertion at the end
// and one change of the rows' data (or, sorted, one layout change); nothing is read while the
// views are not told to look. The totals starting again resets the views.
//
// Besides the texts shown, each cell gives a value to sort by (SortRole: numbers as numbers,
// addresses as addresses), a plain text for copies (PlainRole: digits without grouping), and
// each row the display filter that shows its datagrams (FilterRole, on any column). Address
// cells show the host name where THostNames knows one, with both in the tooltip.
class TTrafficTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TRole { SortRole = Qt::UserRole, PlainRole, FilterRole };

    TTrafficTableModel(const TTrafficKeeper &keeper,
                       const THostNames *names,
                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Column -1: the order first seen.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int SortColumn() const { return sortColumn_; }

    void Refresh();
    // The record behind a row as views show it.
    int RecordAt(int row) const { return order_[std::size_t(row)]; }

    // The rows as text: the column captions and each row's cells, tab-separated (as shown) or
    // as CSV (plain values, quoted where needed), one line each.
    QString Text(const std::vector<int> &rows) const;
    QString Csv(const std::vector<int> &rows) const;

protected:
    const TTrafficTotals &Totals() const;
    virtual int RecordCount() const = 0;
    // The column captions, made once: views ask for the column count on every cell they index.
    virtual const QStringList &Captions() const = 0;
    // A record's cell in the role asked (Display, ToolTip, Sort, Plain); FilterRole is asked
    // with column 0.
    virtual QVariant Cell(int record, int column, int role) const = 0;
    // The columns that show addresses, repainted when names arrive.
    virtual std::vector<int> AddressColumns() const = 0;

    // Cells of the kinds the tables share.
    QVariant AddressCell(const TNetAddress &address, int role) const;
    QVariant PortCell(std::uint8_t protocol, std::uint16_t port, int role) const;
    static QVariant CountCell(std::uint64_t count, int role);
    static QVariant TimeCell(std::int64_t timestampUs, int role);
    static QVariant DurationCell(const TTrafficSpan &span, int role);
    static QVariant RateCell(std::uint64_t bytes, const TTrafficSpan &span, int role);
    static QVariant ShareCell(std::uint64_t part, std::uint64_t whole, int role);
    static QVariant TextCell(const QString &text, int role);

private:
    void Resort();
    void NamesArrived();
    void AboutToReset();
    void WasReset();

    const TTrafficKeeper &keeper_;
    const THostNames *names_;
    std::vector<int> order_; // records as views see them; size is what views know
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
