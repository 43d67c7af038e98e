// SPDX-License-Identifier: MIT
#include "ipheader.h"

// Finds a protocol's name by walking ProtocolNames, with an overload that adds ICMPv6 for version
// 6; unnamed numbers give "", never null.
const char *ProtocolNameOf(std::uint8_t protocol)
{
    for (const TProtocolName &entry : ProtocolNames) {
        if (entry.Number == protocol)
            return entry.Name;
    }
    return "";
}

const char *ProtocolNameOf(std::uint8_t protocol, int version)
{
    if (version == 6 && protocol == 58)
        return "ICMPv6";
    return ProtocolNameOf(protocol);
}
