// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// The differentiated-services byte of both IP versions (IPv4's DS field, IPv6's traffic
// class): the meaning of its code point and of its ECN bits, in Spanish.
const char *DscpName(unsigned dscp); // nullptr for a code point with no name
const char *EcnName(unsigned ecn);
// "0x00 (DSCP CS0, predeterminado; ECN Not-ECT, sin ECN)": the byte as `digits` hex digits,
// and what its parts mean.
std::string DsFieldText(std::uint32_t value, int digits);
