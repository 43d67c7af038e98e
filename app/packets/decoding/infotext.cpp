// SPDX-License-Identifier: MIT
#include "infotext.h"

#include "dnsdecoder.h"
#include "fieldtext.h"
#include "icmpdecoder.h"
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
    AppendIPv4(out, summary.QuotedSource);
    if (summary.QuotedSourcePort >= 0) {
        out += ':';
        AppendDecimal(out, std::uint64_t(summary.QuotedSourcePort));
    }
    out += " → ";
    AppendIPv4(out, summary.QuotedDestination);
    if (summary.QuotedDestinationPort >= 0) {
        out += ':';
        AppendDecimal(out, std::uint64_t(summary.QuotedDestinationPort));
    }
    out += ')';
}

void AppendIcmp(std::string &out, const TDatagramSummary &summary)
{
    const unsigned type = unsigned(summary.IcmpType);
    const char *meaning = IcmpTypeMeaning(type);
    if (meaning != nullptr) {
        out += meaning;
    } else {
        out += "ICMP tipo ";
        AppendDecimal(out, type);
    }
    if (const char *code = IcmpCodeMeaning(type, unsigned(summary.IcmpCode))) {
        out += ": ";
        out += code;
    }
    if (summary.IcmpIdent >= 0) {
        out += " id ";
        AppendHex(out, std::uint32_t(summary.IcmpIdent), 4);
        out += " sec ";
        AppendDecimal(out, std::uint64_t(summary.IcmpSeq));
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
        AppendIcmp(info, summary);
    } else if (summary.Transport == TTransport::Igmp && summary.IgmpType >= 0) {
        AppendIgmp(info, summary);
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
