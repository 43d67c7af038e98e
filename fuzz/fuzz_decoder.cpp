// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes take the path of a received frame up to the row's texts,
// with no window: link-layer removal (the link type chosen by the input's first byte),
// DecodePacket, the packet list's Stage and CommitStaged, the seven columns and the tooltip.
// Besides the sanitizers' findings, a broken contract aborts:
// - the datagram lies inside the frame, and the row's copy holds exactly its bytes;
// - the row's texts equal a decoding of the frame's own bytes (the fuzzer's exact-size
//   buffer, so that any read past them is reported) and the time reads hh:nn:ss:zzz;
// - the tooltip is there exactly when the header promises more bytes than were received;
// - the traffic totals count the row once (its frame's bytes, its two ends, or one for a
//   datagram to itself) when its header is sound, and as uncounted otherwise;
// - the field decoder's contracts on the datagram (fuzzfields.h), IPv4 or IPv6, and the IPv6
//   walk through the extension headers ending inside the bytes.
// fuzz_inspection.cpp takes the same rows on to the window's click and the hex view.
//
// Input format: fuzzinput.h. Built and run by scripts/fuzz.sh.
#include "fuzzfields.h"
#include "fuzzinput.h"
#include "fuzzrows.h"

#include "packets/packetlistmodel.h"
#include "packets/traffickeeper.h"

#include <QCoreApplication>

namespace {

QCoreApplication *application = nullptr;
TPacketListModel *model = nullptr;
TTrafficKeeper *keeper = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    application = new QCoreApplication(*argc, *argv);
    model = new TPacketListModel;
    keeper = new TTrafficKeeper(*model);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<fuzzinput::Input> input = fuzzinput::Parse(data, size);
    if (!input)
        return -1; // too short to be an input: not added to the corpus
    model->Clear();
    if (!fuzzrows::TakeFrame(*model, *input))
        return 0;
    const fuzzrows::TRowDatagram datagram = fuzzrows::RowDatagram(*input);
    if ((datagram.Bytes[0] >> 4) == 6)
        fuzzfields::CheckIPv6Walk(datagram.Bytes, datagram.Length);
    fuzzfields::CheckDecoding(datagram.Bytes, datagram.Length, input->TimestampUs);
    const TTrafficTotals &totals = keeper->Totals();
    const auto sample = TrafficSampleOf(model->StoredPacket(0));
    fuzzrows::Require(keeper->Uncounted() == (sample ? 0U : 1U), "a row counted or uncounted");
    fuzzrows::Require(totals.Total().Datagrams == (sample ? 1U : 0U), "a row counted once");
    if (sample) {
        fuzzrows::Require(totals.Total().Bytes == input->FrameLength, "the frame's bytes");
        const std::size_t ends = sample->Source == sample->Destination ? 1 : 2;
        fuzzrows::Require(totals.Endpoints().size() == ends && totals.Conversations().size() == 1,
                          "one conversation between its ends");
    }
    return 0;
}
