// SPDX-License-Identifier: MIT
#include "icmpv6decoder.h"

#include "decodecontext.h"
#include "icmpmessage.h"
#include "ndoptions.h"
#include "networklayer.h"
#include "transportchecksum.h"

#include "capture/ipv6header.h"

#include <string>

// Turns an ICMPv6 message into a group of fields, including neighbour discovery and the datagram
// an error quotes. DecodeIcmpv6 adds the type, code and checksum, then DecodeBody adds the part
// whose size is fixed by the type, and BodyLength tells where that part ends. What lies beyond it
// is a quoted datagram, a run of options or plain bytes, again by type. DecodeBody and BodyLength
// must agree on each type's size, otherwise bytes would be skipped or shown twice. The summary is
// written only for a message that is not itself quoted.
const char *Icmpv6TypeMeaning(unsigned type)
{
    switch (type) {
    case 1:
        return "destino inalcanzable";
    case 2:
        return "paquete demasiado grande";
    case 3:
        return "tiempo excedido";
    case 4:
        return "problema de parámetros";
    case 128:
        return "solicitud de eco";
    case 129:
        return "respuesta de eco";
    case 130:
        return "consulta de escucha multicast";
    case 131:
        return "informe de escucha multicast";
    case 132:
        return "fin de escucha multicast";
    case 133:
        return "solicitud de router";
    case 134:
        return "anuncio de router";
    case 135:
        return "solicitud de vecino";
    case 136:
        return "anuncio de vecino";
    case 137:
        return "redirección";
    case 143:
        return "informe de escucha multicast v2";
    default:
        return nullptr;
    }
}

// Codes are numbered apart from ICMP's, so the tables are not interchangeable: "puerto
// inalcanzable" is code 4 of type 1 here, but code 3 of type 3 in ICMP.
const char *Icmpv6CodeMeaning(unsigned type, unsigned code)
{
    if (type == 1) {
        static const char *const Unreachable[] = {
            "sin ruta al destino",
            "comunicación prohibida por el administrador",
            "fuera del ámbito de la dirección de origen",
            "dirección inalcanzable",
            "puerto inalcanzable",
            "el origen no cumple la política de entrada o salida",
            "ruta al destino rechazada",
            "error en la cabecera de encaminamiento de origen",
        };
        // The table ends at code 7; any higher code gives nullptr instead of reading past it.
        return code < std::size(Unreachable) ? Unreachable[code] : nullptr;
    }
    if (type == 3)
        return code == 0   ? "límite de saltos agotado en tránsito"
               : code == 1 ? "tiempo de reensamblado de fragmentos agotado"
                           : nullptr;
    if (type == 4)
        return code == 0   ? "campo de cabecera erróneo"
               : code == 1 ? "tipo de cabecera siguiente desconocido"
               : code == 2 ? "opción IPv6 desconocida"
                           : nullptr;
    return nullptr;
}

namespace {

// Consulted only once DecodeBody has succeeded, to decide whether the bytes after the fixed part
// are a quoted datagram.
bool IsError(unsigned type)
{
    return type >= 1 && type <= 4;
}

// Adds the address a message is about and copies it to the summary, which has room for one. The
// caller must have made sure that the 16 bytes from `at` on are there, because they are copied
// without a check.
void AddTarget(TDecodeContext &context, TFieldKey key, const char *name, std::uint32_t at)
{
    context.Add(key, name, TFieldFormat::IPv6, at, 16, 0);
    if (!context.Quoted()) {
        TDatagramSummary &summary = context.Summary();
        summary.HasIcmpv6Address = true;
        std::copy(context.Bytes() + at, context.Bytes() + at + 16, summary.Icmpv6Address.begin());
    }
}

// Reads bytes 4 to 15 of the message, so DecodeBody calls it only when 16 bytes fit. The options
// that may follow are left to DecodeIcmpv6.
void DecodeRouterAdvertisement(TDecodeContext &context, std::uint32_t at)
{
    context.AddNumber(TFieldKey::Icmpv6RaHopLimit, "Límite de saltos recomendado",
                      TFieldFormat::Decimal, at + 4, 1);
    context.AddNumber(TFieldKey::Icmpv6RaFlags, "Indicadores", TFieldFormat::Hex, at + 5, 1);
    // Nest opens the field added last, so it has to come right after the flags byte; the fields up
    // to Close are bits of that same byte.
    context.Nest();
    context.AddNumber(TFieldKey::Icmpv6RaManaged, "Configuración gestionada (M)",
                      TFieldFormat::Boolean, at + 5, 1, 0x80);
    context.AddNumber(TFieldKey::Icmpv6RaOther, "Otra configuración (O)", TFieldFormat::Boolean,
                      at + 5, 1, 0x40);
    context.AddNumber(TFieldKey::Icmpv6RaHomeAgent, "Agente local (H)", TFieldFormat::Boolean,
                      at + 5, 1, 0x20);
    const int preference
        = context.AddNumber(TFieldKey::Icmpv6RaPreference, "Preferencia del router",
                            TFieldFormat::Decimal, at + 5, 1, 0x18);
    static const char *const Preferences[4] = {"media", "alta", "reservada", "baja"};
    // The two bits under mask 0x18 are moved down to index the table, and & 3 keeps the index
    // within its four entries. A flags byte of 0xC8 has M and O set, and (0xC8 >> 3) & 3 is 1,
    // "alta".
    context.SetMeaning(preference, Preferences[(context.U8(at + 5) >> 3) & 3]);
    context.AddNumber(TFieldKey::Icmpv6RaProxy, "Proxy (P)", TFieldFormat::Boolean, at + 5, 1,
                      0x04);
    context.AddNumber(TFieldKey::Icmpv6RaReserved, "Reservado", TFieldFormat::Decimal, at + 5, 1,
                      0x03);
    context.Close();
    const int lifetime = context.AddNumber(TFieldKey::Icmpv6RaLifetime, "Vida del router",
                                           TFieldFormat::Decimal, at + 6, 2);
    context.SetUnit(lifetime, "s");
    const int reachable = context.AddNumber(TFieldKey::Icmpv6RaReachable, "Tiempo alcanzable",
                                            TFieldFormat::Decimal, at + 8, 4);
    context.SetUnit(reachable, "ms");
    const int retransmit
        = context.AddNumber(TFieldKey::Icmpv6RaRetransmit, "Intervalo de retransmisión",
                            TFieldFormat::Decimal, at + 12, 4);
    context.SetUnit(retransmit, "ms");
}

// The flags are read as one 32-bit word because the reserved bits fill the rest of it. With
// 0x60000000, S and O are set, R is clear and the reserved part is 0. Needs 24 bytes: the target
// starts at byte 8 and takes 16.
void DecodeNeighbourAdvertisement(TDecodeContext &context, std::uint32_t at)
{
    context.AddNumber(TFieldKey::Icmpv6NaFlags, "Indicadores", TFieldFormat::Hex, at + 4, 4);
    context.Nest();
    context.AddNumber(TFieldKey::Icmpv6NaRouter, "Router (R)", TFieldFormat::Boolean, at + 4, 4,
                      0x80000000);
    context.AddNumber(TFieldKey::Icmpv6NaSolicited, "Solicitado (S)", TFieldFormat::Boolean, at + 4,
                      4, 0x40000000);
    context.AddNumber(TFieldKey::Icmpv6NaOverride, "Sustituir (O)", TFieldFormat::Boolean, at + 4,
                      4, 0x20000000);
    context.AddNumber(TFieldKey::Icmpv6NaReserved, "Reservado", TFieldFormat::Decimal, at + 4, 4,
                      0x1FFFFFFF);
    context.Close();
    AddTarget(context, TFieldKey::Icmpv6NaTarget, "Dirección buscada", at + 8);
}

// The fixed part of a message after its first four bytes; false when the message is shorter
// than it (the rest is then shown as bytes).
bool DecodeBody(TDecodeContext &context, unsigned type, std::uint32_t at, std::uint32_t end)
{
    // Compares with the end of the available bytes. The length counts from the start of the
    // message, so it includes the type, code and checksum.
    const auto fits = [&](std::uint32_t length) {
        return end >= at + length;
    };
    // Each case tests its whole length before adding a field. A false result therefore means
    // nothing was added, and the caller can show everything after the first four bytes as one
    // field without overlap.
    switch (type) {
    case 1:
    case 3:
        if (!fits(8))
            return false;
        context.Add(TFieldKey::Icmpv6Reserved, "Sin uso", TFieldFormat::Bytes, at + 4, 4, 0);
        return true;
    case 2: {
        if (!fits(8))
            return false;
        const int mtu = context.AddNumber(TFieldKey::Icmpv6Mtu, "MTU del siguiente salto",
                                          TFieldFormat::Decimal, at + 4, 4);
        context.SetUnit(mtu, "bytes");
        return true;
    }
    case 4:
        if (!fits(8))
            return false;
        context.AddNumber(TFieldKey::Icmpv6Pointer, "Puntero", TFieldFormat::Decimal, at + 4, 4);
        return true;
    case 128:
    case 129:
        if (!fits(8))
            return false;
        AddIcmpEcho(context, Icmpv6Family, at);
        return true;
    case 130:
    case 131:
    case 132: {
        // 24 is 8 bytes of header, delay and reserved space plus the 16 of the multicast address.
        // The three listener messages share this layout.
        if (!fits(24))
            return false;
        const int delay
            = context.AddNumber(TFieldKey::Icmpv6MldDelay, "Espera máxima de la respuesta",
                                TFieldFormat::Decimal, at + 4, 2);
        context.SetUnit(delay, "ms");
        context.Add(TFieldKey::Icmpv6Reserved, "Reservado", TFieldFormat::Bytes, at + 6, 2, 0);
        AddTarget(context, TFieldKey::Icmpv6MldAddress, "Dirección multicast", at + 8);
        return true;
    }
    case 133:
        if (!fits(8))
            return false;
        context.Add(TFieldKey::Icmpv6Reserved, "Reservado", TFieldFormat::Bytes, at + 4, 4, 0);
        return true;
    case 134:
        if (!fits(16))
            return false;
        DecodeRouterAdvertisement(context, at);
        return true;
    case 135:
        if (!fits(24))
            return false;
        // Only the target goes to the summary; a source link-layer address, if sent, is among the
        // options after byte 24.
        context.Add(TFieldKey::Icmpv6Reserved, "Reservado", TFieldFormat::Bytes, at + 4, 4, 0);
        AddTarget(context, TFieldKey::Icmpv6NsTarget, "Dirección buscada", at + 8);
        return true;
    case 136:
        if (!fits(24))
            return false;
        DecodeNeighbourAdvertisement(context, at);
        return true;
    case 137:
        // Two addresses follow the first 8 bytes: 8 + 16 + 16 = 40.
        if (!fits(40))
            return false;
        context.Add(TFieldKey::Icmpv6Reserved, "Reservado", TFieldFormat::Bytes, at + 4, 4, 0);
        AddTarget(context, TFieldKey::Icmpv6RedirectTarget, "Mejor primer salto", at + 8);
        // Added directly and not through AddTarget, which would replace the target just stored in
        // the summary.
        context.Add(TFieldKey::Icmpv6RedirectDestination, "Destino redirigido", TFieldFormat::IPv6,
                    at + 24, 16, 0);
        return true;
    default:
        // Types without a case, such as 143, have a name at most; their content is shown as bytes.
        return false;
    }
}

// Where the body's fixed part ends: the options or the quoted datagram begin there.
std::uint32_t BodyLength(unsigned type)
{
    // The values repeat the lengths tested in DecodeBody, and a new case there with a length other
    // than 8 needs one here. For types DecodeBody rejects, the default is computed but not used.
    switch (type) {
    case 134:
        return 16;
    case 130:
    case 131:
    case 132:
    case 135:
    case 136:
        return 24;
    case 137:
        return 40;
    default:
        return 8;
    }
}

} // namespace

void DecodeIcmpv6(TDecodeContext &context, const TNetworkPayload &payload)
{
    TDatagramSummary &summary = context.Summary();
    const bool quoted = context.Quoted();
    const std::uint32_t at = payload.Offset;
    const int root = context.Open("Protocolo de mensajes de control de Internet versión 6 (ICMPv6)",
                                  at, payload.Available);
    if (!quoted)
        summary.Transport = TDatagramSummary::TTransport::Icmpv6;
    // Unlike the usual path, this one adds the type and the code one by one, without meanings and
    // without touching the summary. Being short counts as a problem only for an unquoted message,
    // since errors commonly quote just the start of a datagram. The group must be closed here as
    // well.
    if (!context.Holds(at, 4)) {
        // The type and the code as far as they were received.
        if (context.Holds(at, 1))
            context.AddNumber(TFieldKey::Icmpv6Type, "Tipo", TFieldFormat::Decimal, at, 1);
        if (context.Holds(at + 1, 1))
            context.AddNumber(TFieldKey::Icmpv6Code, "Código", TFieldFormat::Decimal, at + 1, 1);
        if (!quoted)
            context.Problem(root, TFieldProblem::MissingBytes,
                            "el mensaje ICMPv6 es más corto que su cabecera");
        context.Close();
        return;
    }
    AddIcmpTypeAndCode(context, Icmpv6Family, root, at);
    const unsigned type = context.U8(at);
    // The checksum covers the pseudo-header and the whole message.
    TTransportChecksum check;
    check.Key = TFieldKey::Icmpv6Checksum;
    check.StatusKey = TFieldKey::Icmpv6ChecksumStatus;
    check.At = at + 2;
    // The full Length goes into the checksum's description, while the reads below are bounded by
    // Available.
    check.SegmentLength = payload.Length;
    AddTransportChecksum(context, payload, check);

    const std::uint32_t end = at + payload.Available;
    const std::uint32_t body = at + BodyLength(type);
    // The order of these branches matters: `body` marks the end of decoded fields only if
    // DecodeBody returned true. After a false result the bytes start again at at + 4, right behind
    // the checksum.
    if (!DecodeBody(context, type, at, end)) {
        if (end > at + 4)
            context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at + 4, end - at - 4, 0);
    } else if (IsError(type) && end > body) {
        // The datagram that caused the error, decoded once: an error about an error is not
        // followed further.
        if (!quoted) {
            // Between these calls a nested ICMPv6 message finds Quoted() true, so it leaves the
            // summary alone and shows its own quote as bytes. The fields go under the group that
            // is still open.
            context.EnterQuote();
            DecodeNetworkLayer(context, body);
            context.LeaveQuote();
        } else {
            context.Add(TFieldKey::None, "Datos citados", TFieldFormat::Bytes, body, end - body, 0);
        }
    } else if (type >= 133 && type <= 137 && end > body) {
        // The options begin where the fixed part stops: a neighbour solicitation with 32 bytes
        // available has 8 bytes of them, from at + 24.
        DecodeNdOptions(context, body, end);
    } else if (end > body) {
        // The data of an echo, or whatever follows the address in a listener message.
        context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, body, end - body, 0);
    }
    context.Close();
}
