// SPDX-License-Identifier: MIT
#include "packetsource.h"

#include "captureerror.h"
#include "capturereader.h"
#include "packetcapture.h"
#include "streaminput.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file is read ahead of the list by at most this much staged (the list takes what waits in
// two halves: one being taken, one being filled).
constexpr std::size_t FileStagingBound = 8 << 20;

} // namespace

// Runs one capture source at a time and moves its datagrams from a reading thread into staging_,
// from where Take passes them on. A new source is tried out before the old one is closed, so a
// failed start leaves the old one running. A source ends in one of two ways: Close stops it and
// drops what is staged, while Finish collects the reason of one that ended by itself and leaves
// staged datagrams to be taken. Both destroy the reader before the stream it reads from.
TPacketSource::TPacketSource(std::function<void(int)> staged, std::function<void()> ended)
    : staged_(std::move(staged))
    , ended_(std::move(ended))
{}

TPacketSource::~TPacketSource()
{
    Close();
}

void TPacketSource::StartReader(TStreamInput &stream,
                                const QString &filter,
                                TFileStaging staging,
                                const TPacketStaging::Observer &observer,
                                bool live)
{
    leftOut_.Clear();
    TFrameDelivery delivery;
    delivery.IPv6 = deliversIPv6_;
    delivery.CutFramesLeftOut = live;
    delivery.LeftOut = &leftOut_;
    try {
        reader_ = std::make_unique<TCaptureReader>(
            stream, staging_, [this, descriptor = stream.DataFd()] { staged_(descriptor); }, ended_,
            filter,
            staging == TFileStaging::InPlace ? TCaptureReader::TStaging::InPlace
                                             : TCaptureReader::TStaging::Whole,
            observer, delivery);
    } catch (...) {
        Close();
        throw;
    }
    started_ = QDateTime::currentDateTime();
}

bool TPacketSource::StartLive(const QString &addressText, const QString &filter)
{
    auto session = std::make_unique<TCaptureSession>();
    if (!session->Start(addressText, filter, includeIPv6_)) {
        failedStart_ = std::move(session);
        return false;
    }
    failedStart_.reset();
    Close();
    staging_.SetBound(0); // a live capture never waits for the list
    bytesToRead_ = 0;
    session_ = std::move(session);
    deliversIPv6_ = session_->IncludesIPv6();
    StartReader(session_->Stream(), QString(), TFileStaging::Whole, liveObserver_, true);
    return true;
}

TCaptureFailure TPacketSource::OpenFile(const QString &path,
                                        QString &detail,
                                        const QString &filter,
                                        TFileStaging staging)
{
    int fd = -1;
    if (path == QLatin1String("-")) {
        fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    } else {
        // Read once up front, so that a file libpcap cannot read, or a filter it refuses for
        // the file's link type, is refused here with its reason instead of ending a read that
        // has already begun.
        try {
            const std::unique_ptr<TPacketCapture> capture = TPacketCapture::OpenFile(path);
            if (!filter.isEmpty())
                capture->SetFilter(filter);
        } catch (const CaptureError &failure) {
            detail = failure.Detail();
            return failure.Message() == TPacketCapture::FilterFailure()
                       ? TCaptureFailure::FilterRefused
                       : TCaptureFailure::OpenFailed;
        }
        fd = open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        detail = QString::fromLocal8Bit(std::strerror(errno));
        return TCaptureFailure::OpenFailed;
    }
    Close();
    lastDrops_ = 0;
    // A regular file can wait for the list; and only a file opened here, read from its first
    // byte with nothing left out, can be read back in place (standard input goes whole).
    struct stat st
    {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytesToRead_ = regular ? std::uint64_t(st.st_size) : 0;
    staging_.SetBound(regular ? FileStagingBound : 0);
    if (!regular || !filter.isEmpty() || path == QLatin1String("-"))
        staging = TFileStaging::Whole;
    if (staging == TFileStaging::InPlace)
        inPlaceFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (inPlaceFd_ < 0)
        staging = TFileStaging::Whole;
    fileInput_ = std::make_unique<TStreamInput>(fd);
    fileName_ = path;
    inputDevice_ = st.st_dev;
    inputNode_ = st.st_ino;
    deliversIPv6_ = includeIPv6_;
    StartReader(*fileInput_, filter, staging, {}, false);
    return TCaptureFailure::None;
}

void TPacketSource::Close()
{
    const bool standardInput = fileInput_ && fileName_ == QLatin1String("-");
    // The reader goes first: it must let go of the stream before the helper is ended.
    reader_.reset();
    if (session_)
        session_->Stop();
    ReleaseStream();
    staging_.Discard();
    // Standard input ends for its writer too: with no reader left on its pipe, the writer's next
    // write fails (EPIPE, or SIGPIPE) instead of filling a pipe that nobody reads. Only while
    // descriptor 0 is still what was read: a caller may have put another input there since.
    struct stat now
    {
    };
    if (standardInput && fstat(STDIN_FILENO, &now) == 0 && now.st_dev == inputDevice_
        && now.st_ino == inputNode_) {
        const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing >= 0) {
            dup2(nothing, STDIN_FILENO);
            ::close(nothing);
        }
    }
}

void TPacketSource::ReleaseStream()
{
    if (session_) {
        lastDrops_ = session_->Dropped();
        session_.reset(); // the stream's descriptor closes with it
    }
    fileInput_.reset();
    if (inPlaceFd_ >= 0)
        ::close(std::exchange(inPlaceFd_, -1));
}

int TPacketSource::InPlaceFile() const
{
    return inPlaceFd_ >= 0 ? fcntl(inPlaceFd_, F_DUPFD_CLOEXEC, 3) : -1;
}

std::uint64_t TPacketSource::BytesRead() const
{
    return fileInput_ ? fileInput_->BytesRead() : 0;
}

TPacketSource::Kind TPacketSource::Running() const
{
    if (!reader_)
        return Kind::None;
    return session_ ? Kind::Live : Kind::File;
}

int TPacketSource::Descriptor() const
{
    if (session_)
        return session_->Stream().DataFd();
    return fileInput_ ? fileInput_->DataFd() : -1;
}

bool TPacketSource::Ended() const
{
    return reader_ && reader_->Ended();
}

bool TPacketSource::Take(const TPacketStaging::Sink &sink, std::int64_t maxNs)
{
    return staging_.Take(sink, maxNs);
}

TCaptureFailure TPacketSource::Finish(QString &error)
{
    if (!reader_)
        return TCaptureFailure::None;
    error = reader_->ErrorText();
    TCaptureFailure failure = reader_->OpenFailure();
    reader_.reset();
    if (session_) {
        const TCaptureFailure ended = session_->Finish();
        if (ended == TCaptureFailure::CaptureLost)
            error = session_->FailureDetail();
        if (failure == TCaptureFailure::None)
            failure = ended;
    }
    ReleaseStream();
    // Whatever the source staged has been taken by now; its buffers go with it.
    staging_.Discard();
    return failure;
}

std::uint64_t TPacketSource::KernelDrops() const
{
    return session_ ? session_->Dropped() : lastDrops_;
}
