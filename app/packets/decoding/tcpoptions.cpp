// SPDX-License-Identifier: MIT
#include "tcpoptions.h"

#include "decodecontext.h"
#include "tcpflowbases.h"

#include <string>

namespace {

// Walks the option bytes of a TCP header one option at a time, adding a nested group of fields for
// each and returning the MSS it met. The two one-byte kinds are handled first; for other kinds the
// length byte is checked against the end of the header and against what the kind allows before a
// value is read. The first option that fails this ends the walk, since where the next one starts
// can no longer be known. SACK edges are made relative with the bases the caller passes in, and
// nothing is kept between calls.
constexpr std::uint8_t EndOfOptions = 0;
constexpr std::uint8_t NoOperation = 1;
constexpr std::uint8_t MaximumSegmentSize = 2;
constexpr std::uint8_t WindowScale = 3;
constexpr std::uint8_t SackPermitted = 4;
constexpr std::uint8_t Sack = 5;
constexpr std::uint8_t Timestamps = 8;

// Knows more kinds than OptionName does, and gives null for the rest, which AddKind passes on to
// SetMeaning.
const char *KindName(std::uint8_t kind)
{
    switch (kind) {
    case EndOfOptions:
        return "fin de la lista de opciones";
    case NoOperation:
        return "sin operación";
    case MaximumSegmentSize:
        return "tamaño máximo de segmento (MSS)";
    case WindowScale:
        return "escala de la ventana";
    case SackPermitted:
        return "SACK permitido";
    case Sack:
        return "acuse selectivo (SACK)";
    case Timestamps:
        return "marcas de tiempo";
    case 28:
        return "tiempo de espera del usuario";
    case 29:
        return "autenticación TCP (TCP-AO)";
    case 30:
        return "TCP multicamino (MPTCP)";
    case 34:
        return "apertura rápida (TFO)";
    default:
        return nullptr;
    }
}

// Titles an option's group. Unlike KindName it never gives null: kinds 28 and 34, for instance,
// share the generic title and are told apart by the meaning on their kind field.
const char *OptionName(std::uint8_t kind)
{
    switch (kind) {
    case EndOfOptions:
        return "Opción TCP: fin de la lista de opciones";
    case NoOperation:
        return "Opción TCP: sin operación";
    case MaximumSegmentSize:
        return "Opción TCP: tamaño máximo de segmento";
    case WindowScale:
        return "Opción TCP: escala de la ventana";
    case SackPermitted:
        return "Opción TCP: SACK permitido";
    case Sack:
        return "Opción TCP: acuse selectivo (SACK)";
    case Timestamps:
        return "Opción TCP: marcas de tiempo";
    default:
        return "Opción TCP";
    }
}

void AddKind(TDecodeContext &context, std::uint32_t at)
{
    const int kind
        = context.AddNumber(TFieldKey::TcpOptionKind, "Tipo", TFieldFormat::Decimal, at, 1);
    context.SetMeaning(kind, KindName(context.U8(at)));
}

// The option's length is what it should be for its kind, or the kind takes any.
bool LengthFits(std::uint8_t kind, std::uint8_t length)
{
    switch (kind) {
    case MaximumSegmentSize:
        return length == 4;
    case WindowScale:
        return length == 3;
    case SackPermitted:
        return length == 2;
    case Sack:
        // Kind and length take two bytes, whole blocks of 8 follow: 10, 18 and 26 pass, while 2
        // (no block) and 12 (a block cut short) do not.
        return length >= 10 && (length - 2) % 8 == 0;
    case Timestamps:
        return length == 10;
    default:
        return true;
    }
}

} // namespace

int DecodeTcpOptions(TDecodeContext &context,
                     std::uint32_t offset,
                     std::uint32_t length,
                     const TTcpBases *bases)
{
    // -1 sets a missing MSS apart from one carried as 0. If the option comes twice, the later
    // value is returned.
    int mss = -1;
    const int group
        = context.Add(TFieldKey::TcpOptions, "Opciones", TFieldFormat::Bytes, offset, length, 0);
    if (context.Detailed())
        context.SetText(group, std::to_string(length) + " bytes");
    // Paired with the Close after the loop, as each Open inside it is with its own; a path that
    // leaves the loop has to close its option first.
    context.Nest();
    const std::uint32_t end = offset + length;
    std::uint32_t at = offset;
    while (at < end) {
        const std::uint8_t kind = context.U8(at);
        // These kinds have no length byte, so the walk moves on by one. The end of options does
        // not stop it: three zero bytes of padding show as three entries.
        if (kind == EndOfOptions || kind == NoOperation) {
            context.Open(OptionName(kind), at, 1);
            AddKind(context, at);
            context.Close();
            ++at;
            continue;
        }
        // A kind in the last byte leaves no room for its length, and reading at + 1 would take a
        // byte from beyond the options.
        if (at + 1 >= end) {
            const int option = context.Open(OptionName(kind), at, 1);
            AddKind(context, at);
            context.Problem(option, TFieldProblem::OptionOverrun,
                            "falta la longitud de la opción: la cabecera termina antes");
            context.Close();
            break;
        }
        const std::uint8_t optionLength = context.U8(at + 1);
        // A length below 2 cannot even cover the kind and length bytes, and 0 would leave `at`
        // where it is and loop forever. Past this test the values below can be read at fixed
        // places.
        if (optionLength < 2 || at + optionLength > end || !LengthFits(kind, optionLength)) {
            const int option = context.Open(OptionName(kind), at, end - at);
            AddKind(context, at);
            const int lengthField = context.AddNumber(TFieldKey::TcpOptionLength, "Longitud",
                                                      TFieldFormat::Decimal, at + 1, 1);
            // An overrun is told before a wrong length: a SACK of 12 with 6 bytes left is reported
            // as running past the header, though 12 does not suit its kind either.
            if (optionLength >= 2 && at + optionLength > end)
                context.Problem(option, TFieldProblem::OptionOverrun,
                                "la opción de " + std::to_string(optionLength)
                                    + " bytes sobrepasa la cabecera: quedan "
                                    + std::to_string(end - at));
            else
                context.Problem(lengthField, TFieldProblem::BadLength,
                                "longitud " + std::to_string(optionLength)
                                    + " imposible para este tipo de opción");
            context.Close();
            break;
        }
        context.Open(OptionName(kind), at, optionLength);
        AddKind(context, at);
        context.AddNumber(TFieldKey::TcpOptionLength, "Longitud", TFieldFormat::Decimal, at + 1, 1);
        switch (kind) {
        case MaximumSegmentSize: {
            const int field
                = context.AddNumber(TFieldKey::TcpMss, "MSS", TFieldFormat::Decimal, at + 2, 2);
            context.SetUnit(field, "bytes");
            mss = context.U16(at + 2);
            break;
        }
        case WindowScale: {
            // The shift is shown as carried and only the multiplier is capped: 7 gives 128, while
            // 15 stays 15 but gives 16384.
            const std::uint8_t shift = context.U8(at + 2);
            context.AddNumber(TFieldKey::TcpWindowScaleShift, "Desplazamiento",
                              TFieldFormat::Decimal, at + 2, 1);
            // As tshark gives it: 2 to the shift, the shift kept at 14 at most.
            context.Add(TFieldKey::TcpWindowScaleMultiplier, "Multiplicador", TFieldFormat::Decimal,
                        at + 2, 1, std::uint64_t(1) << (shift > 14 ? 14 : shift));
            break;
        }
        case Sack:
            for (std::uint32_t block = at + 2; block + 8 <= at + optionLength; block += 8) {
                const std::uint32_t left = context.U32(block);
                const std::uint32_t right = context.U32(block + 4);
                // SACK blocks name bytes of the opposite direction, hence AckBase. Without a base
                // the edges stay raw. The unsigned subtraction survives sequence wraparound: edge
                // 5 with base 4294967290 gives 11.
                const std::uint32_t base = bases != nullptr ? bases->AckBase : 0;
                context.Add(TFieldKey::TcpSackLeft, "Borde izquierdo", TFieldFormat::Decimal, block,
                            4, left - base);
                context.Add(TFieldKey::TcpSackRight, "Borde derecho", TFieldFormat::Decimal,
                            block + 4, 4, right - base);
            }
            break;
        case Timestamps:
            context.AddNumber(TFieldKey::TcpTimestampValue, "Valor (TSval)", TFieldFormat::Decimal,
                              at + 2, 4);
            context.AddNumber(TFieldKey::TcpTimestampEcho, "Eco (TSecr)", TFieldFormat::Decimal,
                              at + 6, 4);
            break;
        case SackPermitted:
            break;
        default:
            // A length of 2 carries no data, so no empty field is added.
            if (optionLength > 2)
                context.Add(TFieldKey::None, "Datos", TFieldFormat::Bytes, at + 2,
                            optionLength - 2u, 0);
            break;
        }
        context.Close();
        at += optionLength;
    }
    context.Close();
    return mss;
}
