// SPDX-License-Identifier: MIT
#include "checksumfield.h"

#include "decodecontext.h"
#include "fieldtext.h"
#include "internetchecksum.h"

#include <string>

// Judges a received checksum against the one worked out for the bytes and adds it as a field with
// that verdict. AddMessageChecksum starts from an unverified verdict, replaces it when the whole
// message can be summed, and hands it to AddChecksumField, which turns an incorrect one into a
// problem. That problem reaches the summary even when no tree is built, while the texts on the
// field and the nested status are made for a tree alone.
TChecksumVerdict CompareChecksums(std::uint16_t carried, std::uint16_t expected)
{
    if (expected == carried)
        return {TChecksumStatus::Correct, "correcto", expected};
    return {TChecksumStatus::Incorrect, nullptr, expected};
}

int AddChecksumField(TDecodeContext &context,
                     TFieldKey key,
                     TFieldKey statusKey,
                     const char *name,
                     std::uint32_t at,
                     const TChecksumVerdict &verdict)
{
    const int field = context.AddNumber(key, name, TFieldFormat::Hex, at, 2);
    if (verdict.Status == TChecksumStatus::Incorrect) {
        std::string detail = "incorrecto, debería ser ";
        AppendHex(detail, verdict.Expected, 4);
        if (context.Detailed()) {
            std::string shown;
            AppendHex(shown, context.U16(at), 4);
            context.SetText(field, shown + " (" + detail + ")");
        }
        context.Problem(field, TFieldProblem::BadChecksum, detail);
    }
    context.SetMeaning(field, verdict.Meaning);
    if (context.Detailed()) {
        context.Nest();
        const int statusField
            = context.Add(statusKey, "Estado de la suma de control", TFieldFormat::Decimal, at, 0,
                          std::uint64_t(verdict.Status));
        // Indexed by the status's value, so the order must follow TChecksumStatus: 0 gives
        // "incorrecto", 4 gives "no válido".
        static const char *const Statuses[5]
            = {"incorrecto", "correcto", "sin verificar", "ninguno", "no válido"};
        context.SetMeaning(statusField, Statuses[std::size_t(verdict.Status)]);
        context.Close();
    }
    return field;
}

void AddMessageChecksum(TDecodeContext &context,
                        const TNetworkPayload &payload,
                        TFieldKey key,
                        TFieldKey statusKey)
{
    const std::uint32_t at = payload.Offset;
    TChecksumVerdict verdict{TChecksumStatus::Unverified,
                             payload.Fragmented
                                 ? "sin verificar: el mensaje sigue en otros fragmentos"
                                 : "sin verificar: faltan bytes del mensaje"};
    // A sum over part of the message would call a good checksum wrong, so a fragment or a cut
    // message keeps the unverified verdict and its reason.
    if (!payload.Fragmented && context.Holds(at, payload.Length) && context.VerifiesChecksums()) {
        const std::uint64_t sum
            = OnesComplementAddAround(0, context.Bytes() + at, payload.Length, 2);
        verdict = CompareChecksums(context.U16(at + 2), ChecksumOf(sum));
    }
    AddChecksumField(context, key, statusKey, "Suma de control", at + 2, verdict);
}
