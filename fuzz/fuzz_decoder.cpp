// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes take the path of a received frame up to the row's texts,
// with no window: link-layer removal (the link type chosen by the input's first byte),
// DecodePacket, the packet list's Stage and CommitStaged, the seven columns and the tooltip.
// Besides the sanitizers' findings, a broken contract aborts:
// - the datagram lies inside the frame, and the row's copy holds exactly its bytes;
// - the row's texts equal a decoding of the frame's own bytes (the fuzzer's exact-size
//   buffer, so that any read past them is reported) and the time reads hh:nn:ss:zzz;
// - the tooltip is there exactly when the header promises more bytes than were received;
// - the field decoder's contracts on the datagram (fuzzfields.h).
// fuzz_inspection.cpp takes the same rows on to the window's click and the hex view.
//
// Input format: fuzzinput.h. Built and run by scripts/fuzz.sh.
#include "fuzzfields.h"
#include "fuzzinput.h"
#include "fuzzrows.h"

#include "packets/packetlistmodel.h"

#include <QCoreApplication>

namespace {

QCoreApplication *application = nullptr;
TPacketListModel *model = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    application = new QCoreApplication(*argc, *argv);
    model = new TPacketListModel;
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
    const IPv4Datagram datagram
        = FindIPv4Datagram(input->LinkType, input->Frame, input->FrameLength);
    fuzzfields::CheckDecoding(datagram.Bytes, datagram.Length, input->TimestampUs);
    return 0;
}
