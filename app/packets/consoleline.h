// SPDX-License-Identifier: MIT
#pragma once

#include "packetfields.h"
#include "packettexts.h"

#include <string>

// The console mode's line for a datagram: the packet list's seven texts, tab-separated, in
// UTF-8, ending in a line feed; byte for byte the list's texts joined by tabs. Made without a
// QString per field, and with the local time worked out once per second of capture time, so
// that listing a large file costs little more than reading it.
class TConsoleLineFormat
{
public:
    void Append(std::string &out, const PacketFields &fields);

private:
    TArrivalTimeText time_;
};
