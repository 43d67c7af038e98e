// SPDX-License-Identifier: MIT
#include "transportchecksum.h"

#include "checksumfield.h"
#include "decodecontext.h"
#include "internetchecksum.h"

namespace {

// Judges the checksum of a TCP or UDP segment and adds it as a field with its status. Cases that
// rule out a check are tried first: a zero with a special meaning, fragments, offload, missing
// bytes. Otherwise the sum starts from the pseudo-header built here for the address family, goes
// on over the segment, and the result is compared with the carried value. A mismatch gets a second
// look, in case the field holds just the pseudo-header's sum.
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
        // For 70000 (0x11170) the low word 0x1170 is already in bytes 10 and 11, and 0x0001 goes
        // here; the order of words does not change the sum.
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
    // Branches that set only Meaning leave the status at its default, as does a context that does
    // not verify checksums.
    TChecksumVerdict verdict;
    if (checksum.ZeroMeansNone && carried == 0) {
        verdict = {TChecksumStatus::None, "ninguno"};
    } else if (checksum.ZeroIllegal && carried == 0) {
        verdict = {TChecksumStatus::Illegal, nullptr};
    } else if (payload.Fragmented) {
        verdict.Meaning = "sin verificar: lo que cubre sigue en otros fragmentos";
    } else if (payload.Offloaded) {
        verdict.Meaning = "sin verificar: descarga de segmentación, la tarjeta de red lo calcula";
    } else if (!context.Holds(payload.Offset, checksum.SegmentLength)) {
        verdict.Meaning = "sin verificar: faltan bytes de lo que cubre";
    } else if (context.VerifiesChecksums()) {
        const std::uint64_t pseudo = PseudoHeaderSum(payload, checksum.SegmentLength);
        // Reads straight from the packet's bytes, so the Holds test has to come before it. The
        // last argument is the field's place within the segment, not within the packet.
        const std::uint64_t sum
            = OnesComplementAddAround(pseudo, context.Bytes() + payload.Offset,
                                      checksum.SegmentLength, checksum.At - payload.Offset);
        std::uint16_t expected = ChecksumOf(sum);
        if (checksum.ZeroMeansNone && expected == 0)
            expected = 0xFFFF; // UDP sends a computed 0 as all ones
        verdict = CompareChecksums(carried, expected);
        // Tried only after a mismatch, so a correct checksum that happens to equal the
        // pseudo-header's sum stays correct.
        if (verdict.Status == TChecksumStatus::Incorrect && carried == FoldSum(pseudo))
            verdict = {TChecksumStatus::Unverified,
                       "sin verificar: aún por calcular, solo lleva la suma de la "
                       "pseudocabecera (captura anterior a la descarga de la suma)"};
    }
    const int field = AddChecksumField(context, checksum.Key, checksum.StatusKey, "Suma de control",
                                       checksum.At, verdict);
    if (verdict.Status == TChecksumStatus::Illegal)
        context.Problem(field, TFieldProblem::BadChecksum,
                        "0 no es válido: sobre IPv6, UDP ha de llevar suma de control");
}
