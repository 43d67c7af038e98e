// SPDX-License-Identifier: MIT
#include "rawcapturefile.h"

#include <pcap/pcap.h>

// Writes and reads capture files through libpcap, for suites that need a file with known records
// or a look into one. WriteRawCapture only pairs its datagrams with -1 for WriteFrames, which
// dumps one record per frame; ReadCaptureFile goes the other way and copies each record out of
// libpcap's buffer. Each return closes the handles opened before it.
bool WriteFrames(const QString &path,
                 int linkType,
                 const QList<QPair<QByteArray, int>> &frames,
                 const std::function<std::int64_t(int)> &timeOf)
{
    // Captures nothing: it only gives the dumper the link type and snapshot length for the file's
    // header.
    pcap_t *dead = pcap_open_dead(linkType, 262144);
    pcap_dumper_t *dumper = pcap_dump_open(dead, path.toLocal8Bit().constData());
    if (dumper == nullptr) {
        pcap_close(dead);
        return false;
    }
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray &frame = frames[i].first;
        const std::int64_t time = timeOf(i);
        pcap_pkthdr header{};
        header.ts.tv_sec = time / 1000000;
        header.ts.tv_usec = time % 1000000;
        // len keeps the frame's full size, so 40 kept of 100 bytes reads back as a cut record
        // (caplen 40, len 100). The count must not pass the frame's size, as pcap_dump reads
        // caplen bytes from it.
        header.caplen = bpf_u_int32(frames[i].second < 0 ? frame.size() : frames[i].second);
        header.len = bpf_u_int32(frame.size());
        pcap_dump(reinterpret_cast<u_char *>(dumper), &header,
                  reinterpret_cast<const u_char *>(frame.constData()));
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    return true;
}

CaptureContents ReadCaptureFile(const QString &path)
{
    CaptureContents contents;
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t *file = pcap_open_offline_with_tstamp_precision(path.toLocal8Bit().constData(),
                                                           PCAP_TSTAMP_PRECISION_MICRO, error);
    if (file == nullptr) {
        contents.Error = QString::fromLocal8Bit(error);
        return contents;
    }
    contents.LinkType = pcap_datalink(file);
    pcap_pkthdr *header = nullptr;
    const u_char *data = nullptr;
    int read = 0;
    while ((read = pcap_next_ex(file, &header, &data)) == 1)
        contents.Records.append(
            {QByteArray(reinterpret_cast<const char *>(data), qsizetype(header->caplen)),
             std::int64_t(header->ts.tv_sec) * 1000000 + header->ts.tv_usec});
    // The end of a file is PCAP_ERROR_BREAK; another result is a read error, and the records
    // before it stay in the list.
    if (read != PCAP_ERROR_BREAK)
        contents.Error = QString::fromLocal8Bit(pcap_geterr(file));
    pcap_close(file);
    return contents;
}

bool WriteRawCapture(const QString &path,
                     const QList<QByteArray> &datagrams,
                     const std::function<std::int64_t(int)> &timeOf)
{
    QList<QPair<QByteArray, int>> frames;
    for (const QByteArray &datagram : datagrams)
        frames.append({datagram, -1});
    return WriteFrames(path, DLT_RAW, frames, timeOf);
}
