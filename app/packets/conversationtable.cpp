// SPDX-License-Identifier: MIT
#include "conversationtable.h"

#include "ipheader.h"
#include "traffictotals.h"

namespace {

// The columns both kinds share, after the ends.
enum TCount {
    // These are offsets from FirstCount and must keep the order of the captions in CaptionsOf:
    // Bytes is 1, so it is column 3 for Addresses and column 6 for Ports.
    Datagrams,
    Bytes,
    DatagramsAToB,
    BytesAToB,
    DatagramsBToA,
    BytesBToA,
    Start,
    Duration,
    Rate,
    CountColumns
};

// Where the counts begin: after A and B, or after the protocol and both ends with their ports.
int FirstCount(TConversationTable::TKind kind)
{
    return kind == TConversationTable::Addresses ? 2 : 5;
}

} // namespace

TConversationTable::TConversationTable(const TTrafficKeeper &keeper,
                                       const THostNames *names,
                                       TKind kind,
                                       QObject *parent)
    : TTrafficTableModel(keeper, names, parent)
    , kind_(kind)
{}

int TConversationTable::DatagramsColumn() const
{
    return FirstCount(kind_) + Datagrams;
}

// Both lists hold the same record type, so RecordCount and Cell work on either. Row numbers index
// whichever list the kind selects.
const std::vector<TConversation> &TConversationTable::Records() const
{
    return kind_ == Addresses ? Totals().Conversations() : Totals().PortConversations();
}

int TConversationTable::RecordCount() const
{
    return int(Records().size());
}

QStringList TConversationTable::CaptionsOf(TKind kind)
{
    QStringList captions;
    if (kind == Addresses)
        captions << QStringLiteral("Dirección A") << QStringLiteral("Dirección B");
    else
        captions << QStringLiteral("Protocolo") << QStringLiteral("Dirección A")
                 << QStringLiteral("Puerto A") << QStringLiteral("Dirección B")
                 << QStringLiteral("Puerto B");
    // Shared by both kinds; a caption moved here needs the same move in TCount, or Cell fills the
    // column with another value.
    return captions << QStringLiteral("Datagramas") << QStringLiteral("Bytes")
                    << QStringLiteral("Datagramas A→B") << QStringLiteral("Bytes A→B")
                    << QStringLiteral("Datagramas B→A") << QStringLiteral("Bytes B→A")
                    << QStringLiteral("Inicio") << QStringLiteral("Duración (s)")
                    << QStringLiteral("Bytes/s");
}

const QStringList &TConversationTable::Captions() const
{
    // Both lists are built once, on the first call, and live until the program ends, which lets
    // the function return a reference.
    static const QStringList addresses = CaptionsOf(Addresses);
    static const QStringList ports = CaptionsOf(Ports);
    return kind_ == Addresses ? addresses : ports;
}

std::vector<int> TConversationTable::AddressColumns() const
{
    // Positions in CaptionsOf: with ports, column 0 is the protocol and column 2 is A's port, so
    // the addresses stand at 1 and 3.
    return kind_ == Addresses ? std::vector<int>{0, 1} : std::vector<int>{1, 3};
}

QString TConversationTable::FilterOf(const TConversation &c, TKind kind)
{
    const QString a = c.A.Text();
    const QString b = c.B.Text();
    // With different ends, naming both addresses catches either direction. With equal ends that
    // form would say the same thing twice and also let through traffic between this address and
    // others, so source and destination are each fixed.
    if (kind == Addresses)
        return a == b ? QStringLiteral("src=%1 and dst=%1").arg(a)
                      : QStringLiteral("ip=%1 and ip=%2").arg(a, b);
    const QString protocol = QString::fromLatin1(ProtocolNameOf(c.Protocol, 6)).toLower();
    const auto way = [](const QString &from, int fromPort, const QString &to, int toPort) {
        return QStringLiteral("src=%1 and sport=%2 and dst=%3 and dport=%4")
            .arg(from)
            .arg(fromPort)
            .arg(to)
            .arg(toPort);
    };
    return QStringLiteral("%1 and ((%2) or (%3))")
        .arg(protocol, way(a, c.PortA, b, c.PortB), way(b, c.PortB, a, c.PortA));
}

// The record must be below RecordCount(), as the index is not checked here.
QVariant TConversationTable::Cell(int record, int column, int role) const
{
    const TConversation &c = Records()[std::size_t(record)];
    // Answered before the column is looked at, so every cell of a line gives the same filter.
    if (role == FilterRole)
        return FilterOf(c, kind_);
    if (kind_ == Ports && column < FirstCount(kind_)) {
        switch (column) {
        case 0:
            return TextCell(QString::fromLatin1(ProtocolNameOf(c.Protocol, 6)), role);
        case 1:
            return AddressCell(c.A, role);
        case 2:
            return PortCell(c.Protocol, c.PortA, role);
        case 3:
            return AddressCell(c.B, role);
        default:
            return PortCell(c.Protocol, c.PortB, role);
        }
    }
    // Only Addresses gets here with a column this low; for Ports, the switch above has returned
    // for columns 0 to 4.
    if (column < FirstCount(kind_))
        return AddressCell(column == 0 ? c.A : c.B, role);
    // Back from column to TCount: column 7 of Ports and column 4 of Addresses both give 2,
    // DatagramsAToB.
    switch (column - FirstCount(kind_)) {
    case Datagrams:
        return CountCell(c.Total().Datagrams, role);
    case Bytes:
        return CountCell(c.Total().Bytes, role);
    case DatagramsAToB:
        return CountCell(c.AToB.Datagrams, role);
    case BytesAToB:
        return CountCell(c.AToB.Bytes, role);
    case DatagramsBToA:
        return CountCell(c.BToA.Datagrams, role);
    case BytesBToA:
        return CountCell(c.BToA.Bytes, role);
    case Start:
        return TimeCell(c.Span.FirstUs, role);
    case Duration:
        return DurationCell(c.Span, role);
    case Rate:
        // The rate counts the bytes of both directions together.
        return RateCell(c.Total().Bytes, c.Span, role);
    default:
        return {};
    }
}
