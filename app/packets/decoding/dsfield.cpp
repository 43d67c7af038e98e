// SPDX-License-Identifier: MIT
#include "dsfield.h"

#include "fieldtext.h"

#include <string>

// Turns the differentiated-services byte into readable text. DsFieldText splits the byte into its
// upper six bits, named by DscpName, and its lower two, named by EcnName, and joins both names to
// the hex form. DscpName knows a fixed set of code points and returns nullptr for the rest, so a
// caller must test its result before building a string from it. The returned names are string
// literals, so nobody frees them.
const char *DscpName(unsigned dscp)
{
    switch (dscp) {
    case 0:
        return "CS0, predeterminado";
    case 1:
        return "LE, menor esfuerzo";
    case 8:
        return "CS1";
    case 10:
        return "AF11";
    case 12:
        return "AF12";
    case 14:
        return "AF13";
    case 16:
        return "CS2";
    case 18:
        return "AF21";
    case 20:
        return "AF22";
    case 22:
        return "AF23";
    case 24:
        return "CS3";
    case 26:
        return "AF31";
    case 28:
        return "AF32";
    case 30:
        return "AF33";
    case 32:
        return "CS4";
    case 34:
        return "AF41";
    case 36:
        return "AF42";
    case 38:
        return "AF43";
    case 40:
        return "CS5";
    case 44:
        return "VOICE-ADMIT";
    case 46:
        return "EF, reenvío acelerado";
    case 48:
        return "CS6";
    case 56:
        return "CS7";
    default:
        return nullptr;
    }
}

const char *EcnName(unsigned ecn)
{
    // Indexed by the raw two bits, so the order matters: 1 is ECT(1) and 2 is ECT(0), not the
    // other way round.
    static const char *const Names[4]
        = {"Not-ECT, sin ECN", "ECT(1)", "ECT(0)", "CE, congestión experimentada"};
    // The mask keeps the index within 0 to 3 whatever the caller passes.
    return Names[ecn & 3];
}

std::string DsFieldText(std::uint32_t value, int digits)
{
    // For 0xB8 the code point is 184 >> 2 = 46 (EF) and the ECN bits are 0. Bits above the low
    // byte do not reach either part.
    const unsigned ds = value & 0xFF;
    std::string text;
    // Writes the unmasked value, so `digits` alone decides how much of it is seen.
    AppendHex(text, value, digits);
    const char *dscp = DscpName(ds >> 2);
    text += " (DSCP ";
    // A code point with no name is shown as its number: 0x14 gives "DSCP 5".
    text += dscp != nullptr ? std::string(dscp) : std::to_string(ds >> 2);
    text += "; ECN ";
    text += EcnName(ds & 3);
    text += ')';
    return text;
}
