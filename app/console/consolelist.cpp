// SPDX-License-Identifier: MIT
#include "consolelist.h"

#include "commandline.h"
#include "consoleprinter.h"
#include "consolestats.h"

#include "capture/localaddresses.h"
#include "capture/packetsource.h"
#include "owners/ownerevents.h"
#include "owners/ownertracker.h"
#include "owners/savedowners.h"
#include "packets/consoleline.h"
#include "packets/hostnames.h"
#include "packets/portnames.h"
#include "packets/statustext.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Prints "vantrel-quilvane: <text>" on standard error; returns the exit code 1.
int Fail(const QString &text)
{
    std::fprintf(stderr, "vantrel-quilvane: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// What the console's loop waits for: datagrams staged or the source's end, told from the
// reading thread through an eventfd, and SIGINT or SIGTERM, taken through a signalfd. The two
// signals are blocked from construction (before any thread or helper starts, so that every
// thread inherits the mask) until destruction, which gives the old mask back.
class TConsoleWait
{
public:
    enum class TWoken { Source, Signal };

    TConsoleWait()
    {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, &oldMask_);
        signalFd_ = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
        eventFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~TConsoleWait()
    {
        close(eventFd_);
        close(signalFd_);
        pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    TConsoleWait(const TConsoleWait &) = delete;
    TConsoleWait &operator=(const TConsoleWait &) = delete;

    bool Ready() const { return eventFd_ >= 0 && signalFd_ >= 0; }

    // Any thread.
    void Wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(eventFd_, &one, sizeof one);
    }

    // Waits for the source or a signal; a signal wins when both are there.
    TWoken Wait() const
    {
        pollfd ready[2] = {{signalFd_, POLLIN, 0}, {eventFd_, POLLIN, 0}};
        while (poll(ready, 2, -1) < 0 && errno == EINTR) {
        }
        if (ready[0].revents != 0)
            return TWoken::Signal;
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(eventFd_, &count, sizeof count);
        return TWoken::Source;
    }

private:
    sigset_t oldMask_{};
    int signalFd_ = -1;
    int eventFd_ = -1;
};

// The longest a line waits for its flow's owner to be looked up (the owners helper's word
// included) before it is printed without one.
constexpr int OwnerWaitMs = 1000;

// The column "Proceso" of a datagram: its flow's owner, waited for a moment when it is still
// being looked up.
std::string OwnerField(const TOwnerTracker &owners,
                       const std::uint8_t *bytes,
                       std::uint32_t length,
                       std::int64_t timestampUs)
{
    static const std::int64_t ownUid = geteuid();
    const std::uint32_t flow = owners.FlowOf(bytes, length, timestampUs);
    if (flow == TOwnerTracker::NoFlow)
        return std::string();
    owners.WaitResolved(flow, OwnerWaitMs);
    return OwnerText(owners.Owner(flow), ownUid).toStdString();
}

// The tables at the end, after an empty line when lines came before them; false when standard
// output no longer takes them. Datagrams in no table are told on standard error.
bool PrintStats(const TConsoleStats &stats, bool afterLines, bool names)
{
    std::string text;
    if (names) {
        // Every address of the tables asked at once, the lookups waited for (each has its time
        // limit), then the tables printed with what came.
        THostNames hosts;
        hosts.SetEnabled(true);
        const TTrafficTotals &totals = stats.Totals();
        for (const TEndpoint &endpoint : totals.Endpoints())
            hosts.Name(endpoint.Address);
        hosts.WaitForLookups(hosts.TimeLimit() + 500);
        text = stats.Text([&hosts](const TNetAddress &address) { return hosts.Text(address); },
                          PortText);
    } else {
        text = stats.Text();
    }
    if (afterLines)
        text.insert(text.begin(), '\n');
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size()
                         && std::fflush(stdout) == 0;
    if (stats.Uncounted() > 0)
        std::fprintf(stderr, "%s\n",
                     (CountText(stats.Uncounted(), "datagrama", "datagramas", TDigitGrouping::None)
                      + QStringLiteral(" sin cabecera IPv4 legible, fuera de las tablas"))
                         .toLocal8Bit()
                         .constData());
    return written;
}

// Writes what a datagram printed; false when standard output no longer takes it.
bool Write(const std::string &text)
{
    return fwrite_unlocked(text.data(), 1, text.size(), stdout) == text.size();
}

// A live capture's frames left out, when there were any: "; sin listar: 3 IPv6 (--ipv6 los
// lista), 2 ARP, 1 de otro tipo". A file's summary stays as it was.
QString LeftOutSummary(const TPacketSource &source)
{
    constexpr TDigitGrouping plain = TDigitGrouping::None;
    const TLeftOutFrames &left = source.LeftOut();
    QStringList kinds;
    if (const quint64 ipv6 = left.IPv6.load(); ipv6 > 0)
        kinds << CountText(ipv6, "IPv6", "IPv6", plain) + QStringLiteral(" (--ipv6 los lista)");
    if (const quint64 arp = left.Arp.load(); arp > 0)
        kinds << CountText(arp, "ARP", "ARP", plain);
    if (const quint64 other = left.Other.load(); other > 0)
        kinds << CountText(other, "de otro tipo", "de otro tipo", plain);
    return kinds.isEmpty() ? QString() : QStringLiteral("; sin listar: ") + kinds.join(", ");
}

// A live capture: datagrams taken and the kernel's drops; a file: datagrams read; and, with a
// display filter, how many of them it showed.
void PrintSummary(
    quint64 taken, bool live, quint64 dropped, bool filtered, quint64 shown, const QString &leftOut)
{
    constexpr TDigitGrouping plain = TDigitGrouping::None;
    QString summary = CountText(taken, "datagrama", "datagramas", plain) + u' ';
    if (live)
        summary += QString::fromUtf8(taken == 1 ? "recibido, " : "recibidos, ")
                   + CountText(dropped, "descartado", "descartados", plain)
                   + QStringLiteral(" por el núcleo");
    else
        summary += QString::fromUtf8(taken == 1 ? "leído" : "leídos");
    if (filtered)
        summary += QStringLiteral(", ") + CountText(shown, "mostrado", "mostrados", plain);
    summary += leftOut;
    std::fprintf(stderr, "%s\n", summary.toLocal8Bit().constData());
}

// With --process: the flows seen, and what finding their owners cost.
void PrintOwnersSummary(const TOwnerTracker &owners, const TOwnerEvents *events)
{
    constexpr TDigitGrouping plain = TDigitGrouping::None;
    QString summary = QStringLiteral("procesos: %1, %2 ms de CPU en buscarlos (%3, %4)")
                          .arg(CountText(owners.FlowCount(), "flujo", "flujos", plain))
                          .arg(double(owners.ResolverCpuNs()) / 1e6, 0, 'f', 1)
                          .arg(CountText(owners.TableReads(), "lectura de la tabla de sockets",
                                         "lecturas de la tabla de sockets", plain),
                               CountText(owners.ProcessScans(), "recorrido de /proc",
                                         "recorridos de /proc", plain));
    if (events != nullptr && events->Records() > 0)
        summary += QStringLiteral("; %1 del programa auxiliar")
                       .arg(CountText(events->Records(), "aviso", "avisos", plain));
    std::fprintf(stderr, "%s\n", summary.toLocal8Bit().constData());
}

} // namespace

int RunConsoleList(const TConsoleOptions &options)
{
    if (!options.Error.isEmpty())
        return ReportUsageError(options.Error);
    const TDisplayFilter show = TDisplayFilter::Parse(options.Show);
    if (!show.UnreadableTerms().isEmpty()) {
        const auto [start, length] = show.UnreadableTerms().first();
        return ReportUsageError(
            QStringLiteral("--show no entiende «%1»").arg(options.Show.mid(start, length)));
    }
    TConsolePrinter printer(options.ExportJson ? TConsolePrinter::TOutput::Json
                            : options.Detail   ? TConsolePrinter::TOutput::Detail
                                               : TConsolePrinter::TOutput::Lines,
                            show);
    // A reader that went away ends the listing like an interrupt does.
    std::signal(SIGPIPE, SIG_IGN);
    // Lines go out in blocks, flushed whenever no datagram waits and at the end; on a
    // terminal, line by line.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF,
                 sizeof outputBuffer);

    const TConsoleWait wait;
    if (!wait.Ready())
        return Fail(QString::fromLocal8Bit(std::strerror(errno)));
    TPacketSource source([&wait](int) { wait.Wake(); }, [&wait] { wait.Wake(); });
    // With --process, each flow's owner: looked up as its first datagram is read, or taken
    // from a pcapng file's comments.
    std::unique_ptr<TOwnerTracker> owners;
    std::unique_ptr<TOwnerEvents> ownerEvents;
    if (options.Process) {
        owners = std::make_unique<TOwnerTracker>();
        source.SetLiveObserver([tracker = owners.get()](const std::uint8_t *bytes,
                                                        std::uint32_t length,
                                                        std::int64_t timestampUs, std::uint32_t) {
            tracker->Observe(bytes, length, timestampUs);
        });
        if (!options.File.isEmpty() && options.File != QLatin1String("-"))
            LoadSavedOwners(options.File, *owners);
        // Started before the capture, so that it sees the flows from their first datagram.
        if (options.ProcessHelper && options.File.isEmpty()) {
            ownerEvents = std::make_unique<TOwnerEvents>(*owners);
            if (!ownerEvents->Start())
                std::fprintf(stderr, "vantrel-quilvane: sin el programa auxiliar de procesos: %s\n",
                             ownerEvents->FailureText().toLocal8Bit().constData());
        }
        printer.SetLastField([tracker = owners.get()](const std::uint8_t *bytes,
                                                      std::uint32_t length,
                                                      std::int64_t timestampUs) {
            return OwnerField(*tracker, bytes, length, timestampUs);
        });
    }

    const bool live = options.File.isEmpty();
    source.SetIncludeIPv6(options.IPv6);
    TFailureFacts facts;
    facts.Typed = options.Interface;
    facts.Filter = options.Filter;
    facts.Source = live ? options.Interface : options.File;
    if (live) {
        if (!source.StartLive(options.Interface, options.Filter)) {
            const TCaptureSession &attempt = *source.FailedStart();
            return Fail(FailureText(TFailureStep::Start, attempt.Failure(),
                                    FactsOf(attempt, options.Interface, options.Filter),
                                    TFailureReader::Console));
        }
        facts.Interface = source.Session()->InterfaceName();
        std::fprintf(stderr, "vantrel-quilvane: capturando en %s (%s)\n",
                     facts.Interface.toLocal8Bit().constData(),
                     source.Session()->AddressText().toLocal8Bit().constData());
    } else {
        const TCaptureFailure failure = source.OpenFile(options.File, facts.Detail, options.Filter);
        if (failure != TCaptureFailure::None)
            return Fail(FailureText(TFailureStep::Open, failure, facts, TFailureReader::Console));
    }

    quint64 taken = 0;
    quint64 listed = 0; // those the display filter shows
    bool outputFailed = false;
    // --stats alone prints the tables only; --list, --detail or --export print each datagram too.
    const bool listing = options.Stats == 0 || options.List || options.Detail || options.ExportJson;
    TConsoleStats stats(options.Stats);
    const auto done = [&] {
        return outputFailed || (options.Count != 0 && listed >= options.Count);
    };
    std::string text;
    // The console stages its datagrams whole (TPacketSource's default), so every byte of
    // each is there to decode.
    const TPacketStaging::Sink print = [&](const TStagedDatagram &datagram) {
        if (done())
            return;
        ++taken;
        text.clear();
        const bool shown
            = listing ? printer.Append(text, datagram.Bytes, datagram.Length, datagram.TimestampUs)
                      : printer.Shows(datagram.Bytes, datagram.Length, datagram.TimestampUs);
        if (!shown)
            return;
        ++listed;
        if (options.Stats != 0)
            stats.Add(datagram.Bytes, datagram.Length, datagram.TimestampUs, datagram.FrameLength);
        if (listing && !Write(text))
            outputFailed = true;
    };

    // Read until the end of the file or stream, the count, or a signal.
    bool stopped = false;
    while (!stopped && !source.Ended()) {
        stopped = wait.Wait() == TConsoleWait::TWoken::Signal;
        if (!stopped)
            source.Take(print, std::numeric_limits<std::int64_t>::max());
        // Nothing waits now: what was printed goes out.
        if (std::fflush(stdout) != 0)
            outputFailed = true;
        stopped = stopped || done();
    }
    QString error;
    TCaptureFailure failure = TCaptureFailure::None;
    if (stopped) {
        source.Close();
    } else {
        // What the reader handed over just before its end.
        source.Take(print, std::numeric_limits<std::int64_t>::max());
        failure = source.Finish(error);
    }
    if (std::fflush(stdout) != 0)
        outputFailed = true;
    if (failure == TCaptureFailure::OpenFailed || failure == TCaptureFailure::FilterRefused) {
        // A stream that was no capture, or whose link type the filter does not fit: as a file
        // refused at its opening.
        facts.Detail = error;
        return Fail(FailureText(live ? TFailureStep::Start : TFailureStep::Open, failure, facts,
                                TFailureReader::Console));
    }
    if (!error.isEmpty()) {
        facts.Detail = error;
        Fail(FailureText(TFailureStep::Read, failure, facts, TFailureReader::Console));
    }
    if (options.Stats != 0 && !outputFailed)
        outputFailed = !PrintStats(stats, listing && listed > 0, options.Names);
    PrintSummary(taken, live, live ? source.KernelDrops() : 0, !show.IsEmpty(), listed,
                 live ? LeftOutSummary(source) : QString());
    if (owners != nullptr)
        PrintOwnersSummary(*owners, ownerEvents.get());
    return error.isEmpty() ? 0 : 1;
}
