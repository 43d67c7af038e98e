// SPDX-License-Identifier: MIT
#include "localaddresses.h"

#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

namespace {

// The IPv6 address the text holds as it stands, with its zone; none for any other text.
std::optional<TIpAddress> ParseIPv6(const QByteArray &text)
{
    // "fe80::1%eth0" is split at index 7 into the address "fe80::1" and the zone "eth0"; without a
    // '%' the whole text is the address.
    const qsizetype percent = text.indexOf('%');
    in6_addr bare{};
    if (inet_pton(AF_INET6, text.left(percent < 0 ? text.size() : percent).constData(), &bare) != 1)
        return std::nullopt;
    TIpAddress address;
    address.Family = AF_INET6;
    std::memcpy(address.Bytes.data(), &bare, 16);
    if (percent >= 0) {
        // A zone is an interface's name or its index, and nothing else.
        const QByteArray zone = text.mid(percent + 1);
        bool number = false;
        const unsigned index = zone.toUInt(&number);
        // Digits are taken as the index itself, without asking whether such an interface exists;
        // other text is looked up as a name, which gives 0 when there is none.
        address.ScopeId = number ? index : if_nametoindex(zone.constData());
        // "fe80::1%" and "fe80::1%0" are refused: a ScopeId of 0 means that no zone was given, so
        // accepting them would drop the zone unnoticed.
        if (zone.isEmpty() || address.ScopeId == 0)
            return std::nullopt;
    }
    return address;
}

// Takes the resolver's first answer of the family and ignores the others. Any failure, from an
// unknown name to an unreachable server, gives none.
std::optional<TIpAddress> ResolveFamily(const QByteArray &text, int family)
{
    addrinfo hints{};
    hints.ai_family = family;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_RAW;
    addrinfo *result = nullptr;
    if (getaddrinfo(text.constData(), nullptr, &hints, &result) != 0)
        return std::nullopt;
    std::optional<TIpAddress> address;
    if (result != nullptr && result->ai_addr != nullptr && result->ai_family == family) {
        TIpAddress found;
        found.Family = family;
        if (family == AF_INET) {
            sockaddr_in inet{};
            // Copied into a structure of the right type instead of casting the pointer; the
            // address bytes stay in network order.
            std::memcpy(&inet, result->ai_addr, sizeof inet);
            std::memcpy(found.Bytes.data(), &inet.sin_addr, 4);
        } else {
            sockaddr_in6 inet6{};
            std::memcpy(&inet6, result->ai_addr, sizeof inet6);
            std::memcpy(found.Bytes.data(), &inet6.sin6_addr, 16);
            found.ScopeId = inet6.sin6_scope_id;
        }
        address = found;
    }
    // Possible here because the address was copied out by value. The early return above has no
    // list to free.
    freeaddrinfo(result);
    return address;
}

} // namespace

bool TIpAddress::IsIPv6() const
{
    return Family == AF_INET6;
}

std::uint32_t TIpAddress::IPv4() const
{
    std::uint32_t address = 0;
    if (Family == AF_INET)
        std::memcpy(&address, Bytes.data(), 4);
    return address;
}

// Gives one entry per address, so an interface with two addresses appears twice. The list is empty
// both when there are none and when the system cannot be asked.
std::vector<LocalAddress> LocalIPv4Addresses()
{
    std::vector<LocalAddress> addresses;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address is listed with a null pointer, which has to be tested
        // before the family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in inet{};
        std::memcpy(&inet, entry->ifa_addr, sizeof inet);
        addresses.push_back({QString::fromLocal8Bit(entry->ifa_name), inet.sin_addr.s_addr});
    }
    freeifaddrs(list);
    return addresses;
}

// Works as LocalIPv4Addresses does, but leaves ScopeId at 0 for every address that is not
// link-local.
std::vector<LocalIPv6Address> LocalIPv6Addresses()
{
    std::vector<LocalIPv6Address> addresses;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6)
            continue;
        sockaddr_in6 inet6{};
        std::memcpy(&inet6, entry->ifa_addr, sizeof inet6);
        LocalIPv6Address address{QString::fromLocal8Bit(entry->ifa_name), {}, 0};
        std::memcpy(address.Address.data(), &inet6.sin6_addr, 16);
        // Only a link-local address needs its zone to say where it is.
        if (IN6_IS_ADDR_LINKLOCAL(&inet6.sin6_addr))
            address.ScopeId = inet6.sin6_scope_id;
        addresses.push_back(address);
    }
    freeifaddrs(list);
    return addresses;
}

std::optional<std::uint32_t> ResolveIPv4(const QString &text)
{
    // The resolver reads a C string: a NUL character would cut the text to another name.
    if (text.contains(QChar(0)))
        return std::nullopt;
    const std::optional<TIpAddress> address = ResolveFamily(text.toLocal8Bit(), AF_INET);
    if (!address)
        return std::nullopt;
    // The value is in network byte order, as InterfaceOwning and DottedText take it.
    return address->IPv4();
}

// A ':' decides the path: such text is parsed and never sent to a name server. Anything else is
// resolved as IPv4 first, so a host with addresses of both families gives its IPv4 one, and IPv6
// is asked for when that fails.
std::optional<TIpAddress> ResolveAddress(const QString &text)
{
    if (text.contains(QChar(0)))
        return std::nullopt;
    const QByteArray bytes = text.toLocal8Bit();
    if (text.contains(u':'))
        return ParseIPv6(bytes); // an IPv6 address or nothing: no host name holds a ':'
    if (std::optional<TIpAddress> inet = ResolveFamily(bytes, AF_INET))
        return inet;
    return ResolveFamily(bytes, AF_INET6);
}

// Both sides are in network byte order, so they compare directly. The first interface with the
// address wins.
std::optional<QString> InterfaceOwning(std::uint32_t address)
{
    for (const LocalAddress &local : LocalIPv4Addresses()) {
        if (local.Address == address)
            return local.Interface;
    }
    return std::nullopt;
}

std::optional<QString> InterfaceOwning(const TIpAddress &address)
{
    if (!address.IsIPv6())
        return InterfaceOwning(address.IPv4());
    for (const LocalIPv6Address &local : LocalIPv6Addresses()) {
        if (local.Address != address.Bytes)
            continue;
        // Without a zone the first interface that has the address is taken. With one, the
        // interface's own index must match: if eth0 and eth1 both have fe80::1, "fe80::1%eth1"
        // gives eth1. The index comes from the name because the listed ScopeId is 0 for addresses
        // that are not link-local.
        if (address.ScopeId == 0
            || address.ScopeId == if_nametoindex(local.Interface.toLocal8Bit().constData()))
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

// Reads 16 bytes from the pointer; an empty zone adds no '%'.
QString IPv6Text(const std::uint8_t *address, const QString &zone)
{
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, address, text, sizeof text);
    QString shown = QString::fromLatin1(text);
    if (!zone.isEmpty())
        shown += u'%' + zone;
    return shown;
}

// The zone appears where ScopeId is set: "fe80::1%eth0", but plain "2001:db8::1".
QString IPv6Text(const LocalIPv6Address &address)
{
    return IPv6Text(address.Address.data(), address.ScopeId != 0 ? address.Interface : QString());
}

QString AddressText(const TIpAddress &address)
{
    if (!address.IsIPv6())
        return DottedText(address.IPv4());
    QString zone;
    if (address.ScopeId != 0) {
        char name[IF_NAMESIZE] = {};
        // An index without an interface, for instance one that has since gone, is shown as its
        // number, which ParseIPv6 accepts again.
        zone = if_indextoname(address.ScopeId, name) != nullptr ? QString::fromLocal8Bit(name)
                                                                : QString::number(address.ScopeId);
    }
    return IPv6Text(address.Bytes.data(), zone);
}
