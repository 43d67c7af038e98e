// SPDX-License-Identifier: MIT
// Writes a capture file of mixed traffic for the statistics' benchmarks: Ethernet frames of
// TCP, UDP and ICMP between many address pairs, each pair talking both ways, sizes from 60 to
// 1514 bytes, 10 µs apart.
//
//   bench_trafficfile PATH [DATAGRAMS [PAIRS]]      (default 1000000 datagrams, 10000 pairs)
#include <pcap/pcap.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Stores the low 16 bits of the value in network byte order: 1500, 0x05DC, becomes 05 DC.
void Put16(unsigned char *at, unsigned value)
{
    at[0] = (unsigned char)(value >> 8);
    at[1] = (unsigned char)value;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_trafficfile PATH [DATAGRAMS [PAIRS]]\n");
        return 2;
    }
    const long datagrams = argc > 2 ? std::atol(argv[2]) : 1000000;
    const long pairs = argc > 3 ? std::atol(argv[3]) : 10000;
    // No device is opened: the handle only supplies the link type and the snapshot length for the
    // file's header, and the length is well above the largest frame.
    pcap_t *dead = pcap_open_dead(DLT_EN10MB, 262144);
    pcap_dumper_t *dumper = pcap_dump_open(dead, argv[1]);
    if (dumper == nullptr) {
        std::fprintf(stderr, "bench_trafficfile: %s\n", pcap_geterr(dead));
        return 1;
    }
    // A fixed seed makes every run with the same arguments write the same file. It must not be 0,
    // since the shifts and XORs below would then give 0 for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return unsigned(state >> 16);
    };
    std::vector<unsigned char> frame(1514, 0);
    for (long n = 0; n < datagrams; ++n) {
        // Each datagram draws pair, direction, protocol and size in this order; adding or moving a
        // draw changes the whole file.
        const unsigned pair = next() % unsigned(pairs);
        const bool back = next() % 3 == 0;
        // Of the ten values, 0 to 5 give TCP, 6 to 8 UDP and 9 ICMP.
        const unsigned kind = next() % 10;
        const unsigned char protocol = kind < 6 ? 6 : kind < 9 ? 17 : 1;
        // The remainder is at most 1454, so the size stays within 60 to 1514 and never exceeds the
        // buffer.
        const unsigned size = 60 + next() % 1455;
        // Clears the previous datagram's headers. Nothing below writes past these 64 bytes, so the
        // rest of the buffer is still zero.
        std::memset(frame.data(), 0, 64);
        std::memcpy(frame.data(), "\x00\x16\x3e\x00\x00\x01\x00\x16\x3e\x00\x00\x02\x08\x00", 14);
        unsigned char *ip = frame.data() + 14;
        ip[0] = 0x45;
        Put16(ip + 2, size - 14);
        ip[8] = 64;
        ip[9] = protocol;
        const unsigned a = (10u << 24) | (pair / 50);
        const unsigned b = (172u << 24) | (16u << 16) | (pair % 50);
        const unsigned source = back ? b : a;
        const unsigned destination = back ? a : b;
        for (int i = 0; i < 4; ++i) {
            ip[12 + i] = (unsigned char)(source >> (24 - 8 * i));
            ip[16 + i] = (unsigned char)(destination >> (24 - 8 * i));
        }
        const unsigned clientPort = 1024 + pair % 50000;
        const unsigned serverPort = protocol == 17 ? 53 : 443;
        if (protocol != 1) {
            Put16(ip + 20, back ? serverPort : clientPort);
            Put16(ip + 22, back ? clientPort : serverPort);
            // The UDP length leaves out 14 bytes of Ethernet and 20 of IPv4 header.
            if (protocol == 17)
                Put16(ip + 24, size - 34);
            else
                ip[32] = 0x50; // TCP header length: 20 bytes
        } else {
            ip[20] = 8;
        }
        pcap_pkthdr header{};
        // Datagram 100000 falls exactly one second after the first.
        const long long microseconds = 1700000000LL * 1000000 + n * 10;
        header.ts.tv_sec = time_t(microseconds / 1000000);
        header.ts.tv_usec = suseconds_t(microseconds % 1000000);
        header.caplen = size;
        header.len = size;
        pcap_dump(reinterpret_cast<unsigned char *>(dumper), &header, frame.data());
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    return 0;
}
