// SPDX-License-Identifier: MIT
#include "udpflood.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace udpflood {

namespace {

// Datagrams handed to the kernel per sendmmsg call; also the number of payload slots Send
// prepares.
constexpr int Batch = 256;

// The family's loopback address with the port, and its length.
socklen_t Loopback(Family family, std::uint16_t port, sockaddr_storage &address)
{
    address = {};
    if (family == Family::IPv6) {
        auto &six = reinterpret_cast<sockaddr_in6 &>(address);
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        six.sin6_addr = in6addr_loopback;
        return sizeof six;
    }
    auto &four = reinterpret_cast<sockaddr_in &>(address);
    four.sin_family = AF_INET;
    four.sin_port = htons(port);
    four.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof four;
}

void PutSequence(std::uint8_t *payload, std::uint32_t sequence)
{
    // Big-endian, so 258 is stored as 00 00 01 02. memcpy spares the payload from having to be
    // aligned for a 32-bit write.
    const std::uint32_t big = htonl(sequence);
    std::memcpy(payload, &big, sizeof big);
}

// The UDP checksum over IPv6's pseudo-header, for the UDP header and payload at `udp`.
std::uint16_t UdpChecksum6(const std::uint8_t *ip, const std::uint8_t *udp, std::uint32_t length)
{
    std::uint64_t sum = 0;
    for (int i = 8; i < 40; i += 2)
        sum += std::uint32_t(ip[i] << 8 | ip[i + 1]);
    sum += length + 17;
    for (std::uint32_t i = 0; i + 1 < length; i += 2)
        sum += std::uint32_t(udp[i] << 8 | udp[i + 1]);
    if (length % 2)
        sum += std::uint32_t(udp[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    const auto checksum = std::uint16_t(~sum);
    return checksum == 0 ? 0xFFFF : checksum;
}

// The IP header of a flood datagram of `size` bytes at `ip`, loopback to loopback.
void PutIpHeader(Family family, std::uint8_t *ip, int size)
{
    if (family == Family::IPv6) {
        const int payload = size - 40;
        ip[0] = 0x60;
        ip[4] = std::uint8_t(payload >> 8);
        ip[5] = std::uint8_t(payload);
        ip[6] = 17;
        ip[7] = 64;
        ip[23] = 1; // ::1
        ip[39] = 1; // ::1
        return;
    }
    ip[0] = 0x45;
    ip[2] = std::uint8_t(size >> 8);
    ip[3] = std::uint8_t(size);
    ip[8] = 64;
    ip[9] = 17;
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    std::memcpy(ip + 12, &loopback, 4);
    std::memcpy(ip + 16, &loopback, 4);
}

} // namespace

int BoundSocket(Family family, std::uint16_t &port)
{
    const int fd
        = socket(family == Family::IPv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length = Loopback(family, 0, address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = family == Family::IPv6 ? ntohs(reinterpret_cast<sockaddr_in6 &>(address).sin6_port)
                                  : ntohs(reinterpret_cast<sockaddr_in &>(address).sin_port);
    return fd;
}

int Send(Family family, int socket, std::uint16_t port, int count)
{
    sockaddr_storage to{};
    const socklen_t toLength = Loopback(family, port, to);
    std::vector<std::uint8_t> payloads(std::size_t(Batch) * PayloadSize);
    std::vector<iovec> vectors(Batch);
    std::vector<mmsghdr> messages(Batch);
    for (std::size_t i = 0; i < std::size_t(Batch); ++i) {
        vectors[i] = {payloads.data() + i * PayloadSize, PayloadSize};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &to;
        messages[i].msg_hdr.msg_namelen = toLength;
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    int sent = 0;
    while (sent < count) {
        const int batch = std::min(Batch, count - sent);
        for (int i = 0; i < batch; ++i)
            PutSequence(payloads.data() + std::size_t(i) * PayloadSize, std::uint32_t(sent + i));
        const int done = sendmmsg(socket, messages.data(), unsigned(batch), 0);
        if (done <= 0)
            break;
        sent += done;
    }
    return sent;
}

bool WriteCapture(Family family,
                  const char *path,
                  std::uint16_t sourcePort,
                  std::uint16_t port,
                  int count,
                  int size)
{
    if (size == 0)
        size = int(DatagramSize(family));
    if (size < int(DatagramSize(family)) || size > 65535)
        return false;
    pcap_t *dead = pcap_open_dead(DLT_EN10MB, 262144);
    pcap_dumper_t *dumper = pcap_dump_open(dead, path);
    if (dumper == nullptr) {
        pcap_close(dead);
        return false;
    }
    std::vector<std::uint8_t> bytes(14 + std::size_t(size), 0);
    std::uint8_t *frame = bytes.data();
    frame[12] = family == Family::IPv6 ? 0x86 : 0x08;
    frame[13] = family == Family::IPv6 ? 0xDD : 0x00;
    std::uint8_t *ip = frame + 14;
    PutIpHeader(family, ip, size);
    std::uint8_t *udp = ip + HeaderSize(family);
    const auto udpLength = std::uint32_t(size) - HeaderSize(family);
    udp[0] = std::uint8_t(sourcePort >> 8);
    udp[1] = std::uint8_t(sourcePort);
    udp[2] = std::uint8_t(port >> 8);
    udp[3] = std::uint8_t(port);
    udp[4] = std::uint8_t(udpLength >> 8);
    udp[5] = std::uint8_t(udpLength);
    for (int i = 0; i < count; ++i) {
        PutSequence(udp + 8, std::uint32_t(i));
        if (family == Family::IPv6) {
            udp[6] = udp[7] = 0;
            const std::uint16_t checksum = UdpChecksum6(ip, udp, udpLength);
            udp[6] = std::uint8_t(checksum >> 8);
            udp[7] = std::uint8_t(checksum);
        }
        pcap_pkthdr header{};
        header.ts.tv_sec = 1765000000 + i / 1000000;
        header.ts.tv_usec = i % 1000000;
        header.caplen = header.len = bpf_u_int32(bytes.size());
        pcap_dump(reinterpret_cast<u_char *>(dumper), &header, frame);
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    return true;
}

} // namespace udpflood
