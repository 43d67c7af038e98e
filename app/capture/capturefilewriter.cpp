// SPDX-License-Identifier: MIT
#include "capturefilewriter.h"

#include <QSaveFile>

#include <pcap/pcap.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

// Streams count datagrams through libpcap's dumper into a QSaveFile, whose commit at the end puts
// the result in place. The dumper writes to a stdio stream on a duplicate descriptor, so it must
// be flushed and closed before the commit. Each failure fills error, cancels the file and returns
// false.
bool WriteCaptureFile(const QString &path,
                      int count,
                      const std::function<PacketCopy(int)> &datagram,
                      QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // pcap_dump_close closes the stream and its descriptor; the duplicate keeps QSaveFile's own
    // one open for commit.
    const int fd = dup(int(file.handle()));
    FILE *stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            close(fd);
        file.cancelWriting();
        return false;
    }
    pcap_t *dead
        = pcap_open_dead_with_tstamp_precision(DLT_RAW, 262144, PCAP_TSTAMP_PRECISION_MICRO);
    pcap_dumper_t *dumper = pcap_dump_fopen(dead, stream);
    if (dumper == nullptr) {
        error = QString::fromLocal8Bit(pcap_geterr(dead));
        std::fclose(stream);
        pcap_close(dead);
        file.cancelWriting();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const PacketCopy copy = datagram(i);
        pcap_pkthdr header{};
        // Rounding down keeps tv_usec within 0 to 999999 even before 1970: -1 µs becomes second -1
        // and 999999 µs.
        const std::int64_t seconds = FloorDivide(copy.TimestampUs, 1'000'000);
        header.ts.tv_sec = time_t(seconds);
        header.ts.tv_usec = suseconds_t(copy.TimestampUs - seconds * 1'000'000);
        header.caplen = header.len = copy.Length;
        pcap_dump(reinterpret_cast<u_char *>(dumper), &header, copy.Bytes);
    }
    // pcap_dump reports no errors, so a failed write shows only here, in the flush or the stream's
    // error flag.
    const bool written = pcap_dump_flush(dumper) == 0 && !std::ferror(stream);
    pcap_dump_close(dumper); // closes the stream
    pcap_close(dead);
    if (!written) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
