// SPDX-License-Identifier: MIT
#include "namelookup.h"

#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

namespace {

// The calling thread's resolver state (glibc keeps one per thread), made once with a short
// time limit.
void LimitThisThreadsResolver()
{
    thread_local bool limited = false;
    if (limited)
        return;
    if (res_init() == 0) {
        _res.retrans = 2; // seconds a name server is waited for
        _res.retry = 1;   // one try
    }
    limited = true;
}

} // namespace

QString TSystemNameLookup::HostName(const TNetAddress &address)
{
    LimitThisThreadsResolver();
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (address.Family == TNetAddress::FamilyIPv4) {
        auto *inet = reinterpret_cast<sockaddr_in *>(&storage);
        inet->sin_family = AF_INET;
        std::memcpy(&inet->sin_addr, address.Bytes.data(), 4);
        size = sizeof(sockaddr_in);
    } else if (address.Family == TNetAddress::FamilyIPv6) {
        auto *inet6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        inet6->sin6_family = AF_INET6;
        std::memcpy(&inet6->sin6_addr, address.Bytes.data(), 16);
        size = sizeof(sockaddr_in6);
    } else {
        return QString();
    }
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&storage), size, host, sizeof host, nullptr,
                    0, NI_NAMEREQD)
        != 0)
        return QString();
    return QString::fromUtf8(host);
}
