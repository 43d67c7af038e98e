// SPDX-License-Identifier: MIT
#include "netaddress.h"

#include "capture/localaddresses.h"

#include <QList>

#include <cstring>

#include <arpa/inet.h>

// Builds addresses from raw bytes or column text and gives them back as text, number or hash. IPv4
// values are moved by memcpy alone, so they stay in network order whatever the machine's byte
// order. Equality and Hash take in all 16 bytes, so the 12 that IPv4 does not use must stay zero.
TNetAddress TNetAddress::IPv4(std::uint32_t address)
{
    TNetAddress value;
    value.Family = FamilyIPv4;
    std::memcpy(value.Bytes.data(), &address, sizeof address);
    return value;
}

TNetAddress TNetAddress::IPv6(const std::array<std::uint8_t, 16> &address)
{
    TNetAddress value;
    value.Family = FamilyIPv6;
    value.Bytes = address;
    return value;
}

TNetAddress TNetAddress::FromText(QStringView text)
{
    if (text.contains(u':')) {
        // inet_pton reads a C string: nothing outside ASCII, no NUL.
        for (const QChar c : text) {
            if (c.unicode() == 0 || c.unicode() >= 0x80)
                return TNetAddress();
        }
        std::array<std::uint8_t, 16> bytes{};
        if (inet_pton(AF_INET6, text.toLatin1().constData(), bytes.data()) != 1)
            return TNetAddress();
        return IPv6(bytes);
    }
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4)
        return TNetAddress();
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        // The first-character test refuses a sign or space before the digits, whatever toUInt
        // makes of it.
        if (!ok || value > 255 || parts[i].isEmpty() || !parts[i][0].isDigit())
            return TNetAddress();
        bytes[i] = std::uint8_t(value);
    }
    std::uint32_t address;
    std::memcpy(&address, bytes, sizeof address);
    return IPv4(address);
}

std::uint32_t TNetAddress::IPv4Address() const
{
    // The family is not checked here: for an IPv6 address this would be merely its first four
    // bytes.
    std::uint32_t address;
    std::memcpy(&address, Bytes.data(), sizeof address);
    return address;
}

QString TNetAddress::Text() const
{
    if (Family == FamilyIPv6)
        return IPv6Text(Bytes.data());
    return Family == FamilyIPv4 ? DottedText(IPv4Address()) : QString();
}

std::size_t TNetAddress::Hash() const
{
    // Two 64-bit halves mixed by multiplication: addresses that differ in any byte (most often
    // the last ones) land far apart.
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, Bytes.data(), sizeof low);
    std::memcpy(&high, Bytes.data() + sizeof low, sizeof high);
    // The family goes into the top bits, so equal bytes of different families enter the mix as
    // different values.
    std::uint64_t hash = (low ^ (std::uint64_t(Family) << 59)) * 0x9E3779B97F4A7C15ULL;
    // Multiplication carries differences only upwards; the shifts bring them back down to the low
    // bits, which hash tables commonly use.
    hash ^= hash >> 29;
    hash = (hash ^ high) * 0xBF58476D1CE4E5B9ULL;
    return std::size_t(hash ^ (hash >> 32));
}
