// SPDX-License-Identifier: MIT
// vantrel-quilvane-capture: opens a live capture on one interface and writes what it captures
// as a pcap stream on standard output. It is the only program of the monitor that holds the
// right to capture, so it is kept small: no Qt, no files, no environment, arguments checked
// before anything is opened, and every capability dropped as soon as the capture is open.
// The protocol with its reader is described in captureprotocol.h.
#include "capture/captureprotocol.h"
#include "privileged/privilegedprocess.h"

#include <pcap/pcap.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace CaptureProtocol;

// Kernel buffer: room for a burst of about 200,000 small datagrams while the reader is busy.
constexpr int BufferSize = 32 << 20;
// The longest a frame waits in the kernel before it is handed over. Not immediate mode: there
// libpcap gives every frame a slot sized for the largest (64 KiB on loopback), so 32 MiB would
// hold only some 500 frames; with a short hand-over time they are packed back to back.
constexpr int HandOverMs = 10;
// The most instructions a classic BPF program may have in Linux (its BPF_MAXINSNS).
constexpr unsigned KernelProgramLimit = 4096;
// Output is written in blocks of this size, and flushed whenever no frame waits.
constexpr std::size_t OutputBufferSize = 256 << 10;
constexpr long FlushIntervalNs = 10'000'000;

volatile std::sig_atomic_t stopRequested = 0;
// The file status flags of standard output and error as the helper found them.
int outputFlags = -1;
int errorFlags = -1;

// Once asked to stop, the helper writes nothing that could make it wait: standard output and
// error turn non-blocking, so that a write held up by a reader that does not read returns at
// once (here, when the signal interrupts it, or as soon as it starts) and the last writes take
// what fits. The flags go back before the helper ends (RestoreOutputFlags), since the streams
// may be shared with other processes.
void RequestStop(int)
{
    const int savedErrno = errno;
    stopRequested = 1;
    if (outputFlags >= 0)
        fcntl(STDOUT_FILENO, F_SETFL, outputFlags | O_NONBLOCK);
    if (errorFlags >= 0)
        fcntl(STDERR_FILENO, F_SETFL, errorFlags | O_NONBLOCK);
    errno = savedErrno;
}

void RestoreOutputFlags()
{
    if (outputFlags >= 0)
        fcntl(STDOUT_FILENO, F_SETFL, outputFlags);
    if (errorFlags >= 0)
        fcntl(STDERR_FILENO, F_SETFL, errorFlags);
}

[[noreturn]] void Fail(int status, const std::string &reason)
{
    std::fprintf(stderr, "%s: %s\n", HelperName, reason.c_str());
    std::fflush(stderr);
    RestoreOutputFlags();
    std::_Exit(status);
}

// The process starts clean (see ForgetInheritedState), with standard output and error there:
// nothing else is opened in their place.
void StartClean()
{
    if (!ForgetInheritedState())
        std::_Exit(Failed);
    outputFlags = fcntl(STDOUT_FILENO, F_GETFL);
    errorFlags = fcntl(STDERR_FILENO, F_GETFL);
    if (outputFlags < 0 || errorFlags < 0)
        std::_Exit(Failed);
    CatchStopSignals(RequestStop); // a blocked write returns and the loop ends
}

struct Arguments
{
    bool IPv6 = false;
    const char *Interface = nullptr;
    const char *Filter = nullptr; // null: "ip" alone
};

Arguments CheckArguments(int argc, char *argv[])
{
    const std::string usage
        = std::string("usage: ") + HelperName + " [" + IPv6Switch + "] INTERFACE [FILTER]";
    Arguments arguments;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], IPv6Switch) == 0) {
        arguments.IPv6 = true;
        first = 2;
    }
    if (argc - first < 1 || argc - first > 2)
        Fail(BadArguments, usage);
    arguments.Interface = argv[first];
    if (!IsInterfaceName(arguments.Interface))
        Fail(BadArguments, "not an interface name (1 to 15 printable characters, no blank, "
                           "'/' or ':', no '-' first)");
    if (argc - first == 2) {
        arguments.Filter = argv[first + 1];
        if (!IsFilterText(arguments.Filter))
            Fail(BadArguments, "not a filter (1 to " + std::to_string(MaxFilterLength)
                                   + " printable ASCII characters)");
    }
    if (if_nametoindex(arguments.Interface) == 0)
        Fail(NoSuchInterface, std::string("no interface named ") + arguments.Interface);
    return arguments;
}

pcap_t *OpenCapture(const char *interfaceName)
{
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    pcap_t *handle = pcap_create(interfaceName, errorBuffer);
    if (handle == nullptr)
        Fail(OpenFailed, errorBuffer);
    if (pcap_set_snaplen(handle, int(SnapLength)) != 0 || pcap_set_promisc(handle, 0) != 0
        || pcap_set_immediate_mode(handle, 0) != 0 || pcap_set_buffer_size(handle, BufferSize) != 0
        || pcap_set_timeout(handle, HandOverMs) != 0)
        Fail(SettingsRefused, pcap_geterr(handle));
    const int activated = pcap_activate(handle);
    if (activated < 0) {
        const std::string reason
            = activated == PCAP_ERROR ? pcap_geterr(handle) : pcap_statustostr(activated);
        switch (activated) {
        case PCAP_ERROR_PERM_DENIED:
            Fail(NoRights, reason);
        case PCAP_ERROR_NO_SUCH_DEVICE:
            Fail(NoSuchInterface, reason);
        default:
            Fail(OpenFailed, reason);
        }
    }
    return handle;
}

// The open capture socket is all the right was needed for: from here on the process holds no
// capability at all and cannot gain one.
void DropCapabilities()
{
    if (const std::string failure = DropAllCapabilities(); !failure.empty())
        Fail(Failed, failure);
}

// On the loopback device every datagram passes the capture twice, leaving and arriving; the
// leaving copy is never shown but takes room in the kernel's buffer and counts as a drop when
// it overflows. The kernel (Linux 4.20 on) can leave those copies out.
void IgnoreOutgoingOnLoopback(pcap_t *handle, const char *interfaceName)
{
    const int fd = pcap_fileno(handle);
    ifreq request{};
    std::memcpy(request.ifr_name, interfaceName, std::strlen(interfaceName));
    if (fd < 0 || ioctl(fd, SIOCGIFFLAGS, &request) != 0 || (request.ifr_flags & IFF_LOOPBACK) == 0)
        return;
    const int on = 1;
    setsockopt(fd, SOL_PACKET, PACKET_IGNORE_OUTGOING, &on, sizeof on);
}

// The compiled program, which the caller frees; a refused expression ends the helper.
bpf_program CompileFilter(pcap_t *handle, const std::string &expression)
{
    bpf_program program{};
    if (pcap_compile(handle, &program, expression.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0)
        Fail(FilterRefused, pcap_geterr(handle));
    return program;
}

// Whether every way out of the program is a "ret #k": the only form whose results can be told
// apart and redirected.
bool ReturnsConstants(const bpf_program &program)
{
    for (unsigned i = 0; i < program.bf_len; ++i) {
        const bpf_insn &insn = program.bf_insns[i];
        if (BPF_CLASS(insn.code) == BPF_RET && BPF_RVAL(insn.code) != BPF_K)
            return false;
    }
    return true;
}

// The kernel's program: frames that the extra filter refuses are dropped; of the others, those
// of the kinds captured go whole and the rest are cut to LeftOutLength bytes, so that the
// reader can count what it is not shown. It is the extra filter's program with each "accept"
// turned into a jump to the program of kinds, whose "refuse" becomes "accept LeftOutLength
// bytes". Empty when the programs cannot be joined so (the caller then captures the kinds
// alone, as "KINDS and (EXTRA)").
std::vector<bpf_insn> JoinedProgram(const bpf_program *extra, const bpf_program &kinds)
{
    std::vector<bpf_insn> joined;
    const unsigned extraLength = extra != nullptr ? extra->bf_len : 0;
    if ((extra != nullptr && !ReturnsConstants(*extra)) || !ReturnsConstants(kinds)
        || extraLength + kinds.bf_len > KernelProgramLimit)
        return joined;
    for (unsigned i = 0; i < extraLength; ++i) {
        bpf_insn insn = extra->bf_insns[i];
        if (BPF_CLASS(insn.code) == BPF_RET && insn.k != 0) {
            // A jump counts from the instruction after it.
            insn = bpf_insn{BPF_JMP | BPF_JA, 0, 0, extraLength - i - 1};
        }
        joined.push_back(insn);
    }
    for (unsigned i = 0; i < kinds.bf_len; ++i) {
        bpf_insn insn = kinds.bf_insns[i];
        if (BPF_CLASS(insn.code) == BPF_RET && insn.k == 0)
            insn.k = LeftOutLength;
        joined.push_back(insn);
    }
    return joined;
}

void InstallFilter(pcap_t *handle, const char *extra, bool ipv6)
{
    const std::string kindsExpression = ipv6 ? "ip or ip6" : "ip";
    bpf_program kinds = CompileFilter(handle, kindsExpression);
    bpf_program alone{};
    if (extra != nullptr) {
        // Compiled alone first: only an expression that stands on its own is joined with the
        // kinds, so that it cannot close the brackets below and widen what they allow.
        alone = CompileFilter(handle, extra);
    }
    std::vector<bpf_insn> joined = JoinedProgram(extra != nullptr ? &alone : nullptr, kinds);
    bpf_program program{};
    bool compiled = false;
    if (!joined.empty()) {
        program.bf_len = unsigned(joined.size());
        program.bf_insns = joined.data();
    } else if (extra != nullptr) {
        program = CompileFilter(handle, "(" + kindsExpression + ") and (" + extra + ")");
        compiled = true;
    } else {
        program = kinds;
    }
    const int installed = pcap_setfilter(handle, &program);
    if (compiled)
        pcap_freecode(&program);
    pcap_freecode(&kinds);
    if (extra != nullptr)
        pcap_freecode(&alone);
    if (installed != 0)
        Fail(FilterRefused, pcap_geterr(handle));
}

long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

void ReportStats(pcap_t *handle)
{
    pcap_stat stats{};
    if (pcap_stats(handle, &stats) != 0)
        return;
    std::fprintf(stderr, "%s%u %u\n", StatsPrefix, stats.ps_recv, stats.ps_drop);
    std::fflush(stderr);
}

// Waits until frames wait, the reader goes away, a stop is requested or the timeout passes.
// False when the reader has gone. The stop signals are let in only while it waits, so that
// one arriving just before the wait ends it at once instead of after the timeout.
bool WaitForFrames(int captureFd, int timeoutMs)
{
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, signal);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &stops, &before);
    bool readerThere = true;
    if (!stopRequested) {
        pollfd fds[2] = {{captureFd, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
        const timespec timeout{timeoutMs / 1000, long(timeoutMs % 1000) * 1'000'000};
        // Interrupted: the caller looks at stopRequested.
        if (ppoll(fds, 2, &timeout, &before) >= 0)
            readerThere = (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return readerThere;
}

int Run(pcap_t *handle)
{
    static char outputBuffer[OutputBufferSize];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    pcap_dumper_t *dumper = pcap_dump_fopen(handle, stdout);
    if (dumper == nullptr)
        Fail(Failed, pcap_geterr(handle));
    if (pcap_dump_flush(dumper) != 0)
        return Ended; // the reader went away before the first frame
    ReportStats(handle);

    const int captureFd = pcap_get_selectable_fd(handle);
    long long lastStats = NowNs();
    long long lastFlush = lastStats;
    bool pending = false;
    int status = Ended;
    while (!stopRequested) {
        const int taken
            = pcap_dispatch(handle, -1, pcap_dump, reinterpret_cast<unsigned char *>(dumper));
        if (taken == PCAP_ERROR_BREAK)
            continue;
        if (taken < 0) {
            std::fprintf(stderr, "%s: %s\n", HelperName, pcap_geterr(handle));
            status = CaptureLost;
            break;
        }
        if (std::ferror(stdout))
            break; // the reader went away
        pending = pending || taken > 0;
        const long long now = NowNs();
        if (pending && (taken == 0 || now - lastFlush >= FlushIntervalNs)) {
            if (std::fflush(stdout) != 0)
                break;
            pending = false;
            lastFlush = now;
        }
        if (now - lastStats >= (long long)StatsIntervalMs * 1'000'000) {
            ReportStats(handle);
            lastStats = now;
        }
        if (taken == 0) {
            const long long waitNs = (long long)StatsIntervalMs * 1'000'000 - (now - lastStats);
            if (!WaitForFrames(captureFd, int(waitNs / 1'000'000) + 1))
                break;
        }
    }
    // After a stop request neither write waits: what the reader does not take now is dropped,
    // and not tried again when the process ends.
    if (std::fflush(stdout) != 0)
        __fpurge(stdout);
    ReportStats(handle);
    RestoreOutputFlags();
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    StartClean();
    const Arguments arguments = CheckArguments(argc, argv);
    pcap_t *handle = OpenCapture(arguments.Interface);
    DropCapabilities();
    IgnoreOutgoingOnLoopback(handle, arguments.Interface);
    InstallFilter(handle, arguments.Filter, arguments.IPv6);
    char errorBuffer[PCAP_ERRBUF_SIZE] = {};
    if (pcap_setnonblock(handle, 1, errorBuffer) != 0)
        Fail(SettingsRefused, errorBuffer);
    const int status = Run(handle);
    pcap_close(handle);
    return status;
}
