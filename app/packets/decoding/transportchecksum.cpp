// SPDX-License-Identifier: MIT
#include "transportchecksum.h"

#include "decodecontext.h"
#include "fieldtext.h"
#include "internetchecksum.h"

namespace {

std::uint64_t PseudoHeaderSum(const TNetworkPayload &payload, std::uint32_t length)
{
    std::uint8_t header[40] = {};
    std::size_t size = 0;
    if (payload.Family == 6) {
        for (int i = 0; i < 16; ++i) {
            header[i] = payload.Source[std::size_t(i)];
            header[16 + i] = payload.Destination[std::size_t(i)];
        }
        header[32] = std::uint8_t(length >> 24);
        header[33] = std::uint8_t(length >> 16);
        header[34] = std::uint8_t(length >> 8);
        header[35] = std::uint8_t(length);
        header[39] = payload.Protocol;
        size = 40;
    } else {
        for (int i = 0; i < 4; ++i) {
            header[i] = payload.Source[std::size_t(i)];
            header[4 + i] = payload.Destination[std::size_t(i)];
        }
        header[9] = payload.Protocol;
        // A length above 16 bits (a large offload datagram) is summed as two words.
        header[10] = std::uint8_t(length >> 8);
        header[11] = std::uint8_t(length);
        size = 12;
        if (length > 0xFFFF) {
            header[12] = std::uint8_t(length >> 24);
            header[13] = std::uint8_t(length >> 16);
            size = 14;
        }
    }
    return OnesComplementAdd(0, header, size);
}

} // namespace

void AddTransportChecksum(TDecodeContext &context,
                          const TNetworkPayload &payload,
                          const TTransportChecksum &checksum)
{
    const std::uint16_t carried = context.U16(checksum.At);
    const int field
        = context.AddNumber(checksum.Key, "Checksum", TFieldFormat::Hex, checksum.At, 2);
    int status = 2;
    const char *meaning = "sin verificar";
    if (checksum.ZeroMeansNone && carried == 0) {
        status = 3;
        meaning = "ninguno";
    } else if (checksum.ZeroIllegal && carried == 0) {
        status = 4;
        meaning = nullptr;
        context.Problem(field, TFieldProblem::BadChecksum,
                        "0 no es válido: sobre IPv6, UDP ha de llevar suma de control");
    } else if (payload.Fragmented) {
        meaning = "sin verificar: lo que cubre sigue en otros fragmentos";
    } else if (payload.Offloaded) {
        meaning = "sin verificar: descarga de segmentación, la tarjeta de red lo calcula";
    } else if (!context.Holds(payload.Offset, checksum.SegmentLength)) {
        meaning = "sin verificar: faltan bytes de lo que cubre";
    } else if (context.VerifiesChecksums()) {
        const std::uint64_t pseudo = PseudoHeaderSum(payload, checksum.SegmentLength);
        const std::uint8_t *segment = context.Bytes() + payload.Offset;
        const std::uint32_t before = checksum.At - payload.Offset;
        std::uint64_t sum = OnesComplementAdd(pseudo, segment, before);
        sum = OnesComplementAdd(sum, segment + before + 2, checksum.SegmentLength - before - 2);
        std::uint16_t expected = ChecksumOf(sum);
        if (checksum.ZeroMeansNone && expected == 0)
            expected = 0xFFFF; // UDP sends a computed 0 as all ones
        if (expected == carried) {
            status = 1;
            meaning = "correcto";
        } else if (carried == FoldSum(pseudo)) {
            meaning = "sin verificar: aún por calcular, solo lleva la suma de la "
                      "pseudocabecera (captura anterior a la descarga de la suma)";
        } else {
            status = 0;
            meaning = nullptr;
            std::string detail = "incorrecto, debería ser ";
            AppendHex(detail, expected, 4);
            if (context.Detailed()) {
                std::string shown;
                AppendHex(shown, carried, 4);
                context.SetText(field, shown + " (" + detail + ")");
            }
            context.Problem(field, TFieldProblem::BadChecksum, detail);
        }
    }
    context.SetMeaning(field, meaning);
    if (context.Detailed()) {
        context.Nest();
        const int statusField
            = context.Add(checksum.StatusKey, "Estado del checksum", TFieldFormat::Decimal,
                          checksum.At, 0, std::uint64_t(status));
        static const char *const Statuses[5]
            = {"incorrecto", "correcto", "sin verificar", "ninguno", "no válido"};
        context.SetMeaning(statusField, Statuses[status]);
        context.Close();
    }
}
