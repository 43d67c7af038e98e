// SPDX-License-Identifier: MIT
#include "servicenames.h"

#include <netdb.h>
#include <netinet/in.h>

QString TServiceNames::Name(std::uint8_t protocol, std::uint16_t port) const
{
    if (protocol != 6 && protocol != 17)
        return QString();
    // The protocol sits above the port's 16 bits, so TCP 53 (393269) and UDP 53 (1114165) have
    // separate entries.
    const std::uint32_t key = (std::uint32_t(protocol) << 16) | port;
    const auto found = names_.constFind(key);
    if (found != names_.constEnd())
        return *found;
    servent entry{};
    servent *result = nullptr;
    char buffer[1024];
    QString name;
    // The call takes the port in network byte order. It can return 0 with a null result when
    // nothing matches, hence both tests.
    if (getservbyport_r(int(htons(port)), protocol == 6 ? "tcp" : "udp", &entry, buffer,
                        sizeof buffer, &result)
            == 0
        && result != nullptr)
        name = QString::fromLocal8Bit(result->s_name);
    // Empty names are stored too, so a port without one is not looked up again.
    names_.insert(key, name);
    return name;
}

QString TServiceNames::Text(std::uint8_t protocol, std::uint16_t port) const
{
    const QString name = Name(protocol, port);
    return name.isEmpty() ? QString::number(port) : name;
}
