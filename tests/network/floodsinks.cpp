// SPDX-License-Identifier: MIT
#include "floodsinks.h"

#include "floodpattern.h"
#include "netnssocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

// Opens a UDP endpoint and a raw socket for the protocol of the short datagrams, both on the same
// address.
FloodSinks::FloodSinks(const char *address, const QString &netns)
    : udp_(address, netns)
{
    raw_ = SocketInNamespace(netns, SOCK_RAW, FloodPattern::ShortProtocol);
    if (raw_ < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    // A raw socket that failed to bind is given up, so IsOpen() reports this too.
    if (bind(raw_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        close(raw_);
        raw_ = -1;
    }
}

FloodSinks::~FloodSinks()
{
    if (raw_ >= 0)
        close(raw_);
}
