// SPDX-License-Identifier: MIT
#include "consolestats.h"

#include "packets/ipheader.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// The records' places, busiest first; records as busy keep their order.
template<typename TRecord, typename TDatagrams>
std::vector<std::size_t> Busiest(const std::vector<TRecord> &records, TDatagrams datagrams)
{
    // Indexes are sorted instead of records, so the totals stay untouched: counts of 5, 9 and 5
    // give the order 1, 0, 2.
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // The sort has to be stable: equal counts compare as equivalent, and only stability then keeps
    // them in record order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return datagrams(records[a]) > datagrams(records[b]);
    });
    return order;
}

QString Seconds(std::int64_t microseconds)
{
    // Six decimals keep each microsecond visible: 1500000 becomes 1.500000.
    return QString::number(double(microseconds) / 1e6, 'f', 6);
}

QString Rate(std::uint64_t bytes, const TTrafficSpan &span)
{
    // With no duration, as when a record's datagrams share one timestamp, there is no rate to
    // compute: the field is left empty but keeps its column.
    return span.DurationUs() > 0 ? QString::number(std::llround(BytesPerSecond(bytes, span)))
                                 : QString();
}

QString Number(std::uint64_t value)
{
    return QString::number(value);
}

void AppendLine(QString &text, const QStringList &fields)
{
    // Tabs go between fields only, so an empty last field leaves the line ending in a tab.
    text += fields.join(u'\t');
    text += u'\n';
}

} // namespace

// Names must match exactly, case included. Each table is a single bit, so a caller can OR several
// results into the mask the constructor takes, and 0 marks an unknown name without setting a bit.
unsigned TConsoleStats::TableNamed(const QString &name)
{
    if (name == QLatin1String("conv"))
        return Conversations;
    if (name == QLatin1String("ports"))
        return PortConversations;
    if (name == QLatin1String("endpoints"))
        return Endpoints;
    if (name == QLatin1String("proto"))
        return Protocols;
    return 0;
}

// The mask combines TTable bits: 5 asks for conversations (1) and endpoints (4). Only Text looks
// at it; Add gathers the totals whatever it holds.
TConsoleStats::TConsoleStats(unsigned tables)
    : tables_(tables)
{}

void TConsoleStats::Add(const std::uint8_t *bytes,
                        std::uint32_t length,
                        std::int64_t timestampUs,
                        std::uint32_t frameLength)
{
    // A datagram that yields no sample only raises uncounted_; the totals, and so the time origin
    // Text uses, stay as they were.
    if (const auto sample = TrafficSampleOf(bytes, length, timestampUs, frameLength))
        totals_.Add(*sample);
    else
        ++uncounted_;
}

// Builds the whole report in one string. The tables come in a fixed order, whatever order they
// were asked for in, and one without records still prints its title and column names. Nothing is
// modified, so it can be called again after further calls to Add.
std::string TConsoleStats::Text(const TAddressText &address, const TPortText &port) const
{
    // An empty std::function tests false and would throw if called, so the address's own text is
    // used then.
    const auto addressText = [&address](const TNetAddress &value) {
        return address ? address(value) : value.Text();
    };
    const auto portText = [&port](std::uint8_t protocol, std::uint16_t value) {
        return port ? port(protocol, value) : Number(value);
    };
    // All tables share this origin, so starts can be compared between them: with the origin at
    // 5000000, a record first seen at 7500000 prints 2.500000.
    const std::int64_t origin = totals_.Span().FirstUs;
    // Every record's line ends in its start, its duration and its rate.
    const auto timing = [origin](const TTrafficSpan &span, std::uint64_t bytes) {
        return QStringList{Seconds(span.FirstUs - origin), Seconds(span.DurationUs()),
                           Rate(bytes, span)};
    };
    // A conversation's counts each way and both, then its timing.
    const auto counts = [&timing](const TConversation &c) {
        // Six counts and the three fields of timing make nine, in the order of the last nine
        // column names of both conversation tables. A change here needs the same change in both
        // headings.
        return QStringList{Number(c.AToB.Datagrams),    Number(c.AToB.Bytes),
                           Number(c.BToA.Datagrams),    Number(c.BToA.Bytes),
                           Number(c.Total().Datagrams), Number(c.Total().Bytes)}
               + timing(c.Span, c.Total().Bytes);
    };
    QString text;
    const auto begin = [&text](const char *title, const QStringList &columns) {
        // Only a table that follows another gets the empty line, so the text does not begin with
        // one.
        if (!text.isEmpty())
            text += u'\n';
        text += QString::fromUtf8(title) + u'\n';
        AppendLine(text, columns);
    };

    // The tables of a capture of IPv4 alone are titled as they always were.
    const bool ipv6 = std::any_of(
        totals_.Endpoints().begin(), totals_.Endpoints().end(),
        [](const TEndpoint &e) { return e.Address.Family == TNetAddress::FamilyIPv6; });
    const auto title = [ipv6](const char *ipv4Only, const char *both) {
        return ipv6 ? both : ipv4Only;
    };
    if (tables_ & Conversations) {
        begin(title("Conversaciones IPv4", "Conversaciones IPv4 e IPv6"),
              {"Dirección A", "Dirección B", "Datagramas A→B", "Bytes A→B", "Datagramas B→A",
               "Bytes B→A", "Datagramas", "Bytes", "Inicio", "Duración", "Bytes/s"});
        const auto &records = totals_.Conversations();
        // The order is computed once, before the loop starts; it holds places in records, not
        // copies.
        for (const std::size_t at :
             Busiest(records, [](const TConversation &c) { return c.Total().Datagrams; })) {
            const TConversation &c = records[at];
            // Two addresses and the nine fields of counts fill the eleven columns.
            AppendLine(text, QStringList{addressText(c.A), addressText(c.B)} + counts(c));
        }
    }
    if (tables_ & PortConversations) {
        begin("Conversaciones TCP y UDP",
              {"Protocolo", "Dirección A", "Puerto A", "Dirección B", "Puerto B", "Datagramas A→B",
               "Bytes A→B", "Datagramas B→A", "Bytes B→A", "Datagramas", "Bytes", "Inicio",
               "Duración", "Bytes/s"});
        const auto &records = totals_.PortConversations();
        for (const std::size_t at :
             Busiest(records, [](const TConversation &c) { return c.Total().Datagrams; })) {
            const TConversation &c = records[at];
            // Five fields of its own and nine from counts fill the fourteen columns. The protocol
            // goes along with each port, since one number can stand for different services under
            // TCP and UDP.
            AppendLine(text, QStringList{QString::fromLatin1(ProtocolNameOf(c.Protocol, 6)),
                                         addressText(c.A), portText(c.Protocol, c.PortA),
                                         addressText(c.B), portText(c.Protocol, c.PortB)}
                                 + counts(c));
        }
    }
    if (tables_ & Endpoints) {
        begin(title("Extremos IPv4", "Extremos IPv4 e IPv6"),
              {"Dirección", "Datagramas", "Bytes", "Datagramas enviados", "Bytes enviados",
               "Datagramas recibidos", "Bytes recibidos", "Inicio", "Duración", "Bytes/s"});
        const auto &records = totals_.Endpoints();
        for (const std::size_t at :
             Busiest(records, [](const TEndpoint &e) { return e.Total().Datagrams; })) {
            const TEndpoint &e = records[at];
            // Totals come before the sent and received counts here, unlike in the conversation
            // tables, so the fields are listed by hand: seven, and three from timing, for ten
            // columns.
            AppendLine(text, QStringList{addressText(e.Address), Number(e.Total().Datagrams),
                                         Number(e.Total().Bytes), Number(e.Sent.Datagrams),
                                         Number(e.Sent.Bytes), Number(e.Received.Datagrams),
                                         Number(e.Received.Bytes)}
                                 + timing(e.Span, e.Total().Bytes));
        }
    }
    if (tables_ & Protocols) {
        begin(title("Protocolos IPv4", "Protocolos IPv4 e IPv6"),
              {"Protocolo", "Número", "Datagramas", "Bytes", "Inicio", "Duración", "Bytes/s"});
        const auto &records = totals_.Protocols();
        for (const std::size_t at :
             Busiest(records, [](const TProtocolTraffic &p) { return p.Count.Datagrams; })) {
            const TProtocolTraffic &p = records[at];
            // Four fields and the three of timing fill the seven columns; the rate comes from the
            // same byte count as the Bytes column.
            AppendLine(text, QStringList{QString::fromLatin1(ProtocolNameOf(p.Protocol, 6)),
                                         Number(p.Protocol), Number(p.Count.Datagrams),
                                         Number(p.Count.Bytes)}
                                 + timing(p.Span, p.Count.Bytes));
        }
    }
    // toStdString encodes as UTF-8, which keeps the accents and arrows of the headings.
    return text.toStdString();
}
