// SPDX-License-Identifier: MIT
#include "decodedterms.h"

#include "filterrow.h"
#include "filtervalues.h"
#include "packets/decoding/infotext.h"

#include <QList>
#include <QString>

#include <string>

namespace {

// Turns the text of a display filter's term into a test that is run on rows. Each reader checks
// the comparison and the value once, while the filter is read, and returns an empty test when it
// does not accept them. Otherwise it returns a lambda holding the parsed number, range or
// lower-cased text by value, so the test does not depend on the QStringView it came from. Most
// tests look at the row's Summary(); those for "info" and "bad" use CheckedSummary(). The tables
// below give the numbers behind the names a user may write.
struct TNamedNumber
{
    const char *Name;
    int Number;
};

// One bit per name, so that names joined by "+" can be combined with OR: SYN+ACK is 0x002 | 0x010
// = 0x012. The names are compared as Latin-1, so keep them ASCII.
constexpr TNamedNumber TcpFlagNames[] = {
    {"FIN", 0x001}, {"SYN", 0x002}, {"RST", 0x004}, {"PSH", 0x008}, {"ACK", 0x010},
    {"URG", 0x020}, {"ECE", 0x040}, {"CWR", 0x080}, {"AE", 0x100},
};

// Names with an accent are listed in both spellings, since the comparison ignores case but not
// accents.
constexpr TNamedNumber IcmpTypeNames[] = {
    {"eco", 8},         {"respuesta", 0},        {"inalcanzable", 3}, {"disminucion", 4},
    {"disminución", 4}, {"redireccion", 5},      {"redirección", 5},  {"anuncio", 9},
    {"solicitud", 10},  {"excedido", 11},        {"parametros", 12},  {"parámetros", 12},
    {"marca", 13},      {"respuesta-marca", 14},
};

// Kept apart from the ICMP table because the same word has another number here: "eco" is 128, not
// 8.
constexpr TNamedNumber Icmpv6TypeNames[] = {
    {"eco", 128},
    {"respuesta", 129},
    {"inalcanzable", 1},
    {"grande", 2},
    {"excedido", 3},
    {"parametros", 4},
    {"parámetros", 4},
    {"consulta-multicast", 130},
    {"informe-multicast", 131},
    {"fin-multicast", 132},
    {"informe-multicast-v2", 143},
    {"solicitud-router", 133},
    {"anuncio-router", 134},
    {"solicitud-vecino", 135},
    {"anuncio-vecino", 136},
    {"redireccion", 137},
    {"redirección", 137},
};

// A type by number (0 to 255) or by one of the names; -1 for anything else.
template<std::size_t N> int ReadNamedType(QStringView value, const TNamedNumber (&names)[N])
{
    // A value that reads as a number is settled here: 300 gives -1 and is not tried as a name.
    if (const auto number = ReadFilterNumber(value, false))
        return *number > 255 ? -1 : int(*number);
    for (const TNamedNumber &named : names) {
        // The accented names are UTF-8 in the source, so they must be decoded as such to match.
        if (value.compare(QString::fromUtf8(named.Name), Qt::CaseInsensitive) == 0)
            return named.Number;
    }
    return -1;
}

// The text to look for, lower-cased, in UTF-8: rows' texts are matched byte by byte with only
// their ASCII letters lower-cased, which is what the decoder's texts need (their other letters
// are lower-case already).
std::string Needle(QStringView text)
{
    return text.toString().toLower().toStdString();
}

// The needle must be lower-cased already, as Needle does; only the haystack is folded here, so a
// capital ASCII letter in the needle would match nothing.
bool ContainsInAnyCase(const std::string &haystack, const std::string &needle)
{
    if (needle.empty())
        return true;
    if (needle.size() > haystack.size())
        return false;
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    // Tries each start where the needle still fits: 5 bytes against 3 gives starts 0, 1 and 2.
    for (std::size_t at = 0; at + needle.size() <= haystack.size(); ++at) {
        std::size_t i = 0;
        while (i < needle.size() && lower(haystack[at + i]) == needle[i])
            ++i;
        if (i == needle.size())
            return true;
    }
    return false;
}

bool EqualsInAnyCase(const std::string &text, const std::string &lowered)
{
    // With equal sizes the only possible start is 0, so containing means being equal.
    return text.size() == lowered.size() && ContainsInAnyCase(text, lowered);
}

// The rows of one ICMP version's messages of one type, by number or by one of the names.
template<std::size_t N>
TRowTest ReadIcmpTypeTerm(TFilterComparison comparison,
                          QStringView value,
                          const TNamedNumber (&names)[N],
                          TDatagramSummary::TTransport transport)
{
    if (comparison != TFilterComparison::Equal)
        return {};
    const int type = ReadNamedType(value, names);
    if (type < 0)
        return {};
    return [type, transport](const TFilterRow &row) {
        const TDatagramSummary &summary = row.Summary();
        // The type alone is not enough: 3 is "inalcanzable" in ICMP but "excedido" in ICMPv6.
        return summary.Transport == transport && summary.IcmpType == type;
    };
}

} // namespace

TRowTest ReadTtlTerm(TFilterComparison comparison, QStringView value)
{
    const auto range = ReadNumberComparison(comparison, value, 255);
    if (!range)
        return {};
    // A row with no TTL (-1) is in no range.
    return [range = *range](const TFilterRow &row) {
        return range.Contains(row.Summary().Ttl);
    };
}

TRowTest ReadTcpFlagsTerm(TFilterComparison comparison, QStringView value)
{
    if (comparison != TFilterComparison::Equal || value.isEmpty())
        return {};
    int flags = 0;
    if (value.startsWith(u"0x", Qt::CaseInsensitive)) {
        bool ok = false;
        flags = value.mid(2).toInt(&ok, 16);
        // At most twelve bits, written with at most four digits after "0x". A bare "0x" fails too,
        // as no digits are left to convert.
        if (!ok || flags > 0x0FFF || value.size() > 6)
            return {};
    } else if (const auto number = ReadFilterNumber(value, false)) {
        if (*number > 0x0FFF)
            return {};
        flags = int(*number);
    } else {
        // An empty piece, as in "SYN+", matches no name and so refuses the whole term; a name
        // given twice changes nothing.
        for (const QStringView name : value.split(u'+')) {
            bool known = false;
            for (const TNamedNumber &flag : TcpFlagNames) {
                if (name.compare(QLatin1String(flag.Name), Qt::CaseInsensitive) == 0) {
                    flags |= flag.Number;
                    known = true;
                }
            }
            if (!known)
                return {};
        }
    }
    return [flags](const TFilterRow &row) {
        // Equality, not a bit test: flags=SYN (0x002) leaves out a SYN+ACK row (0x012).
        return row.Summary().TcpFlags == flags;
    };
}

TRowTest ReadIcmpTerm(TFilterComparison comparison, QStringView value)
{
    return ReadIcmpTypeTerm(comparison, value, IcmpTypeNames, TDatagramSummary::TTransport::Icmp);
}

TRowTest ReadIcmpv6Term(TFilterComparison comparison, QStringView value)
{
    return ReadIcmpTypeTerm(comparison, value, Icmpv6TypeNames,
                            TDatagramSummary::TTransport::Icmpv6);
}

TRowTest ReadDnsTerm(TFilterComparison comparison, QStringView value)
{
    if (value.isEmpty())
        return {};
    // Lower-cased once here, so that no row has to repeat it.
    const std::string needle = Needle(value);
    if (comparison == TFilterComparison::Contains)
        return [needle](const TFilterRow &row) {
            const TDatagramSummary &summary = row.Summary();
            return summary.Dns && !summary.DnsName.empty()
                   && ContainsInAnyCase(summary.DnsName, needle);
        };
    if (comparison == TFilterComparison::Equal)
        return [needle](const TFilterRow &row) {
            const TDatagramSummary &summary = row.Summary();
            return summary.Dns && EqualsInAnyCase(summary.DnsName, needle);
        };
    return {};
}

TRowTest ReadInfoTerm(TFilterComparison comparison, QStringView value)
{
    if (comparison != TFilterComparison::Contains || value.isEmpty())
        return {};
    // The lambda is mutable because it keeps its text buffer from row to row, which saves
    // allocations. Running the test thus changes it, so one test object must not be run by two
    // threads at once.
    return [needle = Needle(value), info = std::string()](const TFilterRow &row) mutable {
        // The text is appended, so without this the texts of earlier rows would still be there and
        // could match.
        info.clear();
        AppendInfoText(info, row.CheckedSummary());
        return ContainsInAnyCase(info, needle);
    };
}

TRowTest ReadBadWord(QStringView word)
{
    if (word.compare(QLatin1String("bad"), Qt::CaseInsensitive) != 0)
        return {};
    return [](const TFilterRow &row) {
        return row.CheckedSummary().Problems > 0;
    };
}
