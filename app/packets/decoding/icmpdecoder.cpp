// SPDX-License-Identifier: MIT
#include "icmpdecoder.h"

#include "checksumfield.h"
#include "decodecontext.h"
#include "icmpmessage.h"
#include "networklayer.h"

#include <algorithm>
#include <string>

// Turns an ICMP message into a group of fields in the decode context and puts names to its types
// and codes. DecodeIcmp opens the group, has the type, code and checksum added by shared helpers,
// then chooses a layout for the rest by type: identifier and sequence, an error's four bytes and
// the datagram it quotes, or plain bytes. The two lookup functions also serve the shared helpers,
// which reach them through the function pointers in IcmpFamily. A message that is itself quoted
// leaves the summary alone, so that the summary describes the outer one.
const char *IcmpTypeMeaning(unsigned type)
{
    switch (type) {
    case 0:
        return "respuesta de eco";
    case 3:
        return "destino inalcanzable";
    case 4:
        return "disminución del origen";
    case 5:
        return "redirección";
    case 8:
        return "solicitud de eco";
    case 9:
        return "anuncio de router";
    case 10:
        return "solicitud de router";
    case 11:
        return "tiempo excedido";
    case 12:
        return "problema de parámetros";
    case 13:
        return "solicitud de marca de tiempo";
    case 14:
        return "respuesta de marca de tiempo";
    case 15:
        return "solicitud de información";
    case 16:
        return "respuesta de información";
    case 17:
        return "solicitud de máscara de dirección";
    case 18:
        return "respuesta de máscara de dirección";
    case 30:
        return "traceroute";
    case 42:
        return "solicitud de eco extendida";
    case 43:
        return "respuesta de eco extendida";
    default:
        return nullptr;
    }
}

// The type picks the table and the code indexes it, so the order of the strings is the numbering
// of the codes: type 3 with code 3 gives "puerto inalcanzable". Types without a branch here give
// nullptr for every code.
const char *IcmpCodeMeaning(unsigned type, unsigned code)
{
    if (type == 3) {
        static const char *const Unreachable[] = {
            "red inalcanzable",
            "host inalcanzable",
            "protocolo inalcanzable",
            "puerto inalcanzable",
            "hace falta fragmentar y está puesto No fragmentar",
            "falló la ruta de origen",
            "red de destino desconocida",
            "host de destino desconocido",
            "host de origen aislado",
            "red de destino prohibida por el administrador",
            "host de destino prohibido por el administrador",
            "red inalcanzable para el tipo de servicio",
            "host inalcanzable para el tipo de servicio",
            "comunicación prohibida por el administrador",
            "violación de la precedencia del host",
            "precedencia por debajo del mínimo",
        };
        // The code is any byte a packet may carry, so it is checked against the table first: 15
        // has the last string, 16 gives nullptr.
        return code < std::size(Unreachable) ? Unreachable[code] : nullptr;
    }
    if (type == 5) {
        static const char *const Redirect[]
            = {"para la red", "para el host", "para la red y el tipo de servicio",
               "para el host y el tipo de servicio"};
        return code < std::size(Redirect) ? Redirect[code] : nullptr;
    }
    if (type == 11)
        return code == 0   ? "tiempo de vida agotado en tránsito"
               : code == 1 ? "tiempo de reensamblado de fragmentos agotado"
                           : nullptr;
    if (type == 12)
        return code == 0   ? "el puntero indica el error"
               : code == 1 ? "falta una opción necesaria"
               : code == 2 ? "longitud incorrecta"
                           : nullptr;
    return nullptr;
}

namespace {

// The types DecodeIcmp reads as four bytes of their own followed by the datagram that caused the
// error.
bool IsError(unsigned type)
{
    return type == 3 || type == 4 || type == 5 || type == 11 || type == 12;
}

// The types whose bytes 4 to 7 go to AddIcmpEcho as two 16-bit numbers: the echoes, and the
// requests and replies laid out like them.
bool HasIdentifier(unsigned type)
{
    return type == 0 || type == 8 || (type >= 13 && type <= 18) || type == 42 || type == 43;
}

} // namespace

void DecodeIcmp(TDecodeContext &context, const TNetworkPayload &payload)
{
    TDatagramSummary &summary = context.Summary();
    const bool quoted = context.Quoted();
    const std::uint32_t at = payload.Offset;
    const int root = context.Open("Protocolo de mensajes de control de Internet (ICMP)", at,
                                  payload.Available);
    if (!quoted)
        summary.Transport = TDatagramSummary::TTransport::Icmp;
    // Nothing may read the type or the code before this test. A quoted message is often cut short
    // by the error that carries it, so only an unquoted one is marked. This early exit needs its
    // own Close, or the fields added next would land inside this group.
    if (!context.Holds(at, 4)) {
        if (!quoted)
            context.Problem(root, TFieldProblem::MissingBytes,
                            "el mensaje ICMP es más corto que su cabecera");
        context.Close();
        return;
    }
    AddIcmpTypeAndCode(context, IcmpFamily, root, at);
    const unsigned type = context.U8(at);
    const unsigned code = context.U8(at + 1);

    // The checksum covers the whole message.
    AddMessageChecksum(context, payload, TFieldKey::IcmpChecksum, TFieldKey::IcmpChecksumStatus);

    const std::uint32_t end = at + payload.Available;
    if (HasIdentifier(type) && context.Holds(at + 4, 4)) {
        AddIcmpEcho(context, IcmpFamily, at);
        // The test also keeps the unsigned end - at - 8 from wrapping around. What types 13 to 18
        // carry after the sequence number, such as timestamps, is shown here as bytes too.
        if (end > at + 8)
            context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at + 8, end - at - 8, 0);
    } else if (IsError(type) && context.Holds(at + 4, 4)) {
        if (type == 5) {
            context.AddNumber(TFieldKey::IcmpGateway, "Router al que dirigirse", TFieldFormat::IPv4,
                              at + 4, 4);
        } else if (type == 3 && code == 4) {
            // With code 4 the four bytes are split: the first two are unused and the last two hold
            // the MTU. Other codes of type 3 show all four as unused.
            context.Add(TFieldKey::None, "Sin uso", TFieldFormat::Bytes, at + 4, 2, 0);
            const int mtu = context.AddNumber(TFieldKey::IcmpMtu, "MTU del siguiente salto",
                                              TFieldFormat::Decimal, at + 6, 2);
            context.SetUnit(mtu, "bytes");
        } else {
            context.Add(TFieldKey::None, type == 12 ? "Puntero y sin uso" : "Sin uso",
                        TFieldFormat::Bytes, at + 4, 4, 0);
        }
        // The datagram that caused the error, decoded once: an error about an error is not
        // followed further.
        if (end > at + 8 && !quoted) {
            // The group is still open, so the quoted datagram's fields go under this message.
            context.EnterQuote();
            DecodeNetworkLayer(context, at + 8);
            context.LeaveQuote();
        } else if (end > at + 8) {
            context.Add(TFieldKey::None, "Datos citados", TFieldFormat::Bytes, at + 8, end - at - 8,
                        0);
        }
    } else if (end > at + 4) {
        // Other types end here, and so do echoes and errors whose bytes 4 to 7 are not all held:
        // with 6 bytes available, "Datos" covers the last 2.
        context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at + 4, end - at - 4, 0);
    }
    context.Close();
}
