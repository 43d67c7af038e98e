// SPDX-License-Identifier: MIT
#include "capturereader.h"

#include "captureerror.h"
#include "packetcapture.h"
#include "packetstaging.h"
#include "streaminput.h"

namespace {

// During a flood the stream never waits; the batch is handed over at this size instead, a few
// milliseconds' worth of datagrams, small or large.
constexpr std::size_t HandOverCount = 4096;
constexpr std::size_t HandOverBytes = 1 << 20;

} // namespace

TCaptureReader::TCaptureReader(TStreamInput &stream,
                               TPacketStaging &staging,
                               Notify staged,
                               Notify ended,
                               QString filter,
                               TPacketStaging::Sink observe,
                               TFrameDelivery delivery)
    : stream_(stream)
    , staging_(staging)
    , staged_(std::move(staged))
    , ended_(std::move(ended))
    , filter_(std::move(filter))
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
        const TPacketCapture::Sink stage = [this, &handOver](const std::uint8_t *bytes,
                                                             std::uint32_t length,
                                                             std::int64_t timestampUs,
                                                             std::uint32_t frameLength) {
            if (observe_)
                observe_(bytes, length, timestampUs, frameLength);
            staging_.Append(bytes, length, timestampUs, frameLength);
            if (staging_.BatchCount() >= HandOverCount || staging_.BatchBytes() >= HandOverBytes)
                handOver();
        };
        while (!stream_.Cancelled()) {
            const int taken = capture->Read(-1, stage);
            if (taken < 0 && !stream_.Cancelled())
                errorText_ = capture->ErrorText();
            if (taken <= 0)
                break;
        }
        capture.reset(); // closes the FILE while the stream is still there
    }
    stream_.SetIdleHook({});
    if (stream_.Cancelled())
        return;
    handOver();
    endedFlag_.store(true);
    if (ended_)
        ended_();
}
