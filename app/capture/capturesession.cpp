// SPDX-License-Identifier: MIT
#include "capturesession.h"

#include "captureprotocol.h"
#include "helpergroup.h"
#include "helperpath.h"
#include "localaddresses.h"
#include "packetcapture.h"
#include "streaminput.h"

#include <cerrno>
#include <cstring>

#include <sys/wait.h>

namespace {

// Opening a capture takes the helper some tens of milliseconds (the kernel's buffer is
// allocated then); a helper that says nothing for this long is taken for a failed one.
constexpr int StartTimeoutMs = 10000;
// At Stop, the helper's last counters' line comes within milliseconds.
constexpr int StopTimeoutMs = 2000;

// One path shared by every session in the process; empty means that none is set. A function's
// static is built at its first use, so it is ready whenever it is asked for.
QString &HelperOverride()
{
    static QString path;
    return path;
}

} // namespace

// Defined here and not in the header, where TStreamInput is merely declared: the unique_ptr member
// needs the whole type to delete it.
TCaptureSession::TCaptureSession() = default;

// Ends a helper that still runs, so the rule of Stop holds here too: the stream's reader must have
// closed its FILE before the session goes.
TCaptureSession::~TCaptureSession()
{
    Stop();
}

QString TCaptureSession::HelperProgram()
{
    return HelperOverride().isEmpty() ? HelperPath(CaptureProtocol::HelperName) : HelperOverride();
}

// Takes effect at the next Start; a helper already running is left alone. An empty path brings
// back the default lookup.
void TCaptureSession::SetHelperProgram(const QString &path)
{
    HelperOverride() = path;
}

QString TCaptureSession::StepMessage(TCaptureFailure failure)
{
    switch (failure) {
    case TCaptureFailure::HelperMissing:
    case TCaptureFailure::NoRights:
    case TCaptureFailure::NoSuchInterface:
    case TCaptureFailure::OpenFailed:
        return QStringLiteral("INVALID_SOCKET");
    case TCaptureFailure::SettingsRefused:
        return QStringLiteral("No se ha podido abrir el puerto.");
    case TCaptureFailure::FilterRefused:
        return QStringLiteral("SOCKET_ERROR");
    // No step text for None, NoHost, NotLocal, HelperEnded and CaptureLost.
    default:
        return QString();
    }
}

// Records the reason and returns false, so that a step of Start can leave with `return Fail(...)`.
bool TCaptureSession::Fail(TCaptureFailure failure, const QString &detail)
{
    failure_ = failure;
    detail_ = detail;
    return false;
}

// Address, interface and filter are settled before any process is started, so a failure in them
// leaves nothing to clean up. Each failing step goes through Fail, which sets the reason and the
// detail together.
bool TCaptureSession::Start(const QString &addressText, const QString &filter, bool ipv6)
{
    failure_ = TCaptureFailure::None;
    detail_.clear();
    const std::optional<TIpAddress> address = ResolveAddress(addressText);
    if (!address)
        return Fail(TCaptureFailure::NoHost, addressText);
    // Kept before the interface is looked up, so AddressText names the resolved address even when
    // the failure is NotLocal.
    address_ = *address;
    const std::optional<QString> interfaceName = InterfaceOwning(*address);
    if (!interfaceName)
        return Fail(TCaptureFailure::NotLocal, ::AddressText(*address));
    interface_ = *interfaceName;
    ipv6_ = ipv6 || address->IsIPv6();
    // Checked here as well as in the helper, which sees only the bytes it is given.
    if (const QString refused = TPacketCapture::FilterTextError(filter); !refused.isEmpty())
        return Fail(TCaptureFailure::FilterRefused, refused);

    const QString program = HelperProgram();
    std::vector<std::string> arguments;
    // The order is the switch, the interface, the filter: "eth0" with the filter "udp" and IPv6
    // gives three arguments, "eth0" alone gives one. An empty filter is left out, not passed as an
    // empty argument.
    if (ipv6_)
        arguments.emplace_back(CaptureProtocol::IPv6Switch);
    arguments.push_back(interface_.toStdString());
    if (!filter.isEmpty())
        arguments.push_back(filter.toStdString());
    if (!helper_.Start(program.toStdString(), arguments)) {
        // Copied at once: building the strings below may change errno.
        const int error = errno;
        const QString detail
            = program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
        // A helper kept for the members of a group that this user is not in.
        if (error == EACCES && !HelperGroupLacked(program).isEmpty())
            return Fail(TCaptureFailure::NoRights, detail);
        // Every other cause ends here, also an EACCES that the file's group does not explain, such
        // as a helper without any execute permission.
        return Fail(TCaptureFailure::HelperMissing, detail);
    }
    auto stream = std::make_unique<TStreamInput>(helper_.TakeOutput(), helper_.TakeErrors());
    if (!stream->WaitForFirstStats(StartTimeoutMs)) {
        // The helper may still be running if it was silent until the timeout, so it is ended and
        // reaped before its status is read. Its output is drained after that and needs no waiting
        // time, since an ended helper writes nothing more.
        helper_.Terminate();
        const int status = helper_.Wait(StopTimeoutMs);
        stream->DrainReports(0);
        const TCaptureFailure failure = FailureOfExit(status);
        // None and HelperEnded do not say why the capture failed to open, so both become
        // OpenFailed. A silent helper ended by SIGTERM, for one, has no exit code: FailureOfExit
        // gives HelperEnded and the caller sees OpenFailed.
        return Fail(failure == TCaptureFailure::None || failure == TCaptureFailure::HelperEnded
                        ? TCaptureFailure::OpenFailed
                        : failure,
                    QString::fromStdString(stream->FailureLine()));
    }
    // Set on success alone: after a first Start that failed, Stop and Finish return at once and
    // the counters read 0.
    stream_ = std::move(stream);
    return true;
}

TCaptureFailure TCaptureSession::FailureOfExit(int waitStatus) const
{
    // A helper ended by a signal, Wait's kill included, has no exit code to read.
    if (!WIFEXITED(waitStatus))
        return TCaptureFailure::HelperEnded;
    switch (WEXITSTATUS(waitStatus)) {
    case CaptureProtocol::Ended:
        return TCaptureFailure::None;
    case CaptureProtocol::NoSuchInterface:
        return TCaptureFailure::NoSuchInterface;
    case CaptureProtocol::NoRights:
        return TCaptureFailure::NoRights;
    case CaptureProtocol::SettingsRefused:
        return TCaptureFailure::SettingsRefused;
    case CaptureProtocol::FilterRefused:
        return TCaptureFailure::FilterRefused;
    case CaptureProtocol::CaptureLost:
        return TCaptureFailure::CaptureLost;
    case CaptureProtocol::OpenFailed:
        return TCaptureFailure::OpenFailed;
    default:
        return TCaptureFailure::HelperEnded;
    }
}

void TCaptureSession::Stop()
{
    // Makes a second Stop harmless, and the destructor's Stop after Finish has reaped the helper.
    if (!stream_ || helper_.Reaped())
        return;
    helper_.Terminate();
    // Read before Wait, because the last counters are the helper's answer to the signal.
    stream_->DrainReports(StopTimeoutMs);
    helper_.Wait(StopTimeoutMs);
}

// Sends no signal, unlike Stop: the helper is ending by itself, and its own exit code is what
// tells the reason. One that outlasts the wait is killed and so counts as HelperEnded.
TCaptureFailure TCaptureSession::Finish()
{
    if (!stream_)
        return TCaptureFailure::None;
    stream_->DrainReports(StopTimeoutMs);
    const int status = helper_.Wait(StopTimeoutMs);
    // Replaces whatever Start left, with None after a normal end.
    failure_ = FailureOfExit(status);
    detail_ = QString::fromStdString(stream_->FailureLine());
    return failure_;
}

// Still answers after Stop, since the stream object is kept until the session goes.
std::uint64_t TCaptureSession::Received() const
{
    return stream_ ? stream_->Received() : 0;
}

std::uint64_t TCaptureSession::Dropped() const
{
    return stream_ ? stream_->Dropped() : 0;
}
