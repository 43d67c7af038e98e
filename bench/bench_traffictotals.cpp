// SPDX-License-Identifier: MIT
// The traffic totals' cost: a million datagrams added to TTrafficTotals as the keeper adds them,
// for traffic of one flow (a flood), of a thousand conversations, and of as many conversations
// as datagrams allow, and prints the time per datagram and the heap the totals hold per
// conversation (address pair with its port pair and two endpoints).
//
//   bench_traffictotals [DATAGRAMS]        (default 1000000)
#include "packets/traffictotals.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

TTrafficSample Sample(std::uint32_t source, std::uint32_t destination, std::uint16_t port, int n)
{
    TTrafficSample sample;
    sample.Source = TNetAddress::IPv4(source);
    sample.Destination = TNetAddress::IPv4(destination);
    sample.Protocol = 17;
    sample.HasPorts = true;
    sample.SourcePort = port;
    sample.DestinationPort = 53;
    sample.Bytes = 74;
    sample.TimestampUs = 1700000000LL * 1000000 + std::int64_t(n) * 10;
    return sample;
}

} // namespace

int main(int argc, char *argv[])
{
    const int datagrams = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::printf("%-34s %12s %14s %12s %18s\n", "traffic", "datagrams", "conversations",
                "ns/datagram", "bytes/conversation");
    const struct
    {
        const char *Name;
        int Conversations;
    } mixes[] = {{"one flow (a flood)", 1},
                 {"1,000 conversations, in turn", 1000},
                 {"a new conversation each datagram", datagrams}};
    for (const auto &mix : mixes) {
        TTrafficTotals totals;
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < datagrams; ++n) {
            const std::uint32_t which = std::uint32_t(n % mix.Conversations);
            totals.Add(Sample(0x0A000000u + which, 0xC0A80001u + (which % 7),
                              std::uint16_t(40000 + which % 20000), n));
        }
        const double ns = double(timer.nsecsElapsed()) / datagrams;
        const std::size_t conversations = totals.Conversations().size();
        std::printf("%-34s %12d %14zu %12.1f %18.1f\n", mix.Name, datagrams, conversations, ns,
                    double(totals.AllocatedBytes()) / double(conversations));
    }
    std::printf("\n(each conversation here brings its port conversation and one new endpoint; "
                "records %zu + %zu + %zu bytes, indexes about 11 bytes each, history 24 bytes a "
                "second)\n",
                sizeof(TConversation), sizeof(TConversation), sizeof(TEndpoint));
    return 0;
}
