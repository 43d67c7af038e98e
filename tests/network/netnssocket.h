// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <sys/socket.h>

// A socket of the given type and protocol (IPv4 unless another family is asked for), made in
// the network namespace `netns` (a name under /run/netns) or, when it is empty, in this
// process's own; -1 on failure. A socket stays in the namespace it was made in, whichever
// thread uses it later.
int SocketInNamespace(const QString &netns, int type, int protocol, int family = AF_INET);
