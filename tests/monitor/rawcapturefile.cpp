// SPDX-License-Identifier: MIT
#include "rawcapturefile.h"

#include <pcap/pcap.h>

bool WriteRawCapture(const QString &path,
                     const QList<QByteArray> &datagrams,
                     const std::function<std::int64_t(int)> &timeOf)
{
    pcap_t *dead = pcap_open_dead(DLT_RAW, 65535);
    pcap_dumper_t *dumper = pcap_dump_open(dead, path.toLocal8Bit().constData());
    if (dumper == nullptr) {
        pcap_close(dead);
        return false;
    }
    for (int i = 0; i < datagrams.size(); ++i) {
        const std::int64_t time = timeOf(i);
        pcap_pkthdr header{};
        header.ts.tv_sec = time / 1000000;
        header.ts.tv_usec = time % 1000000;
        header.caplen = bpf_u_int32(datagrams[i].size());
        header.len = header.caplen;
        pcap_dump(reinterpret_cast<u_char *>(dumper), &header,
                  reinterpret_cast<const u_char *>(datagrams[i].constData()));
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    return true;
}
