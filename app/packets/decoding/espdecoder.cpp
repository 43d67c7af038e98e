// SPDX-License-Identifier: MIT
#include "espdecoder.h"

#include "decodecontext.h"

// Decodes the clear part of an ESP packet into a tree node: two 4-byte numbers, then the remaining
// bytes as one opaque field. The node opened at the start is closed on both ways out, the
// short-header return and the normal end. When the context says the packet is quoted, the same
// fields are added, but the summary is left alone and a short header is not reported as a problem.
void DecodeEsp(TDecodeContext &context, const TNetworkPayload &payload)
{
    const bool quoted = context.Quoted();
    const std::uint32_t at = payload.Offset;
    const int root = context.Open("Carga de seguridad encapsulada (ESP)", at, payload.Available);
    // Set before the length check, so a packet with a cut header still counts as ESP in the
    // summary, with its SPI left unset here.
    if (!quoted)
        context.Summary().Transport = TDatagramSummary::TTransport::Esp;
    // Both numbers and the U32 read below lie within these 8 bytes, so nothing is read until they
    // are known to be held.
    if (!context.Holds(at, 8)) {
        if (!quoted)
            context.Problem(root, TFieldProblem::MissingBytes,
                            "la cabecera ESP es más corta que sus 8 bytes");
        context.Close();
        return;
    }
    context.AddNumber(TFieldKey::EspSpi, "Índice de parámetros de seguridad (SPI)",
                      TFieldFormat::Hex, at, 4);
    context.AddNumber(TFieldKey::EspSequence, "Número de secuencia", TFieldFormat::Decimal, at + 4,
                      4);
    if (!quoted)
        context.Summary().EspSpi = context.U32(at);
    // The test keeps the subtraction from wrapping below zero and avoids an empty field. With 100
    // bytes available, 92 are shown, starting at offset 8.
    if (payload.Available > 8)
        context.Add(TFieldKey::None, "Datos cifrados", TFieldFormat::Bytes, at + 8,
                    payload.Available - 8, 0);
    context.Close();
}
