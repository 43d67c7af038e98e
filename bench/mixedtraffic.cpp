// SPDX-License-Identifier: MIT
#include "mixedtraffic.h"

#include <pcap/pcap.h>

#include <cstring>
#include <initializer_list>

namespace {

void Put16(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = std::uint8_t(value >> 8);
    bytes[at + 1] = std::uint8_t(value);
}

void Put32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value)
{
    Put16(bytes, at, value >> 16);
    Put16(bytes, at + 2, value & 0xFFFF);
}

// Appends bytes one by one (an initializer list inserted whole makes GCC 12 warn falsely).
void Append(std::vector<std::uint8_t> &bytes, std::initializer_list<std::uint8_t> more)
{
    for (const std::uint8_t byte : more)
        bytes.push_back(byte);
}

std::uint16_t Checksum(const std::uint8_t *bytes, std::size_t length, std::uint32_t sum = 0)
{
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += std::uint32_t(bytes[i] << 8 | bytes[i + 1]);
    if (length % 2)
        sum += std::uint32_t(bytes[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

// An IPv4 header of 20 bytes before `payload`, checksums of the header and of TCP, UDP or
// ICMP filled in.
std::vector<std::uint8_t> Datagram(std::uint8_t protocol,
                                   std::uint32_t source,
                                   std::uint32_t destination,
                                   std::vector<std::uint8_t> payload,
                                   std::uint8_t ttl)
{
    std::vector<std::uint8_t> bytes(20);
    bytes[0] = 0x45;
    Put16(bytes, 2, std::uint32_t(20 + payload.size()));
    Put16(bytes, 6, 0x4000);
    bytes[8] = ttl;
    bytes[9] = protocol;
    Put32(bytes, 12, source);
    Put32(bytes, 16, destination);
    Put16(bytes, 10, Checksum(bytes.data(), 20));
    std::uint32_t pseudo = (source >> 16) + (source & 0xFFFF) + (destination >> 16)
                           + (destination & 0xFFFF) + protocol + std::uint32_t(payload.size());
    if (protocol == 6) {
        Put16(payload, 16, Checksum(payload.data(), payload.size(), pseudo));
    } else if (protocol == 17) {
        const std::uint16_t sum = Checksum(payload.data(), payload.size(), pseudo);
        Put16(payload, 6, sum == 0 ? 0xFFFF : sum);
    } else if (protocol == 1) {
        Put16(payload, 2, Checksum(payload.data(), payload.size()));
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<std::uint8_t> Tcp(std::uint16_t from,
                              std::uint16_t to,
                              std::uint32_t sequence,
                              std::uint32_t ack,
                              int flags,
                              const std::vector<std::uint8_t> &options,
                              std::size_t payload)
{
    std::vector<std::uint8_t> segment(20 + options.size() + payload, 0);
    Put16(segment, 0, from);
    Put16(segment, 2, to);
    Put32(segment, 4, sequence);
    Put32(segment, 8, ack);
    Put16(segment, 12, std::uint32_t((5 + options.size() / 4) << 12 | flags));
    Put16(segment, 14, 502);
    std::memcpy(segment.data() + 20, options.data(), options.size());
    for (std::size_t i = 0; i < payload; ++i)
        segment[20 + options.size() + i] = std::uint8_t('a' + i % 26);
    return segment;
}

std::vector<std::uint8_t> DnsName(int cycle)
{
    const std::string name = "www" + std::to_string(cycle % 1000) + ".ejemplo.org";
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t dot = name.find('.', start);
        if (dot == std::string::npos)
            dot = name.size();
        bytes.push_back(std::uint8_t(dot - start));
        bytes.insert(bytes.end(), name.begin() + std::ptrdiff_t(start),
                     name.begin() + std::ptrdiff_t(dot));
        start = dot + 1;
    }
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> Dns(int cycle, bool answer)
{
    std::vector<std::uint8_t> message(12, 0);
    Put16(message, 0, std::uint32_t(cycle & 0xFFFF));
    Put16(message, 2, answer ? 0x8180 : 0x0100);
    Put16(message, 4, 1);
    Put16(message, 6, answer ? 1 : 0);
    const std::vector<std::uint8_t> name = DnsName(cycle);
    message.insert(message.end(), name.begin(), name.end());
    Append(message, {0, 1, 0, 1});
    if (answer)
        Append(message, {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 1, 0x2c, 0, 4, 93, 184, 216,
                         std::uint8_t(cycle % 250)});
    std::vector<std::uint8_t> udp(8 + message.size(), 0);
    Put16(udp, 0, answer ? 53 : std::uint32_t(40000 + cycle % 20000));
    Put16(udp, 2, answer ? std::uint32_t(40000 + cycle % 20000) : 53);
    Put16(udp, 4, std::uint32_t(udp.size()));
    std::memcpy(udp.data() + 8, message.data(), message.size());
    return udp;
}

std::vector<std::uint8_t> Echo(int cycle, bool reply)
{
    std::vector<std::uint8_t> message(8 + 56, 0);
    message[0] = reply ? 0 : 8;
    Put16(message, 4, std::uint32_t(cycle & 0xFFFF));
    Put16(message, 6, 1);
    for (std::size_t i = 8; i < message.size(); ++i)
        message[i] = std::uint8_t(i);
    return message;
}

} // namespace

std::vector<std::uint8_t> MixedDatagram(int n, std::int64_t &timestampUs)
{
    timestampUs = 1700000000LL * 1000000 + std::int64_t(n) * 1000;
    const int cycle = n / 20;
    const int step = n % 20;
    const std::uint32_t host = 0x0A000000u | std::uint32_t(cycle % 250 + 2);   // 10.0.0.x
    const std::uint32_t server = 0x5DB8D800u | std::uint32_t(cycle % 200 + 1); // 93.184.216.y
    const std::uint32_t resolver = 0x0A000001u;                                // 10.0.0.1
    const std::uint16_t port = std::uint16_t(40000 + cycle % 20000);
    const std::uint32_t clientStart = 1000000u + std::uint32_t(cycle) * 7919u;
    const std::uint32_t serverStart = 3000000000u + std::uint32_t(cycle) * 104729u;
    static const std::vector<std::uint8_t> synOptions
        = {2, 4, 0x05, 0xb4, 4, 2, 8, 10, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 3, 7};
    switch (step) {
    case 0:
        return Datagram(6, host, server, Tcp(port, 443, clientStart, 0, 0x002, synOptions, 0), 64);
    case 1:
        return Datagram(6, server, host,
                        Tcp(443, port, serverStart, clientStart + 1, 0x012, synOptions, 0), 56);
    case 16:
        return Datagram(17, host, resolver, Dns(cycle, false), 64);
    case 17:
        return Datagram(17, resolver, host, Dns(cycle, true), 64);
    case 18:
        return Datagram(1, host, server, Echo(cycle, false), 64);
    case 19:
        return Datagram(1, server, host, Echo(cycle, true), 56);
    default:
        break;
    }
    // Steps 2 to 15: the server's segments, each acknowledged by the next step's.
    const int segment = (step - 2) / 2;
    if (step % 2 == 0)
        return Datagram(6, server, host,
                        Tcp(443, port, serverStart + 1 + std::uint32_t(segment) * 400,
                            clientStart + 1, 0x018, {}, 400),
                        56);
    return Datagram(6, host, server,
                    Tcp(port, 443, clientStart + 1,
                        serverStart + 1 + std::uint32_t(segment + 1) * 400, 0x010, {}, 0),
                    64);
}

bool WriteMixedCapture(const std::string &path, int count)
{
    pcap_t *dead = pcap_open_dead(DLT_RAW, 65535);
    pcap_dumper_t *dumper = pcap_dump_open(dead, path.c_str());
    if (dumper == nullptr) {
        pcap_close(dead);
        return false;
    }
    for (int n = 0; n < count; ++n) {
        std::int64_t timestampUs = 0;
        const std::vector<std::uint8_t> bytes = MixedDatagram(n, timestampUs);
        pcap_pkthdr header{};
        header.ts.tv_sec = time_t(timestampUs / 1000000);
        header.ts.tv_usec = suseconds_t(timestampUs % 1000000);
        header.caplen = header.len = bpf_u_int32(bytes.size());
        pcap_dump(reinterpret_cast<u_char *>(dumper), &header, bytes.data());
    }
    const bool ok = pcap_dump_flush(dumper) == 0;
    pcap_dump_close(dumper);
    pcap_close(dead);
    return ok;
}
