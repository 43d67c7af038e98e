// SPDX-License-Identifier: MIT
#include "ownerevents.h"

#include "ownerprotocol.h"
#include "ownertracker.h"

#include "capture/helperpath.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Loading and attaching the programs takes the helper some milliseconds; one that says nothing
// for this long is taken for a failed one.
constexpr int StartTimeoutMs = 5000;
// Runs the owners helper as a child process and feeds its records to the owner tracker. Start
// launches it, waits for the ready line on its error stream, then starts a thread in Run, which
// reads records until the helper ends or Stop signals an eventfd. When Run ends by itself it
// clears only the running state; the thread, descriptors and child remain until Stop. Start and
// Stop take no lock, so their calls must not overlap, and Stop joins the thread, so it must not be
// called from it.
constexpr int StopTimeoutMs = 2000;

QString &HelperOverride()
{
    static QString path;
    return path;
}

TFlowKey KeyOf(const OwnerProtocol::TOwnerRecord &record)
{
    TFlowKey key;
    key.Family = record.Family;
    key.Protocol = record.Protocol;
    key.SourcePort = record.SourcePort;
    key.DestinationPort = record.DestinationPort;
    std::memcpy(key.Source.data(), record.Source, 16);
    std::memcpy(key.Destination.data(), record.Destination, 16);
    return key;
}

TFlowOwner OwnerOf(const OwnerProtocol::TOwnerRecord &record)
{
    TFlowOwner owner;
    owner.Pid = std::int32_t(record.Pid);
    // A name that fills all 16 bytes has no ending NUL, so the length is bounded by the field.
    owner.Name
        = QString::fromUtf8(record.Name, qsizetype(strnlen(record.Name, sizeof record.Name)));
    owner.Uid = record.Uid;
    owner.User = UserName(record.Uid);
    return owner;
}

} // namespace

TOwnerEvents::TOwnerEvents(TOwnerTracker &tracker)
    : tracker_(tracker)
{}

TOwnerEvents::~TOwnerEvents()
{
    Stop();
}

QString TOwnerEvents::HelperProgram()
{
    // An empty override counts as none, so setting an empty path brings the default back.
    return HelperOverride().isEmpty() ? HelperPath(OwnerProtocol::HelperName) : HelperOverride();
}

void TOwnerEvents::SetHelperProgram(const QString &path)
{
    HelperOverride() = path;
}

bool TOwnerEvents::Fail(const QString &reason)
{
    Stop();
    failure_ = reason;
    return false;
}

bool TOwnerEvents::Start()
{
    if (running_)
        return true;
    // A helper that ended by itself leaves its reading thread to join, its descriptors and its
    // process to reap.
    Stop();
    failure_.clear();
    const QString program = HelperProgram();
    // The reason is built before Fail runs Stop, whose system calls could change errno.
    if (!helper_.Start(program.toStdString(), {}))
        return Fail(
            QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno))));
    output_ = helper_.TakeOutput();
    errors_ = helper_.TakeErrors();
    // The first line tells whether the programs are attached.
    std::string line;
    // One deadline covers the whole line, so a helper that sends a byte now and then cannot extend
    // the wait.
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{errors_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
            return Fail(QStringLiteral("%1 no respondió").arg(program));
        char c = 0;
        const ssize_t got = read(errors_, &c, 1);
        // End of file closes the line too, so a reason sent without a newline is still reported.
        if (got <= 0 || c == '\n')
            break;
        line += c;
    }
    if (line != OwnerProtocol::ReadyLine)
        return Fail(line.empty() ? QStringLiteral("%1 terminó sin decir por qué").arg(program)
                                 : QString::fromLocal8Bit(line.c_str()));
    cancel_ = eventfd(0, EFD_CLOEXEC);
    // Set before the thread starts: if the helper ended at once, Run could clear the flag first
    // and Start would then set it with nobody reading.
    running_ = true;
    tracker_.SetEventsRunning(true);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void TOwnerEvents::Stop()
{
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // Run never reads the counter, so it stays signalled and is seen even if the thread is not
        // in poll at this moment.
        [[maybe_unused]] const ssize_t written = write(cancel_, &one, sizeof one);
        // The join comes before the closes below, since Run still uses both descriptors.
        thread_.join();
    }
    if (cancel_ >= 0)
        close(cancel_);
    cancel_ = -1;
    if (helper_.Pid() > 0) {
        helper_.Terminate();
        helper_.Wait(StopTimeoutMs);
    }
    // Resetting to -1 lets Stop run again, as when the destructor follows an explicit call,
    // without closing a number since reused.
    for (int *fd : {&output_, &errors_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    running_ = false;
    tracker_.SetEventsRunning(false);
}

void TOwnerEvents::Run()
{
    unsigned char buffer[OwnerProtocol::RecordSize * 256];
    std::size_t held = 0;
    for (;;) {
        pollfd fds[2] = {{output_, POLLIN, 0}, {cancel_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before the output, so records still waiting when Stop is called are dropped.
        if (fds[1].revents != 0)
            break;
        // A read may end inside a record: of 100 bytes, 64 are handled and 36 move to the front,
        // where the next read continues. Fewer than 64 bytes are ever carried over, so there is
        // room left.
        const ssize_t got = read(output_, buffer + held, sizeof buffer - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the helper ended
        held += std::size_t(got);
        std::size_t at = 0;
        for (; at + OwnerProtocol::RecordSize <= held; at += OwnerProtocol::RecordSize) {
            OwnerProtocol::TOwnerRecord record;
            std::memcpy(&record, buffer + at, sizeof record);
            // A record with unknown values is skipped whole and not counted; the loop still steps
            // to the next.
            if ((record.Family != 4 && record.Family != 6)
                || (record.Protocol != 6 && record.Protocol != 17)
                || (record.Direction != OwnerProtocol::Sent
                    && record.Direction != OwnerProtocol::Received))
                continue;
            // Runs on the reading thread, so the tracker must cope with calls from its other users
            // meanwhile.
            tracker_.AddOwnerEvent(KeyOf(record), record.Direction == OwnerProtocol::Sent,
                                   OwnerOf(record));
            ++records_;
        }
        std::memmove(buffer, buffer + at, held - at);
        held -= at;
    }
    running_ = false;
    tracker_.SetEventsRunning(false);
}
