// SPDX-License-Identifier: MIT
#include "streaminput.h"

#include "captureprotocol.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// libpcap reads record by record; a large buffer makes that a few system calls per flood's
// worth of records.
constexpr std::size_t FileBufferSize = 256 << 10;
// Bytes past this length are dropped until the next newline, so a writer that sends none cannot
// make partialLine_ grow without end.
constexpr std::size_t MaxReportLine = 4096;

} // namespace

TStreamInput::TStreamInput(int dataFd, int statsFd)
    : dataFd_(dataFd)
    , statsFd_(statsFd)
    , cancelFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // ReadReports reads in a loop until nothing is left; without O_NONBLOCK its last read would
    // hang, and the stream's reader with it.
    if (statsFd_ >= 0)
        fcntl(statsFd_, F_SETFL, fcntl(statsFd_, F_GETFL) | O_NONBLOCK);
}

TStreamInput::~TStreamInput()
{
    for (const int fd : {dataFd_, statsFd_, cancelFd_}) {
        // ReadReports may have closed the report pipe already, leaving -1 here, so it is not
        // closed a second time.
        if (fd >= 0)
            close(fd);
    }
}

FILE *TStreamInput::OpenFile()
{
    cookie_io_functions_t functions{};
    functions.read = &TStreamInput::ReadCookie;
    functions.close = [](void *) {
        return 0;
    }; // the descriptors stay with this object
    FILE *file = fopencookie(this, "r", functions);
    if (file != nullptr)
        std::setvbuf(file, nullptr, _IOFBF, FileBufferSize);
    return file;
}

void TStreamInput::Cancel() noexcept
{
    // The flag stops a Read that has not reached its poll yet; the eventfd wakes one already
    // waiting there. Nothing reads the eventfd back, so it stays readable and later polls report
    // Cancel too.
    cancelled_.store(true);
    const std::uint64_t one = 1;
    if (cancelFd_ >= 0) [[maybe_unused]]
        const ssize_t written = write(cancelFd_, &one, sizeof one);
}

ssize_t TStreamInput::ReadCookie(void *cookie, char *buffer, size_t size)
{
    return static_cast<TStreamInput *>(cookie)->Read(buffer, size);
}

ssize_t TStreamInput::Read(char *buffer, size_t size)
{
    // Keeps the hook to one call per Read: the first Poll has a timeout of 0, and when it shows no
    // data the hook runs and the next Poll waits with -1.
    bool idleTold = false;
    for (;;) {
        if (cancelled_.load())
            return 0;
        // First a look without waiting: only a read that would wait tells the idle hook.
        const Ready ready = Poll(idleTold ? -1 : 0, true);
        if (ready.Cancel)
            return 0;
        // Report lines come before the data, so a data pipe that always has bytes cannot keep them
        // waiting.
        if (ready.Reports)
            ReadReports();
        if (ready.Data) {
            const ssize_t got = read(dataFd_, buffer, size);
            if (got > 0) {
                if (readTap_)
                    readTap_(reinterpret_cast<const std::uint8_t *>(buffer), std::size_t(got));
                bytesRead_ += std::uint64_t(got);
            }
            // The end of the stream (0) and lasting errors go back to the FILE; EINTR and EAGAIN
            // only mean another turn through Poll.
            if (got >= 0 || (errno != EINTR && errno != EAGAIN))
                return got;
            continue;
        }
        if (!idleTold) {
            idleTold = true;
            if (idleHook_)
                idleHook_();
        }
    }
}

TStreamInput::Ready TStreamInput::Poll(int timeoutMs, bool withData)
{
    // poll passes over negative descriptors, so -1 leaves out the data, or a closed report pipe,
    // while the indices below stay the same.
    pollfd fds[3]
        = {{withData ? dataFd_ : -1, POLLIN, 0}, {statsFd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
    Ready ready;
    if (poll(fds, 3, timeoutMs) <= 0)
        return ready;
    // Whatever event is set counts, not just POLLIN: a writer that has gone shows as POLLHUP, and
    // the read that follows then finds the end.
    ready.Data = fds[0].revents != 0;
    ready.Reports = fds[1].revents != 0;
    ready.Cancel = fds[2].revents != 0;
    return ready;
}

void TStreamInput::ReadReports()
{
    if (statsFd_ < 0)
        return;
    char chunk[1024];
    for (;;) {
        const ssize_t got = read(statsFd_, chunk, sizeof chunk);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            close(statsFd_);
            statsFd_ = -1;
            return;
        }
        if (got < 0)
            return;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                TakeReportLine(partialLine_);
                partialLine_.clear();
            } else if (partialLine_.size() < MaxReportLine) {
                partialLine_ += chunk[i];
            }
        }
    }
}

void TStreamInput::TakeReportLine(const std::string &line)
{
    const std::size_t prefixLength = std::strlen(CaptureProtocol::StatsPrefix);
    std::uint64_t received = 0;
    std::uint64_t dropped = 0;
    if (line.compare(0, prefixLength, CaptureProtocol::StatsPrefix) == 0
        && std::sscanf(line.c_str() + prefixLength, "%" SCNu64 " %" SCNu64, &received, &dropped)
               == 2) {
        // The counters are stored before the flag, so that when WaitForFirstStats sees the flag
        // both numbers are there.
        received_.store(received);
        dropped_.store(dropped);
        statsSeen_.store(true);
        return;
    }
    const std::lock_guard lock(failureMutex_);
    failureLine_ = line;
}

std::string TStreamInput::FailureLine() const
{
    const std::lock_guard lock(failureMutex_);
    return failureLine_;
}

bool TStreamInput::WaitForFirstStats(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    while (!statsSeen_.load() && statsFd_ >= 0) {
        // Worked out again each turn, so that other report lines or an interrupted poll do not
        // lengthen the wait.
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        const Ready ready = Poll(int(left), false);
        if (ready.Cancel)
            return false;
        if (ready.Reports)
            ReadReports();
    }
    return statsSeen_.load();
}

void TStreamInput::DrainReports(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    while (statsFd_ >= 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return;
        pollfd fd{statsFd_, POLLIN, 0};
        if (poll(&fd, 1, int(left)) > 0)
            ReadReports();
    }
}
