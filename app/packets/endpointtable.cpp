// SPDX-License-Identifier: MIT
#include "endpointtable.h"

#include "traffictotals.h"

// Presents the endpoints of the traffic totals as rows of cells. A record number indexes the
// endpoint list directly, so it must lie from 0 to RecordCount() - 1. A column number selects one
// value in Cell, and a cell helper shapes that value for the role asked.
int TEndpointTable::RecordCount() const
{
    return int(Totals().Endpoints().size());
}

// A caption's position is the column number Cell switches on, so both change together.
const QStringList &TEndpointTable::Captions() const
{
    static const QStringList captions
        = {QStringLiteral("Dirección"),       QStringLiteral("Datagramas"),
           QStringLiteral("Bytes"),           QStringLiteral("Enviados"),
           QStringLiteral("Bytes enviados"),  QStringLiteral("Recibidos"),
           QStringLiteral("Bytes recibidos"), QStringLiteral("Inicio"),
           QStringLiteral("Duración (s)"),    QStringLiteral("Bytes/s")};
    return captions;
}

QVariant TEndpointTable::Cell(int record, int column, int role) const
{
    const TEndpoint &e = Totals().Endpoints()[std::size_t(record)];
    // Comes before the column is looked at, so each cell of a row gives the same filter, such as
    // ip=10.0.0.1.
    if (role == FilterRole)
        return QStringLiteral("ip=%1").arg(e.Address.Text());
    switch (column) {
    case 0:
        return AddressCell(e.Address, role);
    case 1:
        return CountCell(e.Total().Datagrams, role);
    case 2:
        return CountCell(e.Total().Bytes, role);
    case 3:
        return CountCell(e.Sent.Datagrams, role);
    case 4:
        return CountCell(e.Sent.Bytes, role);
    case 5:
        return CountCell(e.Received.Datagrams, role);
    case 6:
        return CountCell(e.Received.Bytes, role);
    case 7:
        return TimeCell(e.Span.FirstUs, role);
    case 8:
        return DurationCell(e.Span, role);
    case 9:
        return RateCell(e.Total().Bytes, e.Span, role);
    default:
        return {};
    }
}
