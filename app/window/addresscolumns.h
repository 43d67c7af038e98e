// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <cstddef>

class QAbstractItemView;
class TPacketListModel;

// Widens the list's address columns ("IP Origen", "IP Destino") as IPv6 rows come, to fit the
// longest IPv6 address among them: a list of IPv4 rows keeps the classic widths, a column is
// never narrowed, and once the user has sized a column by hand it keeps the width given.
class TAddressColumns : public QObject
{
    Q_OBJECT

public:
    TAddressColumns(QAbstractItemView &view,
                    const TPacketListModel &list,
                    QObject *parent = nullptr);

    // The width that fits the longest IPv6 address of the rows; 0 while there is none.
    int FittingWidth() const;

private:
    void Fit();

    QAbstractItemView &view_;
    const TPacketListModel &list_;
    bool userSized_[2] = {false, false};
    bool resizing_ = false;
    std::size_t fittedLength_ = 0;
};
