// SPDX-License-Identifier: MIT
#include "protocoltable.h"

#include "ipheader.h"
#include "traffictotals.h"

// Feeds the base table model one record per protocol in the traffic totals, read afresh from
// Totals() at each call, with no copy kept here.
int TProtocolTable::RecordCount() const
{
    return int(Totals().Protocols().size());
}

const QStringList &TProtocolTable::Captions() const
{
    // The order here must match the case numbers in Cell, and DatagramsColumn must stay the index
    // of "Datagramas".
    static const QStringList captions = {
        QStringLiteral("Protocolo"), QStringLiteral("Número"),       QStringLiteral("Datagramas"),
        QStringLiteral("Bytes"),     QStringLiteral("% datagramas"), QStringLiteral("% bytes"),
        QStringLiteral("Inicio"),    QStringLiteral("Duración (s)"), QStringLiteral("Bytes/s")};
    return captions;
}

QVariant TProtocolTable::Cell(int record, int column, int role) const
{
    const TProtocolTraffic &p = Totals().Protocols()[std::size_t(record)];
    // Answered before the column is looked at, so every cell of a line gives the same filter, such
    // as "proto=6" for TCP.
    if (role == FilterRole)
        return QStringLiteral("proto=%1").arg(p.Protocol);
    const TTrafficCount &all = Totals().Total();
    switch (column) {
    case 0:
        return TextCell(QString::fromLatin1(ProtocolNameOf(p.Protocol, 6)), role);
    case 1:
        return CountCell(p.Protocol, role);
    case 2:
        return CountCell(p.Count.Datagrams, role);
    case 3:
        return CountCell(p.Count.Bytes, role);
    case 4:
        // Shares are taken against the totals of all protocols, datagrams against datagrams and
        // bytes against bytes.
        return ShareCell(p.Count.Datagrams, all.Datagrams, role);
    case 5:
        return ShareCell(p.Count.Bytes, all.Bytes, role);
    case 6:
        return TimeCell(p.Span.FirstUs, role);
    case 7:
        return DurationCell(p.Span, role);
    case 8:
        return RateCell(p.Count.Bytes, p.Span, role);
    default:
        return {};
    }
}
