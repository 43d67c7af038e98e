// SPDX-License-Identifier: MIT
#pragma once

// True when this process may open packet sockets (root or CAP_NET_RAW).
bool HaveCaptureRights();
