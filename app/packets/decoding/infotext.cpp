// SPDX-License-Identifier: MIT
#include "infotext.h"

#include "dnsdecoder.h"
#include "fieldtext.h"
#include "icmpmessage.h"
#include "igmpdecoder.h"
#include "networklayer.h"

namespace {

struct TFlagName
{
    int Mask;
    const char *Name;
};

// In the order people read them: what the segment does first, then its ECN bits.
constexpr TFlagName FlagNames[] = {
    {0x002, "SYN"}, {0x001, "FIN"}, {0x004, "RST"}, {0x008, "PSH"}, {0x010, "ACK"},
    {0x020, "URG"}, {0x040, "ECE"}, {0x080, "CWR"}, {0x100, "AE"},
};

void AppendBytes(std::string &out, std::int64_t bytes)
{
    AppendDecimal(out, std::uint64_t(bytes));
    out += bytes == 1 ? " byte" : " bytes";
}

void AppendTcp(std::string &out, const TDatagramSummary &summary)
{
    if (summary.TcpFlags < 0)
        return;
    bool any = false;
    for (const TFlagName &flag : FlagNames) {
        if (summary.TcpFlags & flag.Mask) {
            out += any ? "+" : "";
            out += flag.Name;
            any = true;
        }
    }
    if (!any)
        out += "sin indicadores";
    if ((summary.TcpFlags & 0x002) && summary.TcpWindow >= 0) {
        out += " · ven ";
        AppendDecimal(out, std::uint64_t(summary.TcpWindow));
    }
    if (summary.TcpMss >= 0) {
        out += " · MSS ";
        AppendDecimal(out, std::uint64_t(summary.TcpMss));
    }
    if (summary.PayloadLength > 0) {
        out += " · ";
        AppendBytes(out, summary.PayloadLength);
    }
}

// An address and its port: "10.0.0.1:53", "[2001:db8::1]:53"; the address alone without one.
void AppendEnd(std::string &out, int version, const std::array<std::uint8_t, 16> &address, int port)
{
    if (version == 6) {
        if (port >= 0)
            out += '[';
        AppendIPv6(out, address.data());
        if (port >= 0)
            out += ']';
    } else {
        AppendIPv4(out, std::uint32_t(address[0]) << 24 | std::uint32_t(address[1]) << 16
                            | std::uint32_t(address[2]) << 8 | address[3]);
    }
    if (port >= 0) {
        out += ':';
        AppendDecimal(out, std::uint64_t(port));
    }
}

void AppendQuoted(std::string &out, const TDatagramSummary &summary)
{
    if (summary.QuotedProtocol < 0)
        return;
    out += " (";
    const char *name = IpProtocolName(std::uint8_t(summary.QuotedProtocol));
    if (name != nullptr)
        out += name;
    else
        AppendDecimal(out, std::uint64_t(summary.QuotedProtocol));
    out += ' ';
    AppendEnd(out, summary.QuotedVersion, summary.QuotedSource, summary.QuotedSourcePort);
    out += " → ";
    AppendEnd(out, summary.QuotedVersion, summary.QuotedDestination, summary.QuotedDestinationPort);
    out += ')';
}

// An ICMP or ICMPv6 message: its type and code, an echo's identifier and sequence, the address
// an ICMPv6 neighbour discovery message names, and the datagram an error quotes.
void AppendIcmp(std::string &out, const TDatagramSummary &summary, const TIcmpFamily &family)
{
    const unsigned type = unsigned(summary.IcmpType);
    const char *meaning = family.TypeMeaning(type);
    if (meaning != nullptr) {
        out += meaning;
    } else {
        out += family.Name;
        out += " tipo ";
        AppendDecimal(out, type);
    }
    if (const char *code = family.CodeMeaning(type, unsigned(summary.IcmpCode))) {
        out += ": ";
        out += code;
    }
    if (summary.IcmpIdent >= 0) {
        out += " id ";
        AppendHex(out, std::uint32_t(summary.IcmpIdent), 4);
        out += " sec ";
        AppendDecimal(out, std::uint64_t(summary.IcmpSeq));
    }
    if (summary.HasIcmpv6Address) {
        out += ' ';
        AppendIPv6(out, summary.Icmpv6Address.data());
    }
    AppendQuoted(out, summary);
}

void AppendIgmp(std::string &out, const TDatagramSummary &summary)
{
    const char *meaning = IgmpTypeMeaning(unsigned(summary.IgmpType));
    if (meaning != nullptr) {
        out += meaning;
    } else {
        out += "IGMP tipo ";
        AppendHex(out, std::uint32_t(summary.IgmpType), 2);
    }
    const int type = summary.IgmpType;
    if (type != 0x11 && type != 0x12 && type != 0x16 && type != 0x17) {
        // Only membership messages name a group.
    } else if (summary.IgmpGroup == 0 && type == 0x11) {
        out += " general";
    } else if (summary.IgmpGroup >= 0) {
        out += ' ';
        AppendIPv4(out, std::uint32_t(summary.IgmpGroup));
    }
}

void AppendDns(std::string &out, const TDatagramSummary &summary)
{
    out += summary.DnsResponse ? "respuesta DNS" : "consulta DNS";
    if (summary.DnsQueryType >= 0) {
        out += ' ';
        const char *type = DnsTypeName(unsigned(summary.DnsQueryType));
        if (type != nullptr) {
            out += type;
        } else {
            out += "tipo ";
            AppendDecimal(out, std::uint64_t(summary.DnsQueryType));
        }
    }
    if (!summary.DnsName.empty()) {
        out += ' ';
        out += summary.DnsName;
    }
    if (summary.DnsResponse && summary.DnsRcode > 0) {
        static const char *const Codes[] = {"",
                                            "error de formato",
                                            "fallo del servidor",
                                            "no existe el dominio",
                                            "no implementado",
                                            "rechazada"};
        out += ": ";
        if (summary.DnsRcode < int(std::size(Codes))) {
            out += Codes[summary.DnsRcode];
        } else {
            out += "código ";
            AppendDecimal(out, std::uint64_t(summary.DnsRcode));
        }
    } else if (summary.DnsResponse && !summary.DnsAnswer.empty()) {
        out += " → ";
        out += summary.DnsAnswer;
    }
}

} // namespace

const char *ProblemName(TFieldProblem problem)
{
    switch (problem) {
    case TFieldProblem::None:
        return "";
    case TFieldProblem::BadChecksum:
        return "suma de control incorrecta";
    case TFieldProblem::MissingBytes:
        return "faltan bytes";
    case TFieldProblem::BadLength:
        return "longitud incorrecta";
    case TFieldProblem::OptionOverrun:
        return "opción que sobrepasa su cabecera";
    case TFieldProblem::BadName:
        return "nombre DNS ilegible";
    }
    return "";
}

std::string InfoText(const TDatagramSummary &summary)
{
    std::string info;
    AppendInfoText(info, summary);
    return info;
}

void AppendInfoText(std::string &info, const TDatagramSummary &summary)
{
    const std::size_t start = info.size();
    using TTransport = TDatagramSummary::TTransport;
    if (summary.LaterFragment) {
        info += "fragmento, desplazamiento ";
        AppendDecimal(info, summary.FragmentOffset);
    } else if (summary.Dns) {
        AppendDns(info, summary);
    } else if (summary.Transport == TTransport::Tcp) {
        AppendTcp(info, summary);
    } else if (summary.Transport == TTransport::Udp) {
        if (summary.PayloadLength >= 0)
            AppendBytes(info, summary.PayloadLength);
    } else if (summary.Transport == TTransport::Icmp && summary.IcmpType >= 0) {
        AppendIcmp(info, summary, IcmpFamily);
    } else if (summary.Transport == TTransport::Igmp && summary.IgmpType >= 0) {
        AppendIgmp(info, summary);
    } else if (summary.Transport == TTransport::Icmpv6 && summary.IcmpType >= 0) {
        AppendIcmp(info, summary, Icmpv6Family);
    } else if (summary.Transport == TTransport::Esp && summary.EspSpi >= 0) {
        info += "ESP SPI ";
        AppendHex(info, std::uint64_t(summary.EspSpi), 8);
    } else if (summary.Protocol >= 0) {
        if (const char *name = IpProtocolName(std::uint8_t(summary.Protocol)))
            info += name;
    }
    if (summary.FirstFragment)
        info += info.size() == start ? "primer fragmento" : " · primer fragmento";
    if (summary.Problems > 0) {
        const TFieldProblem shown
            = summary.BadChecksum ? TFieldProblem::BadChecksum : summary.FirstProblem;
        info += info.size() == start ? "" : " · ";
        info += ProblemName(shown);
    }
}
