// SPDX-License-Identifier: MIT
#include "udpflood6.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace udpflood6 {

namespace {

// The most datagrams handed to the kernel in one sendmmsg call; Send sizes its arrays by it.
constexpr int Batch = 256;

// Port 0 makes bind pick a free port, which is how BoundSocket uses it.
sockaddr_in6 Loopback(std::uint16_t port)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    return address;
}

// Copied bytewise, so the payload needs no alignment.
void PutSequence(std::uint8_t *payload, std::uint32_t sequence)
{
    const std::uint32_t big = htonl(sequence);
    std::memcpy(payload, &big, sizeof big);
}

// The UDP checksum over IPv6's pseudo-header, for the UDP header and payload at `udp`.
std::uint16_t UdpChecksum(const std::uint8_t *ip, const std::uint8_t *udp, std::uint32_t length)
{
    // Wide enough to gather all the carries, which are folded in once at the end.
    std::uint64_t sum = 0;
    // Bytes 8 to 39 of the IPv6 header are the source and destination addresses.
    for (int i = 8; i < 40; i += 2)
        sum += std::uint32_t(ip[i] << 8 | ip[i + 1]);
    // The rest of the pseudo-header: the UDP length and the next header, 17 for UDP.
    sum += length + 17;
    for (std::uint32_t i = 0; i + 1 < length; i += 2)
        sum += std::uint32_t(udp[i] << 8 | udp[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (length % 2)
        sum += std::uint32_t(udp[length - 1] << 8);
    // One pass may leave a new carry: 0x1FFFF becomes 0x10000, and only the second pass gives 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    const auto checksum = std::uint16_t(~sum);
    // A UDP checksum field of 0 means that none was computed, so a result of 0 is sent as 0xFFFF,
    // its equal in ones' complement.
    return checksum == 0 ? 0xFFFF : checksum;
}

} // namespace

int BoundSocket(std::uint16_t &port)
{
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address = Loopback(0);
    socklen_t length = sizeof address;
    // getsockname overwrites the address with the one bound, which replaces port 0 by the port the
    // kernel chose. `port` is left untouched on failure.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin6_port);
    return fd;
}

int Send(int socket, std::uint16_t port, int count)
{
    sockaddr_in6 to = Loopback(port);
    // The three arrays get their full size here and must not grow later: the messages point into
    // `vectors`, and those into `payloads`. Only the payload bytes change from batch to batch.
    std::vector<std::uint8_t> payloads(std::size_t(Batch) * PayloadSize);
    std::vector<iovec> vectors(Batch);
    std::vector<mmsghdr> messages(Batch);
    for (int i = 0; i < Batch; ++i) {
        vectors[std::size_t(i)] = {payloads.data() + std::size_t(i) * PayloadSize, PayloadSize};
        messages[std::size_t(i)] = {};
        messages[std::size_t(i)].msg_hdr.msg_name = &to;
        messages[std::size_t(i)].msg_hdr.msg_namelen = sizeof to;
        messages[std::size_t(i)].msg_hdr.msg_iov = &vectors[std::size_t(i)];
        messages[std::size_t(i)].msg_hdr.msg_iovlen = 1;
    }
    int sent = 0;
    while (sent < count) {
        // A count of 600 goes out as batches of 256, 256 and 88.
        const int batch = std::min(Batch, count - sent);
        // Numbering starts at `sent`, so when the kernel takes only 100 of a batch, the next one
        // begins with sequence 100 and no number is skipped or repeated.
        for (int i = 0; i < batch; ++i)
            PutSequence(payloads.data() + std::size_t(i) * PayloadSize, std::uint32_t(sent + i));
        const int done = sendmmsg(socket, messages.data(), unsigned(batch), 0);
        if (done <= 0)
            break;
        sent += done;
    }
    return sent;
}

bool WriteCapture(const char *path, std::uint16_t sourcePort, std::uint16_t port, int count)
{
    pcap_t *dead = pcap_open_dead(DLT_EN10MB, 262144);
    pcap_dumper_t *dumper = pcap_dump_open(dead, path);
    if (dumper == nullptr) {
        pcap_close(dead);
        return false;
    }
    // One frame serves for all datagrams: the headers are filled in once, and the loop changes
    // only the sequence number and the checksum. Bytes not set, such as the MAC addresses, stay
    // zero.
    std::uint8_t frame[14 + DatagramSize] = {};
    frame[12] = 0x86; // IPv6
    frame[13] = 0xDD;
    std::uint8_t *ip = frame + 14;
    ip[0] = 0x60;
    // IPv6's payload length leaves out its own 40-byte header, so it is 12 here, the same as the
    // UDP length below.
    ip[5] = 8 + PayloadSize;
    ip[6] = 17;
    ip[7] = 64;
    ip[23] = 1; // ::1
    ip[39] = 1; // ::1
    std::uint8_t *udp = ip + 40;
    udp[0] = std::uint8_t(sourcePort >> 8);
    udp[1] = std::uint8_t(sourcePort);
    udp[2] = std::uint8_t(port >> 8);
    udp[3] = std::uint8_t(port);
    udp[5] = 8 + PayloadSize;
    for (int i = 0; i < count; ++i) {
        PutSequence(udp + 8, std::uint32_t(i));
        // The checksum field lies within the bytes summed, so the previous datagram's value must
        // be cleared first.
        udp[6] = udp[7] = 0;
        const std::uint16_t checksum = UdpChecksum(ip, udp, 8 + PayloadSize);
        udp[6] = std::uint8_t(checksum >> 8);
        udp[7] = std::uint8_t(checksum);
        pcap_pkthdr header{};
        // Datagram 1500000 is stamped 1 second and 500000 µs after the first.
        header.ts.tv_sec = 1765000000 + i / 1000000;
        header.ts.tv_usec = i % 1000000;
        header.caplen = header.len = sizeof frame;
        pcap_dump(reinterpret_cast<u_char *>(dumper), &header, frame);
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    return true;
}

} // namespace udpflood6
