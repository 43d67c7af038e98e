// SPDX-License-Identifier: MIT
#include "udpflood.h"

#include <pcap/pcap.h>

#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace udpflood {

namespace {

constexpr int Batch = 256;

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void PutSequence(std::uint8_t *payload, std::uint32_t sequence)
{
    const std::uint32_t big = htonl(sequence);
    std::memcpy(payload, &big, sizeof big);
}

} // namespace

int BoundSocket(std::uint16_t &port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int Send(int socket, std::uint16_t port, int count)
{
    sockaddr_in to = Loopback(port);
    std::vector<std::uint8_t> payloads(std::size_t(Batch) * PayloadSize);
    std::vector<iovec> vectors(Batch);
    std::vector<mmsghdr> messages(Batch);
    for (int i = 0; i < Batch; ++i) {
        vectors[i] = {payloads.data() + std::size_t(i) * PayloadSize, PayloadSize};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &to;
        messages[i].msg_hdr.msg_namelen = sizeof to;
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

bool WriteCapture(
    const char *path, std::uint16_t sourcePort, std::uint16_t port, int count, int size)
{
    if (size < int(DatagramSize) || size > 65535)
        return false;
    pcap_t *dead = pcap_open_dead(DLT_EN10MB, 262144);
    pcap_dumper_t *dumper = pcap_dump_open(dead, path);
    if (dumper == nullptr) {
        pcap_close(dead);
        return false;
    }
    std::vector<std::uint8_t> bytes(14 + std::size_t(size), 0);
    std::uint8_t *frame = bytes.data();
    frame[12] = 0x08; // IPv4
    std::uint8_t *ip = frame + 14;
    ip[0] = 0x45;
    ip[2] = std::uint8_t(size >> 8);
    ip[3] = std::uint8_t(size);
    ip[8] = 64;
    ip[9] = 17;
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    std::memcpy(ip + 12, &loopback, 4);
    std::memcpy(ip + 16, &loopback, 4);
    ip[20] = std::uint8_t(sourcePort >> 8);
    ip[21] = std::uint8_t(sourcePort);
    ip[22] = std::uint8_t(port >> 8);
    ip[23] = std::uint8_t(port);
    ip[24] = std::uint8_t((size - 20) >> 8);
    ip[25] = std::uint8_t(size - 20);
    for (int i = 0; i < count; ++i) {
        PutSequence(ip + 28, std::uint32_t(i));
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
