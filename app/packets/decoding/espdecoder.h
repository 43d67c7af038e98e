// SPDX-License-Identifier: MIT
#pragma once

class TDecodeContext;
struct TNetworkPayload;

// An ESP header: its security parameters index and sequence number; what follows is
// encrypted and is shown as bytes.
void DecodeEsp(TDecodeContext &context, const TNetworkPayload &payload);
