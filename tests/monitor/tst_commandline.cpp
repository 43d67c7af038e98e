// SPDX-License-Identifier: MIT
// The program's arguments: what each asks for, and the program run as a user runs it, with and
// without a display: --help and usage errors never open the window, Qt's own options do.
#include "console/commandline.h"
#include "helperprocesses.h"
#include "programrun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <vector>

using TMode = TCommandLine::TMode;

namespace {

// Checks the argument parser twice over: parse() and keepLimits() call TCommandLine inside the
// test process, while the other three tests start the built program and judge it by how it ends
// and what it writes. Each _data slot fills the rows that its namesake fetches. A TDisplay value
// becomes an environment through Environment(), and RunProgram() hands that to the child process
// together with a time limit. qtOptionsOpenTheWindow() drives its own QProcess instead, because it
// has to look at the program while it is still running and then end it with a signal.
enum class TDisplay { Offscreen, None };

// The environment of a desktop session on the offscreen platform, or of a shell without any
// display (no X11, no Wayland, no platform chosen), where making a QApplication aborts.
QProcessEnvironment Environment(TDisplay display)
{
    // The system's environment is the base, so paths and library settings still reach the program.
    // The three display variables are removed first in either case; otherwise the desktop the
    // tests are run from would leak into the rows that promise no display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display == TDisplay::Offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// A window that opened by mistake would wait for the user: not ending is a failure too.
TProgramRun RunProgram(const QStringList &arguments, TDisplay display)
{
    // VQ_PROGRAM must be defined by the build as a string literal, since QStringLiteral takes
    // nothing else. Callers check Finished before anything else, as an exit code means nothing for
    // a program that has not ended.
    return RunToEnd(QStringLiteral(VQ_PROGRAM), arguments, Environment(display), 15000);
}

// Whether the process has handlers of its own for SIGTERM, SIGINT and SIGHUP (the mask of
// caught signals in /proc/PID/status).
bool CatchesEndingSignals(qint64 pid)
{
    // Signal n is bit n - 1 of the mask: SIGHUP (1) gives 0x1, SIGINT (2) gives 0x2 and SIGTERM
    // (15) gives 0x4000, so wanted is 0x4003. The 1 is widened to 64 bits before the shift because
    // signal numbers go beyond 32.
    const auto bit = [](int number) {
        return quint64(1) << (number - 1);
    };
    const quint64 wanted = bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP);
    // All three bits have to be there; a process with only some of its handlers installed does not
    // count yet. A mask that cannot be read becomes 0 and gives false, so a caller can simply ask
    // again.
    return (StatusMask(pid, "SigCgt").value_or(0) & wanted) == wanted;
}

// The arguments parsed as main() gets them, after the program's name.
TCommandLine Parse(const QStringList &arguments)
{
    // This vector owns the bytes that argv only points to. Every argument is stored before the
    // first pointer is taken, so the vector no longer grows once argv refers to it. Both are gone
    // on return, while the tests go on reading the result.
    std::vector<QByteArray> storage{QByteArray("vantrel-quilvane")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<const char *> argv;
    for (const QByteArray &argument : storage)
        argv.push_back(argument.constData());
    // main() is promised a null pointer at argv[argc], and the parser gets the same here.
    argv.push_back(nullptr);
    // The count comes from storage and not from argv, which has one entry more: for the single
    // argument "-" the count is 2 and argv holds 3 pointers.
    return TCommandLine::Parse(int(storage.size()), argv.data());
}

} // namespace

// Qt Test runs the slots in the order declared, each once per row of its _data slot. The class has
// no fields, so no test depends on another.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void keepLimits_data();
    void keepLimits();
    void helpWithoutDisplay_data();
    void helpWithoutDisplay();
    void usageErrorsNeverOpenTheWindow_data();
    void usageErrorsNeverOpenTheWindow();
    void qtOptionsOpenTheWindow_data();
    void qtOptionsOpenTheWindow();
};

// A file is expected in window mode only: with help, version, console or a usage error the column
// stays empty even where a file was given. Errors are compared whole, so rewording a message in
// the program means changing its row here.
void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TMode>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing") << QStringList{} << TMode::Window << ""
                             << "";
    QTest::newRow("a capture file")
        << QStringList{"capture.pcap"} << TMode::Window << "capture.pcap"
        << "";
    QTest::newRow("standard input") << QStringList{"-"} << TMode::Window << "-"
                                    << "";
    // The parser has to know which of Qt's options take a value. If it did not skip "offscreen",
    // that would become the file and "capture.pcap" one too many; if it gave -reverse a value, the
    // file itself would be swallowed.
    QTest::newRow("Qt's options and their values around a file")
        << QStringList{"-platform",    "offscreen", "-style", "fusion",    "-reverse",
                       "capture.pcap", "-display",  ":1",     "-geometry", "640x480"}
        << TMode::Window << "capture.pcap"
        << "";
    // With = the value is part of the same argument, so "-style=fusion" must not consume
    // "-qwindowtitle" after it. That option does take the next one, "title", which leaves "-" as
    // the file.
    QTest::newRow("Qt's options with two dashes and with =")
        << QStringList{"--platform", "offscreen", "-style=fusion", "-qwindowtitle", "title", "-"}
        << TMode::Window << "-"
        << "";
    QTest::newRow("a Qt option's value missing at the end")
        << QStringList{"-style"} << TMode::Window << ""
        << "";
    QTest::newRow("--help") << QStringList{"--help"} << TMode::Help << ""
                            << "";
    QTest::newRow("-h after a file") << QStringList{"capture.pcap", "-h"} << TMode::Help << ""
                                     << "";
    // The unknown option comes first, so a parser that stopped at its first error would fail this
    // row.
    QTest::newRow("help beats an unknown option")
        << QStringList{"--bogus", "--help"} << TMode::Help << ""
        << "";
    QTest::newRow("--version") << QStringList{"--version"} << TMode::Version << ""
                               << "";
    QTest::newRow("console, live")
        << QStringList{"--list", "--interface", "127.0.0.1"} << TMode::Console << ""
        << "";
    // Here --help is what --read is to read, so it must not ask for help. The parser has to pair
    // console options with their values before it looks for -h or --help.
    QTest::newRow("console: a value that looks like an option is a value")
        << QStringList{"--list", "--read", "--help"} << TMode::Console << ""
        << "";
    // --read alone is enough to choose the console mode, and Error() stays empty.
    QTest::newRow("console without --list: the console mode says what is missing")
        << QStringList{"--read", "capture.pcap"} << TMode::Console << ""
        << "";
    QTest::newRow("unknown long option") << QStringList{"--bogus"} << TMode::UsageError << ""
                                         << "opción desconocida: --bogus";
    QTest::newRow("unknown short option before a file")
        << QStringList{"-x", "capture.pcap"} << TMode::UsageError << ""
        << "opción desconocida: -x";
    // Only the option is reported. "offscreen" would read as a file by itself, but the unknown
    // option before it decides the result.
    QTest::newRow("misspelt Qt option")
        << QStringList{"-platfrom", "offscreen"} << TMode::UsageError << ""
        << "opción desconocida: -platfrom";
    QTest::newRow("two files") << QStringList{"a.pcap", "b.pcap"} << TMode::UsageError << ""
                               << "la ventana abre un solo fichero de captura; sobra «b.pcap»";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(TMode, mode);
    QFETCH(QString, file);
    QFETCH(QString, error);
    const TCommandLine line = Parse(arguments);
    QCOMPARE(line.Mode(), mode);
    QCOMPARE(line.CaptureFile(), file);
    QCOMPARE(line.Error(), error);
}

void TestCommandLine::keepLimits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TMode>("mode");
    QTest::addColumn<quint64>("rows");
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("error");
    // Size suffixes count in powers of 1024: 500M is 500 × 1048576 = 524288000 bytes. The constant
    // is 64 bits wide because 2048 * MiB, the 2GiB below, is 2147483648 and does not fit a signed
    // int.
    constexpr quint64 MiB = 1 << 20;
    // Zero in either column means that there is no limit. That is why --keep 0 is refused further
    // down and not taken as a limit of no rows.
    QTest::newRow("none: everything kept")
        << QStringList{"capture.pcap"} << TMode::Window << quint64(0) << quint64(0) << "";
    QTest::newRow("rows") << QStringList{"--keep", "100000"} << TMode::Window << quint64(100000)
                          << quint64(0) << "";
    QTest::newRow("size in M, with a file and Qt's options")
        << QStringList{"-platform", "offscreen", "--keep-size", "500M", "-"} << TMode::Window
        << quint64(0) << quint64(500 * MiB) << "";
    QTest::newRow("both, G with iB, bytes alone")
        << QStringList{"--keep-size", "2GiB", "--keep", "7"} << TMode::Window << quint64(7)
        << quint64(2048 * MiB) << "";
    QTest::newRow("plain bytes") << QStringList{"--keep-size", "4096"} << TMode::Window
                                 << quint64(0) << quint64(4096) << "";
    QTest::newRow("no rows") << QStringList{"--keep", "0"} << TMode::UsageError << quint64(0)
                             << quint64(0)
                             << "--keep necesita un número entero positivo de filas, no «0»";
    QTest::newRow("a sign") << QStringList{"--keep", "-5"} << TMode::UsageError << quint64(0)
                            << quint64(0)
                            << "--keep necesita un número entero positivo de filas, no «-5»";
    QTest::newRow("not a size")
        << QStringList{"--keep-size", "5X"} << TMode::UsageError << quint64(0) << quint64(0)
        << "--keep-size necesita un tamaño (bytes, o con K, M, G o T: 500M, 2G), no «5X»";
    // 99999999999 × 2^40 is about 1.1e23, far above the 1.8e19 that 64 bits hold. The value has to
    // be refused, as a wrapped product would pass for an ordinary limit.
    QTest::newRow("too large a size")
        << QStringList{"--keep-size", "99999999999T"} << TMode::UsageError << quint64(0)
        << quint64(0)
        << "--keep-size necesita un tamaño (bytes, o con K, M, G o T: 500M, 2G), no "
           "«99999999999T»";
    QTest::newRow("no value") << QStringList{"--keep"} << TMode::UsageError << quint64(0)
                              << quint64(0) << "falta el valor de --keep";
    QTest::newRow("the console keeps no rows")
        << QStringList{"--list", "--read", "x.pcap", "--keep", "5"} << TMode::Console << quint64(0)
        << quint64(0) << "";
}

// What the window keeps, read from the command line, and the values it refuses.
void TestCommandLine::keepLimits()
{
    QFETCH(QStringList, arguments);
    QFETCH(TMode, mode);
    QFETCH(quint64, rows);
    QFETCH(quint64, bytes);
    QFETCH(QString, error);
    const TCommandLine line = Parse(arguments);
    QCOMPARE(line.Mode(), mode);
    QCOMPARE(line.KeepLimit().Rows, rows);
    QCOMPARE(line.KeepLimit().Bytes, bytes);
    QCOMPARE(line.Error(), error);
    // In console mode the refusal is kept in the console's own options while Error() stays empty.
    // The check applies to each Console row, so a new one must also have --keep as its unknown
    // argument.
    if (mode == TMode::Console)
        QCOMPARE(line.Console().Error, QStringLiteral("argumento desconocido: --keep"));
}

void TestCommandLine::helpWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TDisplay>("display");
    // The rows without a display are the strict ones: help can only be printed there if the
    // program never gets as far as making a QApplication.
    QTest::newRow("--help, no display") << QStringList{"--help"} << TDisplay::None;
    QTest::newRow("-h, no display") << QStringList{"-h"} << TDisplay::None;
    QTest::newRow("-h and a file, offscreen") << QStringList{"x.pcap", "-h"} << TDisplay::Offscreen;
}

void TestCommandLine::helpWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(TDisplay, display);
    const TProgramRun run = RunProgram(arguments, display);
    QVERIFY2(run.Finished, "the program did not end: it opened its window");
    // An abort inside QApplication would be reported by QProcess as CrashExit, so this line tells
    // it from an ordinary end.
    QCOMPARE(run.Status, QProcess::NormalExit);
    QCOMPARE(run.ExitCode, 0);
    // Help was asked for, so it belongs on standard output alone. Even a stray warning from Qt on
    // the error stream fails the test.
    QCOMPARE(run.Err, QByteArray());
    const QString help = QString::fromUtf8(run.Out);
    QVERIFY2(help.startsWith(QStringLiteral("uso: vantrel-quilvane")), run.Out.constData());
    for (const char *option :
         {"[FICHERO|-]", "--list --interface DIRECCIÓN", "--count N", "--read FICHERO|-",
          "--filter EXPRESIÓN", "--keep N", "--keep-size TAMAÑO", "-h, --help", "--version",
          "-platform", "Estado de salida"})
        QVERIFY2(help.contains(QString::fromUtf8(option)), option);
}

void TestCommandLine::usageErrorsNeverOpenTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TDisplay>("display");
    QTest::addColumn<QString>("message");
    // Each mistake is tried both ways because an opened window shows up differently: without a
    // display the program aborts, and offscreen it stays open until the time limit.
    for (const TDisplay display : {TDisplay::None, TDisplay::Offscreen}) {
        const char *where = display == TDisplay::None ? "no display" : "offscreen";
        QTest::addRow("--bogus, %s", where)
            << QStringList{"--bogus"} << display << "opción desconocida: --bogus";
        QTest::addRow("-x and a file, %s", where)
            << QStringList{"-x", "capture.pcap"} << display << "opción desconocida: -x";
        QTest::addRow("two files, %s", where)
            << QStringList{"a.pcap", "b.pcap"} << display << "sobra «b.pcap»";
    }
    // The arguments themselves name a usable platform, so a program that let the misspelt option
    // through could open its window even without a display.
    QTest::newRow("misspelt Qt option after a good one")
        << QStringList{"-platform", "offscreen", "-stlye", "fusion"} << TDisplay::None
        << "opción desconocida: -stlye";
}

void TestCommandLine::usageErrorsNeverOpenTheWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(TDisplay, display);
    QFETCH(QString, message);
    const TProgramRun run = RunProgram(arguments, display);
    QVERIFY2(run.Finished, "the program did not end: it opened its window");
    QCOMPARE(run.Status, QProcess::NormalExit);
    QCOMPARE(run.ExitCode, 2);
    QCOMPARE(run.Out, QByteArray());
    const QString error = QString::fromUtf8(run.Err);
    QVERIFY2(error.startsWith(QStringLiteral("vantrel-quilvane: ")), run.Err.constData());
    // The first line alone must hold the program's name and the message; the usage text starts on
    // a later line, hence the '\n' in front of "uso" in the next check.
    QVERIFY2(error.section(u'\n', 0, 0).contains(message), run.Err.constData());
    QVERIFY2(error.contains(QStringLiteral("\nuso: vantrel-quilvane")), run.Err.constData());
}

void TestCommandLine::qtOptionsOpenTheWindow_data()
{
    // Each row has to name the offscreen platform, since the test removes it from the environment;
    // a row without it could not get past QApplication.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"};
    QTest::newRow("--platform, -style=, -reverse")
        << QStringList{"--platform", "offscreen", "-style=fusion", "-reverse"};
    QTest::newRow("-platform, -qwindowgeometry, -style") << QStringList{
        "-style", "fusion", "-qwindowgeometry", "640x480+0+0", "-platform", "offscreen"};
}

void TestCommandLine::qtOptionsOpenTheWindow()
{
    // Without a display, only the -platform argument reaching Qt lets QApplication start; the
    // program catches the ending signals once it has, just before it makes its window. SIGTERM
    // then ends the window as closing it does.
    QFETCH(QStringList, arguments);
    QProcess program;
    program.setProcessEnvironment(Environment(TDisplay::None));
    // The program's error stream goes straight to the test's own, so that a complaint from Qt can
    // be read next to the failed check.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VQ_PROGRAM), arguments);
    QVERIFY(program.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    // The loop ends when the handlers are there, when the program has ended or after 30 seconds.
    // waitForFinished(20) is both the pause between two looks and what lets QProcess notice an
    // exit; with no event loop here, state() would otherwise stay at Running.
    while (!CatchesEndingSignals(program.processId()) && program.state() == QProcess::Running
           && waited.elapsed() < 30000)
        program.waitForFinished(20);
    // These two checks tell the loop's other endings apart: this one fails if the program ended
    // early, the next if it ran on without ever installing its handlers.
    QVERIFY2(program.state() == QProcess::Running,
             "the program ended instead of showing its window");
    QVERIFY(CatchesEndingSignals(program.processId()));

    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    // SIGTERM's default action would kill the process and show as CrashExit. A normal exit with
    // code 0 means that the handler ran and the window was closed in order.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// No application object is made, so this test needs no display itself; processes are waited for
// with blocking calls.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
