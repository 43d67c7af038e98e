// SPDX-License-Identifier: MIT
#include "igmpdecoder.h"

#include "checksumfield.h"
#include "decodecontext.h"
#include "fieldtext.h"

#include <string>

namespace {

// Turns an IGMP message of any of its three versions into a group of fields. The version is not
// stated in the message, so DecodeIgmp infers it from the type and, for queries, from the length
// and the response time; that choice decides how the remaining bytes are read. Version 3 queries
// go on to AddSources, and version 3 reports to AddRecords, which calls AddSources for each
// record. Both take the counts from the message but stop at the end of the available bytes and
// mark what is missing.
constexpr unsigned Query = 0x11;
constexpr unsigned ReportV1 = 0x12;
constexpr unsigned ReportV2 = 0x16;
constexpr unsigned Leave = 0x17;
// DecodeIgmp sets this type apart: it has no response time and no group in its header, but a count
// of records.
constexpr unsigned ReportV3 = 0x22;

} // namespace

// Gives nullptr for an unknown type; DecodeIgmp then titles the group with the number, such as
// "tipo 64".
const char *IgmpTypeMeaning(unsigned type)
{
    switch (type) {
    case Query:
        return "consulta de pertenencia";
    case ReportV1:
        return "informe de pertenencia (v1)";
    case 0x13:
        return "DVMRP";
    case 0x14:
        return "PIM versión 1";
    case ReportV2:
        return "informe de pertenencia (v2)";
    case Leave:
        return "abandono del grupo";
    case 0x1E:
        return "respuesta de traceroute multicast";
    case 0x1F:
        return "consulta de traceroute multicast";
    case ReportV3:
        return "informe de pertenencia (v3)";
    case 0x30:
        return "anuncio de router multicast";
    case 0x31:
        return "solicitud de router multicast";
    case 0x32:
        return "fin de router multicast";
    default:
        return nullptr;
    }
}

namespace {

// Names the type of one group record inside a version 3 report, a numbering separate from that of
// the messages.
const char *RecordTypeMeaning(unsigned type)
{
    switch (type) {
    case 1:
        return "modo incluir";
    case 2:
        return "modo excluir";
    case 3:
        return "cambio a modo incluir";
    case 4:
        return "cambio a modo excluir";
    case 5:
        return "permitir nuevos orígenes";
    case 6:
        return "bloquear orígenes antiguos";
    default:
        return nullptr;
    }
}

// A version 3 time code: below 128 the value itself, above it a mantissa and an exponent.
std::uint32_t TimeCodeValue(std::uint8_t code)
{
    // From 128 on, the low four bits get a leading one (| 0x10) and are shifted by the three
    // exponent bits plus 3. 0x80 gives 16 << 3 = 128, so the scale continues without a gap; 0x9A
    // gives 26 << 4 = 416, and 0xFF gives 31 << 10 = 31744.
    if (code < 128)
        return code;
    return std::uint32_t((code & 0x0F) | 0x10) << (((code >> 4) & 0x07) + 3);
}

// Adds `count` addresses of four bytes each, stopping at the first that does not fit before `end`.
// With a count of 3 and 6 bytes left, one source is added, the 2 bytes over become a field, and
// the problem says that 2 are missing, the cut one included.
void AddSources(TDecodeContext &context, std::uint32_t at, std::uint32_t end, unsigned count)
{
    for (unsigned i = 0; i < count; ++i, at += 4) {
        if (at + 4 > end) {
            // What is left of the sources, if anything: past the end, the open group is marked.
            const int field = at < end ? context.Add(TFieldKey::None, "Orígenes",
                                                     TFieldFormat::Bytes, at, end - at, 0)
                                       : -1;
            context.Problem(field, TFieldProblem::MissingBytes,
                            "faltan " + std::to_string(count - i) + " de los orígenes que cuenta");
            return;
        }
        context.AddNumber(TFieldKey::IgmpSource, "Origen", TFieldFormat::IPv4, at, 4);
    }
}

// Walks the records of a report, each as long as its own counts say. A record needs its 8 fixed
// bytes to be opened at all; with fewer left, the rest is marked and the loop ends.
void AddRecords(TDecodeContext &context, std::uint32_t at, std::uint32_t end, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        if (at + 8 > end) {
            const int field = at < end ? context.Add(TFieldKey::None, "Registros de grupo",
                                                     TFieldFormat::Bytes, at, end - at, 0)
                                       : -1;
            context.Problem(field, TFieldProblem::MissingBytes,
                            "faltan " + std::to_string(count - i) + " de los registros que cuenta");
            return;
        }
        const unsigned sources = context.U16(at + 2);
        // The auxiliary length counts words of four bytes: 2 sources and 1 word give 8 + 8 + 4 =
        // 20. The largest possible counts give 263168, well within 32 bits.
        const std::uint32_t length = 8 + 4 * sources + 4u * context.U8(at + 1);
        // The record may claim more than was received, so the group's range is cut at `end`.
        const int node = context.Open("Registro de grupo", at, std::min(length, end - at));
        if (context.Detailed()) {
            std::string text;
            AppendIPv4(text, context.U32(at + 4));
            const char *meaning = RecordTypeMeaning(context.U8(at));
            if (meaning != nullptr)
                text += std::string(": ") + meaning;
            context.SetText(node, std::move(text));
        }
        const int type = context.AddNumber(TFieldKey::IgmpRecordType, "Tipo de registro",
                                           TFieldFormat::Decimal, at, 1);
        context.SetMeaning(type, RecordTypeMeaning(context.U8(at)));
        context.AddNumber(TFieldKey::IgmpAuxDataLength, "Longitud de los datos auxiliares",
                          TFieldFormat::Decimal, at + 1, 1);
        context.AddNumber(TFieldKey::IgmpSourceCount, "Número de orígenes", TFieldFormat::Decimal,
                          at + 2, 2);
        context.AddNumber(TFieldKey::IgmpGroup, "Grupo", TFieldFormat::IPv4, at + 4, 4);
        // Runs before Close so that a shortage found past the end marks this record and not the
        // whole message.
        AddSources(context, at + 8, end, sources);
        context.Close();
        // Steps over the auxiliary data too, which gets no field of its own. If the record claimed
        // too much, `at` is now past `end` and the next pass, if there is one, reports the missing
        // records.
        at += length;
    }
}

} // namespace

void DecodeIgmp(TDecodeContext &context, const TNetworkPayload &payload)
{
    TDatagramSummary &summary = context.Summary();
    const bool quoted = context.Quoted();
    const std::uint32_t at = payload.Offset;
    const std::uint32_t end = at + payload.Available;
    const int root
        = context.Open("Protocolo de gestión de grupos de Internet (IGMP)", at, payload.Available);
    if (!quoted)
        summary.Transport = TDatagramSummary::TTransport::Igmp;
    // Every read up to at + 7 below relies on this test. Only an unquoted message is marked as
    // short, but the group is closed in both cases.
    if (!context.Holds(at, 8)) {
        if (!quoted)
            context.Problem(root, TFieldProblem::MissingBytes,
                            "el mensaje IGMP es más corto que sus 8 bytes de cabecera");
        context.Close();
        return;
    }
    const unsigned type = context.U8(at);
    const unsigned maxResponse = context.U8(at + 1);
    int version = 0;
    // A query of 12 bytes or more is version 3; a shorter one is version 1 if its response time is
    // 0 and version 2 otherwise. Types not listed keep 0, which leaves out both the version and
    // the response time.
    if (type == Query)
        version = payload.Length >= 12 ? 3 : maxResponse == 0 ? 1 : 2;
    else if (type == ReportV1)
        version = 1;
    else if (type == ReportV2 || type == Leave)
        version = 2;
    else if (type == ReportV3)
        version = 3;
    // The version is derived and occupies no bytes, hence the length 0: TFieldTree::InnermostAt
    // skips such fields, so the byte at `at` still leads to the type.
    if (version != 0)
        context.Add(TFieldKey::IgmpVersion, "Versión", TFieldFormat::Decimal, at, 0,
                    std::uint64_t(version));
    const int typeField = context.AddNumber(TFieldKey::IgmpType, "Tipo", TFieldFormat::Hex, at, 1);
    context.SetMeaning(typeField, IgmpTypeMeaning(type));
    if (context.Detailed()) {
        const char *meaning = IgmpTypeMeaning(type);
        context.SetText(root, meaning != nullptr ? meaning : "tipo " + std::to_string(type));
    }
    if (!quoted)
        summary.IgmpType = int(type);
    if (version >= 2 && type != ReportV3) {
        // The value is passed in, not read by AddNumber, because a version 3 query encodes it as a
        // time code. A plain 100 means 10 seconds.
        const int field = context.Add(
            TFieldKey::IgmpMaxResponse, "Tiempo máximo de respuesta", TFieldFormat::Decimal, at + 1,
            1, version == 3 ? TimeCodeValue(std::uint8_t(maxResponse)) : maxResponse);
        context.SetUnit(field, "décimas de segundo");
    }
    AddMessageChecksum(context, payload, TFieldKey::IgmpChecksum, TFieldKey::IgmpChecksumStatus);
    // In a version 3 report bytes 4 to 7 are not an address; the last two hold the number of
    // records.
    const bool hasGroup = type != ReportV3;
    if (hasGroup) {
        context.AddNumber(TFieldKey::IgmpGroup, "Grupo", TFieldFormat::IPv4, at + 4, 4);
        if (!quoted)
            summary.IgmpGroup = context.U32(at + 4);
    }
    // The version came from Length, which may exceed what was received, so the four extra bytes
    // are checked before they are read.
    if (type == Query && version == 3 && context.Holds(at + 8, 4)) {
        // S and QRV share one byte: 0x0A means S set and a robustness of 2.
        context.AddNumber(TFieldKey::IgmpSuppress, "Suprimir el proceso del router (S)",
                          TFieldFormat::Boolean, at + 8, 1, 0x08);
        context.AddNumber(TFieldKey::IgmpRobustness, "Robustez (QRV)", TFieldFormat::Decimal,
                          at + 8, 1, 0x07);
        const int interval
            = context.Add(TFieldKey::IgmpQueryInterval, "Intervalo de consulta (QQIC)",
                          TFieldFormat::Decimal, at + 9, 1, TimeCodeValue(context.U8(at + 9)));
        context.SetUnit(interval, "s");
        const unsigned sources = context.U16(at + 10);
        context.AddNumber(TFieldKey::IgmpSourceCount, "Número de orígenes", TFieldFormat::Decimal,
                          at + 10, 2);
        // The sources start after the 12 fixed bytes of the query.
        AddSources(context, at + 12, end, sources);
    } else if (type == ReportV3) {
        const unsigned records = context.U16(at + 6);
        context.AddNumber(TFieldKey::IgmpRecordCount, "Registros de grupo", TFieldFormat::Decimal,
                          at + 6, 2);
        AddRecords(context, at + 8, end, records);
    } else if (end > at + 8) {
        // Also takes a version 3 query whose bytes 8 to 11 are not all held.
        context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at + 8, end - at - 8, 0);
    }
    context.Close();
}
