// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// An IPv4 socket of the given type and protocol, made in the network namespace `netns` (a
// name under /run/netns) or, when it is empty, in this process's own; -1 on failure. A socket
// stays in the namespace it was made in, whichever thread uses it later.
int SocketInNamespace(const QString &netns, int type, int protocol);
