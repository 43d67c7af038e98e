// SPDX-License-Identifier: MIT
// Arbitrary bytes as a capture file, read two ways at once, as the window reads a file in
// place: libpcap reads and decodes it, and TRecordLocator follows its framing from the same
// bytes. Wherever the locator gives a frame a place that the reader would trust (the record
// holds what libpcap delivered, and tells the same length on the wire), the file must hold, at
// that place, the very IPv4 datagram libpcap delivered; anything else stops the run.
#include "capture/linklayer.h"
#include "capture/recordlocator.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The bytes come in runs whose length the input picks, so that runs end anywhere.
    TRecordLocator locator;
    const std::size_t run = size > 0 ? 1 + data[size - 1] % 61 : 1;
    for (std::size_t at = 0; at < size; at += run)
        locator.Feed(data + at, std::min(run, size - at));

    FILE *file = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    if (file == nullptr)
        return 0;
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t *capture = pcap_fopen_offline(file, error);
    if (capture == nullptr) {
        std::fclose(file);
        return 0;
    }
    const int linkType = pcap_datalink(capture);
    pcap_pkthdr *header = nullptr;
    const u_char *frame = nullptr;
    for (std::uint64_t number = 0; number < 20000; ++number) {
        if (pcap_next_ex(capture, &header, &frame) != 1)
            break;
        const std::optional<TRecordLocator::TPlace> place = locator.Take(number);
        if (!place || header->caplen > place->Room || header->len != place->OriginalLength)
            continue;
        const TNetworkDatagram datagram = FindNetworkDatagram(linkType, frame, header->caplen);
        if (datagram.Bytes == nullptr)
            continue;
        const std::uint64_t offset = place->DataOffset + std::uint64_t(datagram.Bytes - frame);
        if (offset + datagram.Length > size
            || std::memcmp(data + offset, datagram.Bytes, datagram.Length) != 0)
            __builtin_trap();
    }
    pcap_close(capture);
    return 0;
}
