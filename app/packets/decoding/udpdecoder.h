// SPDX-License-Identifier: MIT
#pragma once

class TDecodeContext;
struct TNetworkPayload;

// A UDP datagram: ports (with their service names), length, checksum (verified; "ninguno"
// when 0), then what it carries by port: DNS on port 53, bytes otherwise.
void DecodeUdp(TDecodeContext &context, const TNetworkPayload &payload);
