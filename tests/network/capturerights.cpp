// SPDX-License-Identifier: MIT
#include "capturerights.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <sys/socket.h>
#include <unistd.h>

// Tries the right out by opening a packet socket and closing it again unused.
bool HaveCaptureRights()
{
    const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
