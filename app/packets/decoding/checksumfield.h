// SPDX-License-Identifier: MIT
#pragma once

#include "fieldkey.h"

#include <cstdint>

class TDecodeContext;
struct TNetworkPayload;

// A checksum's status, with tshark's values.
enum class TChecksumStatus : std::uint8_t {
    Incorrect = 0,
    Correct = 1,
    Unverified = 2,
    None = 3,    // a 0 that says the sender computed none
    Illegal = 4, // a 0 where none is allowed
};

// What the check of a checksum found, and what the pane says beside its value: "correcto", or
// why it was not verified; nothing for an incorrect one, whose value says what it should be.
struct TChecksumVerdict
{
    TChecksumStatus Status = TChecksumStatus::Unverified;
    const char *Meaning = "sin verificar";
    std::uint16_t Expected = 0; // the value an incorrect checksum should carry
};

// The verdict on a carried checksum, against the one worked out for the bytes.
TChecksumVerdict CompareChecksums(std::uint16_t carried, std::uint16_t expected);

// Adds the checksum field `name` (the two bytes at `at`) with its verdict: an incorrect one is a
// problem that says the value it should have. In detail its status goes under it. Returns the
// field, for a problem the caller adds to it.
int AddChecksumField(TDecodeContext &context,
                     TFieldKey key,
                     TFieldKey statusKey,
                     const char *name,
                     std::uint32_t at,
                     const TChecksumVerdict &verdict);

// The checksum of a message that covers the whole message and nothing else (ICMP, IGMP), in
// its bytes 2 and 3. Verified when all of it was received; in a first fragment, it says that the
// message goes on in other fragments.
void AddMessageChecksum(TDecodeContext &context,
                        const TNetworkPayload &payload,
                        TFieldKey key,
                        TFieldKey statusKey);
