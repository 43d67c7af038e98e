// SPDX-License-Identifier: MIT
// Writes the decoder fuzzer's seed corpus: the decoding suites' datagrams, each inside every
// link-layer header the capture removes, the suite's frames as they are, and, when a
// directory of capture files is given, the frames of those files (at most 256 from each).
//
//   fuzz_seeds OUTPUT-DIRECTORY [CAPTURES-DIRECTORY]
#include "decodingcases.h"
#include "fielddecodingcases.h"
#include "fuzzinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <pcap/pcap.h>

#include <cstdio>

namespace {

constexpr std::uint32_t Seconds = 1714979289; // 2024-05-06 07:08:09 UTC
constexpr int FramesPerCapture = 256;

// Counts the files written in full, for the summary at the end of main.
int written = 0;

// Turns each run of characters outside the set into one dash, so "a/b (c)" becomes "a-b-c-". An
// existing file of that name is overwritten, so names must still differ after the replacement.
bool Write(const QDir &dir, const QString &name, const QByteArray &input)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
    QString fileName = name;
    fileName.replace(unsafe, QStringLiteral("-"));
    QFile file(dir.filePath(fileName));
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size()) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    ++written;
    return true;
}

// The datagram as each link type the capture knows would deliver it.
QList<QPair<int, QByteArray>> Framed(const QByteArray &datagram)
{
    // Destination and source address, the first 12 bytes of an Ethernet header; the type follows.
    const QByteArray macs = QByteArray::fromHex("00112233445566778899aabb");
    // The version nibble decides, and an empty datagram is never indexed. The second Ethernet form
    // carries a VLAN tag (8100, VLAN 100) before the type. The cooked headers are 16 bytes with
    // the protocol last (SLL) and 20 with it first (SLL2). DLT_NULL holds the address family in
    // the capturing host's byte order, here little-endian 30, and DLT_LOOP in network order, here
    // 28.
    if (!datagram.isEmpty() && (std::uint8_t(datagram[0]) >> 4) == 6)
        return {
            {DLT_RAW, datagram},
            {DLT_EN10MB, macs + QByteArray::fromHex("86dd") + datagram},
            {DLT_EN10MB, macs + QByteArray::fromHex("8100006486dd") + datagram},
            {DLT_LINUX_SLL, QByteArray::fromHex("000003040006001122334455000086dd") + datagram},
            {DLT_LINUX_SLL2,
             QByteArray::fromHex("86dd000000000002000104060011223344556600") + datagram},
            {DLT_NULL, QByteArray::fromHex("1e000000") + datagram},
            {DLT_LOOP, QByteArray::fromHex("0000001c") + datagram},
        };
    // Everything else, an empty datagram included, is framed as IPv4: the same headers with type
    // 0800 and family 2, and DLT_IPV4 besides. That makes eight variants against IPv6's seven.
    return {
        {DLT_RAW, datagram},
        {DLT_IPV4, datagram},
        {DLT_EN10MB, macs + QByteArray::fromHex("0800") + datagram},
        {DLT_EN10MB, macs + QByteArray::fromHex("810000640800") + datagram},
        {DLT_LINUX_SLL, QByteArray::fromHex("00000304000600112233445500000800") + datagram},
        {DLT_LINUX_SLL2,
         QByteArray::fromHex("0800000000000002000104060011223344556600") + datagram},
        {DLT_NULL, QByteArray::fromHex("02000000") + datagram},
        {DLT_LOOP, QByteArray::fromHex("00000002") + datagram},
    };
}

// Returns false only when a seed could not be written, which makes main stop taking files.
bool WriteCaptureFrames(const QDir &out, const QString &path)
{
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    // Asking for microseconds makes libpcap scale a nanosecond file's times, so tv_usec holds
    // microseconds for either kind.
    pcap_t *capture = pcap_open_offline_with_tstamp_precision(
        QFile::encodeName(path).constData(), PCAP_TSTAMP_PRECISION_MICRO, errorBuffer);
    if (capture == nullptr)
        return true; // not a capture file (a licence, a README): nothing to take
    const int linkType = pcap_datalink(capture);
    const QString base = QFileInfo(path).completeBaseName();
    bool ok = true;
    pcap_pkthdr *header = nullptr;
    const u_char *frame = nullptr;
    // Both the end of the file and a read error end the loop, so a damaged capture still gives the
    // frames before the damage.
    for (int i = 0; ok && i < FramesPerCapture && pcap_next_ex(capture, &header, &frame) == 1;
         ++i) {
        // Takes a copy of the bytes captured, caplen, as the length on the wire may be larger.
        // libpcap's own buffer is only good until the next read.
        const QByteArray bytes(reinterpret_cast<const char *>(frame), int(header->caplen));
        ok = Write(out, QStringLiteral("capture-%1-%2").arg(base).arg(i, 3, 10, QChar(u'0')),
                   fuzzinput::Encode(linkType, std::uint32_t(header->ts.tv_sec),
                                     std::uint32_t(header->ts.tv_usec), bytes));
    }
    pcap_close(capture);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fputs("usage: fuzz_seeds OUTPUT-DIRECTORY [CAPTURES-DIRECTORY]\n", stderr);
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the directory with its parents, and succeeds when it is already there.
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    // Once a write fails this stays false, and the && in each loop below keeps any further seed
    // from being written.
    bool ok = true;
    for (const DecodingCase &row : DecodingCases()) {
        // Numbers the framings of one row, so an IPv4 row gives datagram-NAME-0 to
        // datagram-NAME-7.
        int variant = 0;
        for (const auto &[linkType, frame] : Framed(row.Bytes))
            ok = ok
                 && Write(out, QStringLiteral("datagram-%1-%2").arg(row.Name).arg(variant++),
                          fuzzinput::Encode(linkType, Seconds, 10203, frame));
    }
    // The prefix of its own keeps these seeds from overwriting those of a row with the same name
    // above.
    for (const FieldDecodingCase &row : FieldDecodingCases()) {
        int variant = 0;
        for (const auto &[linkType, frame] : Framed(row.Bytes))
            ok = ok
                 && Write(out, QStringLiteral("fields-%1-%2").arg(row.Name).arg(variant++),
                          fuzzinput::Encode(linkType, Seconds, 10203, frame));
    }
    // These frames already have their link-layer header, so they are stored with their own link
    // type instead of going through Framed.
    for (const LinkFrameCase &row : LinkFrameCases())
        ok = ok
             && Write(out, QStringLiteral("frame-%1").arg(row.Name),
                      fuzzinput::Encode(row.LinkType, Seconds, 10203, row.Frame));
    if (argc == 3) {
        const QDir captures(QString::fromLocal8Bit(argv[2]));
        for (const QString &name : captures.entryList(QDir::Files, QDir::Name))
            ok = ok && WriteCaptureFrames(out, captures.filePath(name));
    }
    // The count is printed after a failure as well; the exit status tells whether the corpus is
    // complete.
    std::printf("%d seeds in %s\n", written, qPrintable(out.path()));
    return ok ? 0 : 1;
}
