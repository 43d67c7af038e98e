// SPDX-License-Identifier: MIT
#include "portnames.h"

#include "ipheader.h"
#include "packets/decoding/servicenames.h"

// Maps a TCP or UDP port to its name in the system's services table; PortText builds on that
// lookup.
QString PortServiceName(std::uint8_t protocol, std::uint16_t port)
{
    if (protocol != ipheader::ProtocolTcp && protocol != ipheader::ProtocolUdp)
        return QString();
    const char *name = TServiceNames::System().Name(port, protocol == ipheader::ProtocolTcp
                                                              ? TServiceNames::TTransport::Tcp
                                                              : TServiceNames::TTransport::Udp);
    return name ? QString::fromLatin1(name) : QString();
}

QString PortText(std::uint8_t protocol, std::uint16_t port)
{
    // An empty name covers both an unnamed port and another protocol, so the text falls back to
    // the number in either case.
    const QString name = PortServiceName(protocol, port);
    return name.isEmpty() ? QString::number(port) : name;
}
