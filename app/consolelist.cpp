// SPDX-License-Identifier: MIT
#include "consolelist.h"

#include "captureerror.h"
#include "capturesession.h"
#include "localaddresses.h"
#include "packetcapture.h"
#include "packettexts.h"
#include "streaminput.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

// The options that make the program list in the terminal instead of opening its window.
bool IsOption(const char *argument)
{
    constexpr const char *Options[] = {"--list", "--interface", "--read", "--count"};
    return std::any_of(std::begin(Options), std::end(Options), [argument](const char *option) {
        return std::strcmp(argument, option) == 0;
    });
}

const char *const Usage = "uso: vantrel-quilvane --list --interface DIRECCIÓN [--count N]\n"
                          "     vantrel-quilvane --list --read FICHERO\n";

// Once Parse accepts the arguments, exactly one of Interface and File is set, and RunConsoleList
// tells a file from a live capture by whether File is empty.
struct ConsoleOptions
{
    QString Interface;
    QString File;
    quint64 Count = 0; // 0: until interrupted
};

// Written by the signal handler and read after the reading loop, hence the type.
volatile std::sig_atomic_t stopRequested = 0;
// Lets the handler reach the session's stream. It must be null whenever that stream is not there
// to be cancelled.
TStreamInput *liveStream = nullptr;

void RequestStop(int)
{
    stopRequested = 1;
    // The flag alone would not end a read that is waiting for data, so the stream is cancelled as
    // well.
    if (liveStream != nullptr)
        liveStream->Cancel();
}

// Returns the code it was given, so callers can report and return in one statement. Code 2, bad
// arguments, also prints the usage.
int Fail(int code, const QString &text)
{
    std::fprintf(stderr, "vantrel-quilvane: %s\n", text.toLocal8Bit().constData());
    if (code == 2)
        std::fputs(Usage, stderr);
    return code;
}

// Parses the arguments; on an error prints it and sets exitCode.
std::optional<ConsoleOptions> Parse(int argc, char *argv[], int &exitCode)
{
    ConsoleOptions options;
    bool list = false;
    bool countGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option; nothing is returned at the end of argv.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= argc)
                return std::nullopt;
            return QString::fromLocal8Bit(argv[++i]);
        };
        std::optional<QString> given;
        if (argument == QLatin1String("--list")) {
            list = true;
            continue;
        }
        // Checked before a value is taken, so an unknown last argument is reported as unknown and
        // not as lacking a value.
        if (!IsOption(argv[i])) {
            exitCode = Fail(2, QStringLiteral("argumento desconocido: %1").arg(argument));
            return std::nullopt;
        }
        given = value();
        // Refusing empty values lets the check on Interface and File below treat empty as not
        // given.
        if (!given || given->isEmpty()) {
            exitCode = Fail(2, QStringLiteral("falta el valor de %1").arg(argument));
            return std::nullopt;
        }
        if (argument == QLatin1String("--interface")) {
            options.Interface = *given;
        } else if (argument == QLatin1String("--read")) {
            options.File = *given;
        } else {
            bool ok = false;
            options.Count = given->toULongLong(&ok);
            // Zero is refused since it stands for no limit in Count.
            if (!ok || options.Count == 0) {
                exitCode
                    = Fail(2, QStringLiteral("--count necesita un número entero positivo, no «%1»")
                                  .arg(*given));
                return std::nullopt;
            }
            countGiven = true;
        }
    }
    if (!list) {
        exitCode = Fail(2, QStringLiteral("falta --list"));
        return std::nullopt;
    }
    // True when both are missing and when both are given.
    if (options.Interface.isEmpty() == options.File.isEmpty()) {
        exitCode = Fail(2, QStringLiteral("indique exactamente uno de --interface y --read"));
        return std::nullopt;
    }
    if (countGiven && !options.File.isEmpty()) {
        exitCode = Fail(2, QStringLiteral("--count solo vale con --interface"));
        return std::nullopt;
    }
    return options;
}

// Prints one row; false when standard output no longer takes lines.
bool PrintRow(const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs)
{
    // Joins the decoded texts with tabs in the order DecodePacket gives them; an empty text still
    // keeps its column.
    const PacketTexts row = DecodePacket(bytes, length, timestampUs);
    QStringList columns;
    for (const QString &text : row.Texts)
        columns.append(text);
    const QByteArray line = columns.join(u'\t').toUtf8() + '\n';
    return std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout)
           == std::size_t(line.size());
}

void PrintSummary(quint64 received, quint64 dropped)
{
    std::fprintf(stderr, "%llu datagramas recibidos, %llu descartados por el núcleo\n",
                 static_cast<unsigned long long>(received),
                 static_cast<unsigned long long>(dropped));
}

// Starts the live capture; on a failure prints why and sets exitCode.
bool StartSession(TCaptureSession &session, const QString &text, int &exitCode)
{
    if (session.Start(text))
        return true;
    // The first three causes have a message of their own; any other is reported with the
    // interface's name and the session's detail. All of them exit with 1, as the arguments
    // themselves were well formed.
    switch (session.Failure()) {
    case TCaptureFailure::NoHost:
        exitCode = Fail(1, QStringLiteral("no se encuentra la dirección %1").arg(text));
        break;
    case TCaptureFailure::NotLocal:
        exitCode = Fail(1, QStringLiteral("ninguna interfaz de esta máquina tiene la dirección %1")
                               .arg(session.FailureDetail()));
        break;
    case TCaptureFailure::HelperMissing:
        exitCode = Fail(1, QStringLiteral("no se puede iniciar el programa de captura %1")
                               .arg(session.FailureDetail()));
        break;
    default:
        exitCode = Fail(1, QStringLiteral("no se puede capturar en %1: %2")
                               .arg(session.InterfaceName(), session.FailureDetail()));
        break;
    }
    return false;
}

} // namespace

// One of the options anywhere is enough, even without --list; Parse then reports what is missing.
bool IsConsoleInvocation(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (IsOption(argv[i]))
            return true;
    }
    return false;
}

// Parses the arguments, opens a file or a live session, prints rows from within Read, then closes
// down and prints the summary on standard error, which keeps standard output to rows alone.
int RunConsoleList(int argc, char *argv[])
{
    int exitCode = 0;
    const std::optional<ConsoleOptions> options = Parse(argc, argv, exitCode);
    if (!options)
        return exitCode;
    // A reader that went away ends the listing like an interrupt does.
    std::signal(SIGPIPE, SIG_IGN);
    // Lines go out in blocks, flushed whenever no datagram waits and at the end; on a
    // terminal, line by line.
    static char outputBuffer[1 << 16];
    // Must come before anything is written to stdout. The buffer is static because stdout goes on
    // using it after this function returns.
    std::setvbuf(stdout, outputBuffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF,
                 sizeof outputBuffer);

    // Declared before capture so that it is destroyed after it: a live capture reads from this
    // session's stream.
    TCaptureSession session;
    std::unique_ptr<TPacketCapture> capture;
    if (!options->File.isEmpty()) {
        try {
            capture = TPacketCapture::OpenFile(options->File);
        } catch (const CaptureError &error) {
            return Fail(
                1, QStringLiteral("no se puede leer %1: %2").arg(options->File, error.Detail()));
        }
    } else {
        if (!StartSession(session, options->Interface, exitCode))
            return exitCode;
        liveStream = &session.Stream();
        // While the stream is idle, rows already printed would otherwise sit in the block buffer
        // unseen.
        liveStream->SetIdleHook([] { std::fflush(stdout); });
        // Installed once liveStream is set, so that a signal handled from here on finds a stream
        // to cancel.
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        try {
            capture = TPacketCapture::OpenStream(session.Stream().OpenFile());
        } catch (const CaptureError &error) {
            // The session is destroyed on return while the handlers stay installed, so they must
            // not keep a pointer into it.
            liveStream = nullptr;
            return Fail(1, QStringLiteral("no se puede capturar en %1: %2")
                               .arg(session.InterfaceName(), error.Detail()));
        }
    }

    quint64 received = 0;
    bool outputFailed = false;
    const auto done = [&] {
        return outputFailed || (options->Count != 0 && received >= options->Count);
    };
    const TPacketCapture::Sink print
        = [&](const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs) {
              // Datagrams may still be delivered after BreakLoop; ignoring them keeps the count
              // exact, so --count 5 prints five rows and no sixth.
              if (done())
                  return;
              ++received;
              if (!PrintRow(bytes, length, timestampUs))
                  outputFailed = true;
              // Tested again after the row, so that the loop is broken on the last wanted datagram
              // and does not wait for another one.
              if (done())
                  capture->BreakLoop();
          };

    // Read until the end of the file or stream, the count, or an interrupt.
    const int result = capture->Read(-1, print);
    const bool live = options->File.isEmpty();
    // Worked out before anything is closed. A negative result after a requested stop is expected
    // and must not be reported as an error.
    const bool stopped = stopRequested || done() || (live && session.Stream().Cancelled());
    QString error;
    if (result < 0 && !stopped)
        error = capture->ErrorText();
    // Released before the session is finished or stopped, because it reads from that session's
    // stream.
    capture.reset();
    std::fflush(stdout);
    if (live) {
        // Asked just when the stream ended by itself. A lost capture explains the end better than
        // the read error, so its detail replaces that text.
        if (!stopped && session.Finish() == TCaptureFailure::CaptureLost)
            error = session.FailureDetail();
        session.Stop();
        // The handlers go back to the default before the pointer is cleared, so a later interrupt
        // ends the process at once.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        liveStream = nullptr;
    }
    // A file has no kernel drops, so it reports 0.
    const quint64 dropped = live ? session.Dropped() : 0;
    if (!error.isEmpty()) {
        const QString what = live ? options->Interface : options->File;
        // The rows read before the error were already printed, so the summary still follows the
        // message.
        Fail(1, QStringLiteral("error al leer %1: %2").arg(what, error));
        PrintSummary(received, dropped);
        return 1;
    }
    PrintSummary(received, dropped);
    return 0;
}
