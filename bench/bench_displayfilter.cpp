// SPDX-License-Identifier: MIT
// The display filter on a long list: fills the window's list (shown offscreen) with a million
// rows through the capture's intake, then applies each filter below to all of them and
// removes it again, and prints how long each step takes: the model's work alone, and until
// the window has laid out and painted the list that results. Best of three rounds.
//
//   bench_displayfilter [ROWS]        (default 1000000; no root needed)
//
// Build in Release (build-bench) for figures that mean anything.
#include "benchlist.h"
#include "packets/displayfilter.h"
#include "packets/packetlistmodel.h"
#include "window/mainwindow.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The n-th datagram: mostly 32-byte UDP datagrams between a few hundred loopback-like
// addresses and ports, every tenth one TCP, every hundredth ICMP; one per millisecond.
std::vector<std::uint8_t> Datagram(int n, std::int64_t &timestampUs)
{
    const bool tcp = n % 10 == 3;
    const bool icmp = n % 100 == 7;
    const std::uint8_t protocol = icmp ? 1 : tcp ? 6 : 17;
    std::vector<std::uint8_t> bytes
        = Ipv4Datagram(tcp ? 40 : 32, protocol,
                       {10, 0, std::uint8_t(n / 256 % 4), std::uint8_t(n % 251), 10, 0, 0, 1});
    if (!icmp) {
        qToBigEndian<quint16>(quint16(40000 + n % 1000), bytes.data() + 20);
        qToBigEndian<quint16>(quint16(n % 50 == 0 ? 53 : 9000), bytes.data() + 22);
    }
    timestampUs = 1700000000LL * 1000000 + std::int64_t(n) * 1000;
    return bytes;
}

struct Timing
{
    double ModelMs = 1e9; // SetDisplayFilter alone
    double ShownMs = 1e9; // until the window has shown the result
};

} // namespace

int main(int argc, char *argv[])
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    TListBench bench(argc, argv, 1000, 700);
    TformMenuPrincipal &window = bench.Window();
    TPacketListModel *model = window.PacketList();

    QElapsedTimer fill;
    fill.start();
    StageInBatches(*model, rows, [model](int n) {
        std::int64_t timestampUs = 0;
        const std::vector<std::uint8_t> bytes = Datagram(n, timestampUs);
        model->Stage(bytes.data(), std::uint32_t(bytes.size()), timestampUs,
                     std::uint32_t(bytes.size()));
    });
    std::printf("%d rows in the list (filled in %.1f s); heap of the rows %.1f MiB\n\n",
                model->TotalRows(), double(fill.elapsed()) / 1000,
                double(model->AllocatedBytes()) / (1 << 20));

    const char *const filters[] = {
        "udp port=53",                     // 1 row in 50
        "tcp",                             // 1 in 10
        "10.0.0.1",                        // every row: the largest list of shown rows
        "22:13:21:500",                    // a time text: one row
        "src=10.0.2.7 len>20 proto=17",    // three fields
        "tcp or port=53",                  // either of two: 1 in 10 and 1 in 50
        "!(udp or icmp) port=40000-40499", // not, a group and a range: about 1 in 20
    };
    std::printf("%-33s %9s %11s %11s %11s %11s %9s\n", "filter", "shown", "apply (ms)", "+ window",
                "remove (ms)", "+ window", "index");
    for (const char *text : filters) {
        const TDisplayFilter filter = TDisplayFilter::Parse(QString::fromLatin1(text));
        if (!filter.UnreadableTerms().isEmpty()) {
            std::printf("%-33s unreadable\n", text);
            return 1;
        }
        Timing apply;
        Timing remove;
        int shown = 0;
        std::size_t indexBytes = 0;
        for (int round = 0; round < 3; ++round) {
            const std::size_t before = model->AllocatedBytes();
            QElapsedTimer timer;
            timer.start();
            model->SetDisplayFilter(filter);
            apply.ModelMs = std::min(apply.ModelMs, double(timer.nsecsElapsed()) / 1e6);
            Settle();
            apply.ShownMs = std::min(apply.ShownMs, double(timer.nsecsElapsed()) / 1e6);
            shown = model->rowCount();
            indexBytes = model->AllocatedBytes() - before;

            timer.restart();
            model->SetDisplayFilter(TDisplayFilter());
            remove.ModelMs = std::min(remove.ModelMs, double(timer.nsecsElapsed()) / 1e6);
            Settle();
            remove.ShownMs = std::min(remove.ShownMs, double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-33s %9d %11.1f %11.1f %11.1f %11.1f %6.1f MiB\n", text, shown, apply.ModelMs,
                    apply.ShownMs, remove.ModelMs, remove.ShownMs, double(indexBytes) / (1 << 20));
    }
    return 0;
}
