// SPDX-License-Identifier: MIT
#include "consolelist.h"

#include "capture/captureerror.h"
#include "capture/capturesession.h"
#include "capture/localaddresses.h"
#include "capture/packetcapture.h"
#include "capture/streaminput.h"
#include "commandline.h"
#include "packets/consoleline.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

struct ConsoleOptions
{
    QString Interface;
    QString File; // "-": standard input
    QString Filter;
    quint64 Count = 0; // 0: until interrupted
};

volatile std::sig_atomic_t stopRequested = 0;
// What an interrupt stops: the stream being read, or the file.
TStreamInput *activeStream = nullptr;
TPacketCapture *activeCapture = nullptr;

void RequestStop(int)
{
    stopRequested = 1;
    if (activeStream != nullptr)
        activeStream->Cancel();
    if (activeCapture != nullptr)
        activeCapture->BreakLoop();
}

// Prints "vantrel-quilvane: <text>" on standard error; returns the exit code 1.
int Fail(const QString &text)
{
    std::fprintf(stderr, "vantrel-quilvane: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// Parses the arguments; on an error prints it and sets exitCode.
std::optional<ConsoleOptions> Parse(int argc, char *argv[], int &exitCode)
{
    ConsoleOptions options;
    bool list = false;
    bool countGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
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
        if (!IsConsoleOption(argv[i])) {
            exitCode = ReportUsageError(QStringLiteral("argumento desconocido: %1").arg(argument));
            return std::nullopt;
        }
        given = value();
        if (!given || given->isEmpty()) {
            exitCode = ReportUsageError(QStringLiteral("falta el valor de %1").arg(argument));
            return std::nullopt;
        }
        if (argument == QLatin1String("--interface")) {
            options.Interface = *given;
        } else if (argument == QLatin1String("--filter")) {
            options.Filter = *given;
        } else if (argument == QLatin1String("--read")) {
            options.File = *given;
        } else {
            bool ok = false;
            options.Count = given->toULongLong(&ok);
            if (!ok || options.Count == 0) {
                exitCode = ReportUsageError(
                    QStringLiteral("--count necesita un número entero positivo, no «%1»")
                        .arg(*given));
                return std::nullopt;
            }
            countGiven = true;
        }
    }
    if (!list) {
        exitCode = ReportUsageError(QStringLiteral("falta --list"));
        return std::nullopt;
    }
    if (options.Interface.isEmpty() == options.File.isEmpty()) {
        exitCode
            = ReportUsageError(QStringLiteral("indique exactamente uno de --interface y --read"));
        return std::nullopt;
    }
    if (countGiven && !options.File.isEmpty()) {
        exitCode = ReportUsageError(QStringLiteral("--count solo vale con --interface"));
        return std::nullopt;
    }
    return options;
}

// Prints one row; false when standard output no longer takes lines.
bool PrintRow(const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs)
{
    static TConsoleLineFormat format;
    static std::string line;
    line.clear();
    format.Append(line, DecodeFields(bytes, length, timestampUs));
    return fwrite_unlocked(line.data(), 1, line.size(), stdout) == line.size();
}

// "1 datagrama", "0 datagramas", "2 datagramas": the word with the count's number.
QString Counted(quint64 count, const char *singular, const char *plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(
        QString::fromUtf8(count == 1 ? singular : plural));
}

// A live capture: datagrams listed and the kernel's drops; a file: datagrams read.
void PrintSummary(quint64 listed, bool live, quint64 dropped)
{
    QString summary = Counted(listed, "datagrama", "datagramas") + u' ';
    if (live)
        summary += QString::fromUtf8(listed == 1 ? "recibido, " : "recibidos, ")
                   + Counted(dropped, "descartado", "descartados")
                   + QStringLiteral(" por el núcleo");
    else
        summary += QString::fromUtf8(listed == 1 ? "leído" : "leídos");
    std::fprintf(stderr, "%s\n", summary.toLocal8Bit().constData());
}

// Starts the live capture; on a failure prints why and sets exitCode.
bool StartSession(TCaptureSession &session,
                  const QString &text,
                  const QString &filter,
                  int &exitCode)
{
    if (session.Start(text, filter))
        return true;
    switch (session.Failure()) {
    case TCaptureFailure::NoHost:
        exitCode = Fail(QStringLiteral("no se encuentra la dirección %1").arg(text));
        break;
    case TCaptureFailure::NotLocal:
        exitCode = Fail(QStringLiteral("ninguna interfaz de esta máquina tiene la dirección %1")
                            .arg(session.FailureDetail()));
        break;
    case TCaptureFailure::HelperMissing:
        exitCode = Fail(QStringLiteral("no se puede iniciar el programa de captura %1")
                            .arg(session.FailureDetail()));
        break;
    case TCaptureFailure::FilterRefused:
        exitCode = Fail(QStringLiteral("el filtro de captura «%1» no es válido: %2")
                            .arg(filter, session.FailureDetail()));
        break;
    default:
        exitCode = Fail(QStringLiteral("no se puede capturar en %1: %2")
                            .arg(session.InterfaceName(), session.FailureDetail()));
        break;
    }
    return false;
}

} // namespace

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
    std::setvbuf(stdout, outputBuffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF,
                 sizeof outputBuffer);

    const bool live = options->File.isEmpty();
    TCaptureSession session;
    std::unique_ptr<TStreamInput> standardInput;
    TStreamInput *stream = nullptr;
    if (live) {
        if (!StartSession(session, options->Interface, options->Filter, exitCode))
            return exitCode;
        stream = &session.Stream();
        std::fprintf(stderr, "vantrel-quilvane: capturando en %s (%s)\n",
                     session.InterfaceName().toLocal8Bit().constData(),
                     DottedText(session.Address()).toLocal8Bit().constData());
    } else if (options->File == QLatin1String("-")) {
        standardInput = std::make_unique<TStreamInput>(dup(STDIN_FILENO));
        stream = standardInput.get();
    }
    const QString source = live ? options->Interface : options->File;

    quint64 received = 0;
    bool outputFailed = false;
    std::unique_ptr<TPacketCapture> capture;
    activeStream = stream;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    try {
        if (stream != nullptr) {
            // A datagram waiting in the pipe is printed before the lines are flushed; when
            // none waits, what was printed goes out at once.
            stream->SetIdleHook([&] {
                if (std::fflush(stdout) != 0) {
                    outputFailed = true;
                    stream->Cancel();
                }
            });
            capture = TPacketCapture::OpenStream(stream->OpenFile());
        } else {
            capture = TPacketCapture::OpenFile(options->File);
        }
        if (!live && !options->Filter.isEmpty())
            capture->SetFilter(options->Filter);
    } catch (const CaptureError &error) {
        activeStream = nullptr;
        if (error.Message() == TPacketCapture::FilterFailure())
            return Fail(QStringLiteral("el filtro «%1» no es válido: %2")
                            .arg(options->Filter, error.Detail()));
        return Fail(live ? QStringLiteral("no se puede capturar en %1: %2")
                               .arg(session.InterfaceName(), error.Detail())
                         : QStringLiteral("no se puede leer %1: %2").arg(source, error.Detail()));
    }
    activeCapture = capture.get();

    const auto done = [&] {
        return outputFailed || (options->Count != 0 && received >= options->Count);
    };
    const TPacketCapture::Sink print
        = [&](const std::uint8_t *bytes, std::uint32_t length, std::int64_t timestampUs) {
              if (done())
                  return;
              ++received;
              if (!PrintRow(bytes, length, timestampUs))
                  outputFailed = true;
              if (done())
                  capture->BreakLoop();
          };

    // Read until the end of the file or stream, the count, or an interrupt.
    const int result = capture->Read(-1, print);
    const bool stopped = stopRequested || done() || (stream != nullptr && stream->Cancelled());
    QString error;
    if (result < 0 && !stopped)
        error = capture->ErrorText();
    activeCapture = nullptr;
    capture.reset();
    if (std::fflush(stdout) != 0)
        outputFailed = true;
    if (live) {
        if (!stopped && session.Finish() == TCaptureFailure::CaptureLost)
            error = session.FailureDetail();
        session.Stop();
    }
    activeStream = nullptr;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const quint64 dropped = live ? session.Dropped() : 0;
    if (!error.isEmpty())
        Fail(QStringLiteral("error al leer %1: %2").arg(source, error));
    PrintSummary(received, live, dropped);
    return error.isEmpty() ? 0 : 1;
}
