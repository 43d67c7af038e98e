// SPDX-License-Identifier: MIT
#include "capturereader.h"

#include "captureerror.h"
#include "ipv6header.h"
#include "packetcapture.h"
#include "packetstaging.h"
#include "recordlocator.h"
#include "streaminput.h"

#include <algorithm>

namespace {

// During a flood the stream never waits; the batch is handed over at this size instead, a few
// milliseconds' worth of datagrams, small or large.
constexpr std::size_t HandOverCount = 4096;
constexpr std::size_t HandOverBytes = 1 << 20;

} // namespace

std::uint32_t TCaptureReader::InPlaceCarried(const std::uint8_t *bytes, std::uint32_t length)
{
    std::uint32_t prefix = InPlacePrefix;
    if (length > prefix && (bytes[0] >> 4) == 6) {
        const TIPv6Walk walk = WalkIPv6(bytes, length);
        if (walk.Protocol >= 0)
            prefix = std::max(prefix, walk.UpperOffset + 4);
    }
    return std::min(length, prefix);
}

TCaptureReader::TCaptureReader(TStreamInput &stream,
                               TPacketStaging &staging,
                               Notify staged,
                               Notify ended,
                               QString filter,
                               TStaging stagingKind,
                               TPacketStaging::Observer observe,
                               TFrameDelivery delivery)
    : stream_(stream)
    , staging_(staging)
    , staged_(std::move(staged))
    , ended_(std::move(ended))
    , filter_(std::move(filter))
    , stagingKind_(stagingKind)
    , observe_(std::move(observe))
    , delivery_(delivery)
    , thread_([this] { Run(); })
{}

TCaptureReader::~TCaptureReader()
{
    Stop();
}

void TCaptureReader::Stop()
{
    if (!thread_.joinable())
        return;
    // A reader waiting for room in the staging area wakes, then finds the stream ended.
    staging_.Abort();
    stream_.Cancel();
    thread_.join();
}

void TCaptureReader::Run()
{
    const auto handOver = [this] {
        if (staging_.HandOver() && staged_)
            staged_();
    };
    stream_.SetIdleHook(handOver);
    // The framing is followed from the first byte libpcap reads, so it is set up first.
    std::unique_ptr<TRecordLocator> locator;
    if (stagingKind_ == TStaging::InPlace && filter_.isEmpty()) {
        locator = std::make_unique<TRecordLocator>();
        stream_.SetReadTap([&locator](const std::uint8_t *bytes, std::size_t count) {
            locator->Feed(bytes, count);
        });
    }
    std::unique_ptr<TPacketCapture> capture;
    try {
        capture = TPacketCapture::OpenStream(stream_.OpenFile());
        capture->SetDelivery(delivery_);
        if (!filter_.isEmpty())
            capture->SetFilter(filter_);
    } catch (const CaptureError &error) {
        errorText_ = error.Detail();
        openFailure_ = error.Message() == TPacketCapture::FilterFailure()
                           ? TCaptureFailure::FilterRefused
                           : TCaptureFailure::OpenFailed;
        capture.reset();
    }
    if (capture) {
        const TPacketCapture::DatagramSink stage = [this, &handOver,
                                                    &locator](const TCapturedDatagram &frame) {
            if (observe_)
                observe_(frame.Bytes, frame.Length, frame.TimestampUs, frame.FrameOriginalLength);
            TStagedDatagram datagram;
            datagram.Bytes = frame.Bytes;
            datagram.Carried = datagram.Length = frame.Length;
            datagram.OriginalLength = frame.OriginalLength;
            datagram.TimestampUs = frame.TimestampUs;
            datagram.FrameLength = frame.FrameOriginalLength;
            // The record must hold the frame libpcap gave: its length on the wire and at
            // least the bytes captured; otherwise the bytes go whole.
            const std::optional<TRecordLocator::TPlace> place
                = locator ? locator->Take(frame.Frame) : std::nullopt;
            if (place && frame.FrameLength <= place->Room
                && frame.FrameOriginalLength == place->OriginalLength) {
                datagram.FileOffset = std::int64_t(place->DataOffset + frame.LinkHeaderLength);
                datagram.Carried = InPlaceCarried(frame.Bytes, frame.Length);
            }
            staging_.Append(datagram);
            if (staging_.BatchCount() >= HandOverCount || staging_.BatchBytes() >= HandOverBytes)
                handOver();
        };
        while (!stream_.Cancelled()) {
            const int taken = capture->ReadDatagrams(-1, stage);
            if (taken < 0 && !stream_.Cancelled())
                errorText_ = capture->ErrorText();
            if (taken <= 0)
                break;
        }
        capture.reset(); // closes the FILE while the stream is still there
    }
    stream_.SetIdleHook({});
    stream_.SetReadTap({});
    if (stream_.Cancelled())
        return;
    handOver();
    endedFlag_.store(true);
    if (ended_)
        ended_();
}
