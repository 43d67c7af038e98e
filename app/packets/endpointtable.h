// SPDX-License-Identifier: MIT
#pragma once

#include "traffictablemodel.h"

// The endpoints (addresses) of the traffic totals as a table: what each sent and received. A
// line's display filter shows the datagrams from or to the address.
class TEndpointTable final : public TTrafficTableModel
{
    Q_OBJECT

public:
    using TTrafficTableModel::TTrafficTableModel;

    static constexpr int DatagramsColumn = 1;

protected:
    int RecordCount() const override;
    const QStringList &Captions() const override;
    QVariant Cell(int record, int column, int role) const override;
    std::vector<int> AddressColumns() const override { return {0}; }
};
