// SPDX-License-Identifier: MIT
#include "localaddresses.h"

#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

// Asks the system for this machine's IPv4 addresses and turns text into an address and back.
// Addresses are held in network byte order throughout, so those from the resolver and from the
// interface list compare directly. A failed lookup gives an empty list or no value rather than an
// error.
std::vector<LocalAddress> LocalIPv4Addresses()
{
    std::vector<LocalAddress> addresses;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in inet{};
        // Copying avoids reading a generic sockaddr through a pointer to another type.
        std::memcpy(&inet, entry->ifa_addr, sizeof inet);
        addresses.push_back({QString::fromLocal8Bit(entry->ifa_name), inet.sin_addr.s_addr});
    }
    freeifaddrs(list);
    return addresses;
}

std::optional<std::uint32_t> ResolveIPv4(const QString &text)
{
    // The resolver reads a C string: a NUL character would cut the text to another name.
    if (text.contains(QChar(0)))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from repeating each address for every type.
    hints.ai_socktype = SOCK_RAW;
    addrinfo *result = nullptr;
    if (getaddrinfo(text.toLocal8Bit().constData(), nullptr, &hints, &result) != 0)
        return std::nullopt;
    std::optional<std::uint32_t> address;
    // Only the first result is used, even when the name has several addresses.
    if (result != nullptr && result->ai_addr != nullptr && result->ai_family == AF_INET) {
        sockaddr_in inet{};
        std::memcpy(&inet, result->ai_addr, sizeof inet);
        address = inet.sin_addr.s_addr;
    }
    freeaddrinfo(result);
    return address;
}

// The first match wins if several interfaces carry the address.
std::optional<QString> InterfaceOwning(std::uint32_t address)
{
    for (const LocalAddress &local : LocalIPv4Addresses()) {
        if (local.Address == address)
            return local.Interface;
    }
    return std::nullopt;
}

QString DottedText(std::uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr inet{};
    inet.s_addr = address;
    inet_ntop(AF_INET, &inet, text, sizeof text);
    return QString::fromLatin1(text);
}
