// SPDX-License-Identifier: MIT
#pragma once

#include "traffictablemodel.h"

// The protocols of the traffic totals as a table: datagrams, bytes and their shares of all. A
// line's display filter shows the protocol's datagrams.
class TProtocolTable final : public TTrafficTableModel
{
    Q_OBJECT

public:
    using TTrafficTableModel::TTrafficTableModel;

    static constexpr int DatagramsColumn = 2;

protected:
    int RecordCount() const override;
    const QStringList &Captions() const override;
    QVariant Cell(int record, int column, int role) const override;
    std::vector<int> AddressColumns() const override { return {}; }
};
