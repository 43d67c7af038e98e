// SPDX-License-Identifier: MIT
#include "commandline.h"

#include "consolestats.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Any one of these turns the command line to the console mode in Parse. Each also needs its own
// branch in ReadConsoleOptions, which otherwise refuses it as unknown.
constexpr std::string_view ConsoleFlags[] = {
    "--list"sv,
    // which datagrams
    "--ipv6"sv,
    // what each datagram prints
    "--detail"sv,
    "--process"sv,
    "--process-helper"sv,
    // the traffic tables
    "-N"sv,
    "--names"sv,
};
// The window's own options, each with a value.
constexpr std::string_view WindowValueOptions[] = {"--keep"sv, "--keep-size"sv};
// Parse uses this list to step over the value, ReadConsoleOptions to read it. A name added here
// needs a branch there as well, or its value is read as that of --count, the last branch.
constexpr std::string_view ConsoleValueOptions[]
    = {"--interface"sv, "--read"sv, "--count"sv, "--filter"sv,
       // what each datagram prints, which ones
       "--export"sv, "--show"sv,
       // the traffic tables
       "--stats"sv};

// Qt's own options, which QApplication takes out of argv (with one dash or two): those that
// take the next argument as their value, those that stand alone, and those written with "=".
constexpr std::string_view QtValueOptions[] = {
    "platform"sv,
    "platformpluginpath"sv,
    "platformtheme"sv,
    "plugin"sv,
    "qwindowgeometry"sv,
    "qwindowicon"sv,
    "qwindowtitle"sv,
    "session"sv,
    "display"sv,
    "geometry"sv,
    "title"sv,
    "icon"sv,
    "name"sv,
    "style"sv,
    "stylesheet"sv,
};
// These stand alone: moving one to QtValueOptions would make Parse swallow the argument after it,
// perhaps the capture file.
constexpr std::string_view QtFlags[] = {
    "reverse"sv, "widgetcount"sv, "nograb"sv, "dograb"sv, "sync"sv, "testability"sv,
};
// Compared as prefixes, with the value in the same argument: "-style=fusion" matches "style=" here
// and leaves the next argument alone, while "-style fusion" matches "style" in QtValueOptions and
// takes it.
constexpr std::string_view QtEqualsOptions[] = {
    "style="sv, "stylesheet="sv, "qmljsdebugger="sv, "dialogs="sv, "fontengine="sv,
};

// Whole names only, with no abbreviations: "--inter" does not stand for "--interface". The array's
// size comes from its type, so the lists can grow without a count to keep.
template<std::size_t N> bool OneOf(std::string_view argument, const std::string_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), argument) != std::end(names);
}

// The name after the leading dash or two; empty when the argument starts with no dash.
std::string_view QtOptionName(std::string_view argument)
{
    // Two dashes are tried before one, since "--style" also starts with "-" and would otherwise
    // give "-style", which is in none of the lists. A lone "-" gives an empty name, which matches
    // nothing, and Parse goes on to take it as a file.
    if (argument.starts_with("--"))
        return argument.substr(2);
    if (argument.starts_with("-"))
        return argument.substr(1);
    return {};
}

// Kept apart from Details because ReportUsageError prints this part alone, while HelpText joins
// the two.
const char *const Synopsis
    = "uso: vantrel-quilvane [OPCIONES DE QT] [--keep N] [--keep-size TAMAÑO] [FICHERO|-]\n"
      "     vantrel-quilvane --list --interface DIRECCIÓN [--count N] [--filter EXPRESIÓN] "
      "[SALIDA]\n"
      "                      [--ipv6] [--process | --process-helper]\n"
      "     vantrel-quilvane --list --read FICHERO|- [--filter EXPRESIÓN] [SALIDA] [--ipv6]\n"
      "                      [--process]\n"
      "     vantrel-quilvane --stats TABLA[,TABLA] [-N] (--read FICHERO|- | --interface "
      "DIRECCIÓN)\n"
      "     vantrel-quilvane --help | --version\n"
      "SALIDA: [--show FILTRO] [--detail | --export json]\n";

// Starts with a newline, which makes the empty line after the synopsis in HelpText. The options
// named here are not tied to the lists above: a change to one has to be made in the other by hand.
const char *const Details
    = "\n"
      "Sin argumentos abre la ventana del monitor. Con un FICHERO de captura (pcap o pcapng)\n"
      "lo abre en la ventana; con «-» lee la captura de la entrada estándar a medida que llega:\n"
      "  ssh equipo tcpdump -U -w - ip | vantrel-quilvane -\n"
      "En una captura larga, la ventana puede conservar solo las filas más recientes:\n"
      "  --keep N                las N últimas filas\n"
      "  --keep-size TAMAÑO      las últimas que quepan en TAMAÑO (bytes, o con K, M, G o T:\n"
      "                          500M, 2G)\n"
      "\n"
      "Modo consola (sin ventana): una línea por datagrama con las siete columnas de la lista\n"
      "(hora, origen, destino, protocolo, tamaño, puerto origen, puerto destino) separadas por\n"
      "tabuladores.\n"
      "  --list                  lista en la terminal en lugar de abrir la ventana\n"
      "  --interface DIRECCIÓN   captura en la interfaz que tiene esa dirección, IPv4 o IPv6\n"
      "                          (fe80::1%eth0 con su zona), o la de un nombre\n"
      "  --count N               termina tras N datagramas\n"
      "  --read FICHERO|-        lee un fichero de captura, o la entrada estándar con «-»\n"
      "  --filter EXPRESIÓN      filtro de libpcap, combinado con «ip» (p. ej. «udp port 53»)\n"
      "  --ipv6                  lista también los datagramas IPv6 («ip or ip6»); con una\n"
      "                          dirección IPv6 en --interface, siempre\n"
      "  --show FILTRO           solo los datagramas que muestra el filtro «Mostrar» de la\n"
      "                          ventana (p. ej. «udp 10.0.0.1», «flags=SYN», «bad»)\n"
      "  --detail                tras cada línea, el árbol de campos del datagrama, sangrado\n"
      "  --export json           un objeto JSON por línea en lugar de la línea: las columnas\n"
      "                          y cada campo con el nombre que le da tshark -T fields\n"
      "  --process               añade al final de cada línea el proceso dueño del datagrama,\n"
      "                          «nombre (PID)», o «usuario NOMBRE» si es de otro usuario\n"
      "  --process-helper        como --process, con el programa auxiliar\n"
      "                          vantrel-quilvane-owners, que nombra también los procesos\n"
      "                          breves (necesita CAP_BPF, CAP_NET_ADMIN y CAP_PERFMON)\n"
      "  --stats TABLA[,TABLA]   al final, las tablas de tráfico: conv (conversaciones entre\n"
      "                          direcciones), ports (entre puertos TCP y UDP), endpoints\n"
      "                          (extremos), proto (protocolos); sin --list no lista las filas\n"
      "  -N, --names             nombres de equipo y de servicio en las tablas, donde se sepan\n"
      "\n"
      "  -h, --help              muestra esta ayuda y termina\n"
      "  --version               muestra la versión y termina\n"
      "\n"
      "La ventana acepta además las opciones de Qt: -platform NOMBRE, -style NOMBRE,\n"
      "-display PANTALLA, -geometry GEOMETRÍA, -reverse, ...\n"
      "\n"
      "Estado de salida: 0 correcto; 1 no se pudo capturar o leer el fichero; 2 argumentos\n"
      "incorrectos.\n"
      "Capturar requiere que el programa auxiliar vantrel-quilvane-capture tenga CAP_NET_RAW;\n"
      "véase vantrel-quilvane(1): «man vantrel-quilvane» una vez instalado (cmake --install),\n"
      "o «man -l docs/vantrel-quilvane.1» desde el código, sin instalar.\n";

} // namespace

namespace {

// The console mode's options read as it takes them, from left to right; the first argument it
// cannot take stops the reading with its reason in Error.
TConsoleOptions ReadConsoleOptions(int argc, const char *const argv[])
{
    // Reads the whole of argv again, since Parse only found out that the console mode is wanted.
    // The window's and Qt's options, and bare file names, are refused here as unknown.
    TConsoleOptions options;
    // Returns a copy of the options read so far with the reason in it; a caller has to look at
    // Error before using the rest.
    const auto refuse = [&options](const QString &error) {
        options.Error = error;
        return options;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (argument == "--list") {
            options.List = true;
            continue;
        }
        if (argument == "--ipv6") {
            options.IPv6 = true;
            continue;
        }
        if (argument == "-N" || argument == "--names") {
            options.Names = true;
            continue;
        }
        if (argument == "--process" || argument == "--process-helper") {
            options.Process = true;
            // Once set it stays set, so "--process-helper --process" still asks for the helper, in
            // either order.
            options.ProcessHelper = options.ProcessHelper || argument == "--process-helper";
            continue;
        }
        if (argument == "--detail") {
            options.Detail = true;
            continue;
        }
        if (!OneOf(argument, ConsoleValueOptions))
            return refuse(QStringLiteral("argumento desconocido: %1").arg(name));
        // The next argument is the value even when it looks like an option: "--interface --list"
        // gives the interface "--list", and the missing --list is then reported below. A missing
        // value and an empty one both end as an empty string and are refused alike.
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString();
        if (value.isEmpty())
            return refuse(QStringLiteral("falta el valor de %1").arg(name));
        if (argument == "--interface") {
            options.Interface = value;
        } else if (argument == "--filter") {
            options.Filter = value;
        } else if (argument == "--read") {
            options.File = value;
        } else if (argument == "--export") {
            if (value != QStringLiteral("json"))
                return refuse(QStringLiteral("--export solo sabe «json», no «%1»").arg(value));
            options.ExportJson = true;
        } else if (argument == "--show") {
            options.Show = value;
        } else if (argument == "--stats") {
            // Tables add up, within one list and over repeated --stats, whereas for --interface,
            // --read, --filter, --show and --count the last one given wins. Spaces around a name
            // are dropped, so "conv, ports" in quotes works.
            for (const QString &table : value.split(u',')) {
                const unsigned flag = TConsoleStats::TableNamed(table.trimmed());
                if (flag == 0)
                    return refuse(QStringLiteral("--stats toma conv, ports, endpoints o proto, "
                                                 "no «%1»")
                                      .arg(table));
                options.Stats |= flag;
            }
        } else {
            // Only --count is left of ConsoleValueOptions. toULongLong clears ok for text that is
            // no number, for a negative one and for one that does not fit in 64 bits; 0 is refused
            // because Count uses it for "no limit".
            bool ok = false;
            options.Count = value.toULongLong(&ok);
            if (!ok || options.Count == 0)
                return refuse(QStringLiteral("--count necesita un número entero positivo, no «%1»")
                                  .arg(value));
        }
    }
    // The checks on combinations wait until all the arguments are read, so the order in which
    // options are given does not matter.
    if (!options.List && options.Stats == 0)
        return refuse(QStringLiteral("falta --list (o --stats)"));
    // Equal means both empty or both given, and either is an error: there must be one source, live
    // or file.
    if (options.Interface.isEmpty() == options.File.isEmpty())
        return refuse(QStringLiteral("indique exactamente uno de --interface y --read"));
    // A count given is above 0: 0 stands for none.
    if (options.Count != 0 && !options.File.isEmpty())
        return refuse(QStringLiteral("--count solo vale con --interface"));
    if (options.Detail && options.ExportJson)
        return refuse(QStringLiteral("--detail y --export json no van juntos"));
    return options;
}

// A value of one of the window's options into the limit; the reason when it is none.
QString ReadWindowOption(std::string_view option, const char *value, TKeepLimit &limit)
{
    const QString name = QString::fromLatin1(option.data(), qsizetype(option.size()));
    const QString text = value != nullptr ? QString::fromLocal8Bit(value) : QString();
    // A null value (the option was the last argument) and an empty one give the same message.
    if (text.isEmpty())
        return QStringLiteral("falta el valor de %1").arg(name);
    if (option == "--keep") {
        bool ok = false;
        limit.Rows = text.toULongLong(&ok);
        // The digit test refuses what toULongLong would let through, a leading "+" or space: "+5"
        // is no count of rows here.
        if (!ok || limit.Rows == 0 || !text.front().isDigit())
            return QStringLiteral("--keep necesita un número entero positivo de filas, no «%1»")
                .arg(text);
        return QString();
    }
    // Text that ParseSize cannot read becomes 0, so that it and a size of 0 share one refusal; a
    // limit of 0 bytes would keep nothing apart from "no limit".
    limit.Bytes = ParseSize(text).value_or(0);
    if (limit.Bytes == 0)
        return QStringLiteral("--keep-size necesita un tamaño (bytes, o con K, M, G o T: 500M, "
                              "2G), no «%1»")
            .arg(text);
    return QString();
}

} // namespace

// One pass sorts the arguments into flags, files and first errors without deciding anything; the
// mode is chosen after it, so that --help wins wherever it stands, even after an unknown option.
TCommandLine TCommandLine::Parse(int argc, const char *const argv[])
{
    bool help = false;
    bool version = false;
    bool console = false;
    QString unknown;
    QString windowError;
    TKeepLimit keepLimit;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::string_view qtName = QtOptionName(argument);
        if (argument == "-h" || argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (OneOf(argument, ConsoleFlags)) {
            console = true;
        } else if (OneOf(argument, ConsoleValueOptions)) {
            console = true;
            // Stepping over the value keeps it from being taken for an option or a file: in
            // "--filter --help" the second word is the filter's text and no help is shown.
            ++i; // its value, whatever it looks like; the console's reading checks it
        } else if (OneOf(argument, WindowValueOptions)) {
            const char *value = i + 1 < argc ? argv[++i] : nullptr;
            const QString error = ReadWindowOption(argument, value, keepLimit);
            // The first bad value is the one reported, though later ones are still read to keep
            // the pass in step.
            if (windowError.isEmpty())
                windowError = error;
        } else if (OneOf(qtName, QtValueOptions)) {
            // May go past argc when the option is the last argument; the loop's condition then
            // ends it.
            ++i;
        } else if (OneOf(qtName, QtFlags)
                   || std::any_of(
                       std::begin(QtEqualsOptions), std::end(QtEqualsOptions),
                       [qtName](std::string_view prefix) { return qtName.starts_with(prefix); })) {
            // Qt's: nothing to do here
        } else if (argument != "-" && argument.starts_with("-")) {
            // A lone "-" is standard input and goes on to the files below; other arguments with a
            // dash that matched nothing above are unknown, and the first is kept for the message.
            if (unknown.isEmpty())
                unknown = QString::fromLocal8Bit(argv[i]);
        } else {
            files << QString::fromLocal8Bit(argv[i]);
        }
    }

    TCommandLine line;
    // The order is the precedence: help, version, console, then the window's errors. With "--list
    // --keep 5" the console mode is chosen, and its own reading refuses --keep.
    if (help) {
        line.mode_ = TMode::Help;
    } else if (version) {
        line.mode_ = TMode::Version;
    } else if (console) {
        line.mode_ = TMode::Console; // it reports its own unknown and extra arguments
        line.console_ = ReadConsoleOptions(argc, argv);
    } else if (!unknown.isEmpty()) {
        line.mode_ = TMode::UsageError;
        line.error_ = QStringLiteral("opción desconocida: %1").arg(unknown);
    } else if (!windowError.isEmpty()) {
        line.mode_ = TMode::UsageError;
        line.error_ = windowError;
    } else if (files.size() > 1) {
        line.mode_ = TMode::UsageError;
        line.error_ = QStringLiteral("la ventana abre un solo fichero de captura; sobra «%1»")
                          .arg(files[1]);
    } else if (!files.isEmpty()) {
        line.captureFile_ = files.first();
    }
    // A limit is handed on only for the window; in the other modes KeepLimit() stays at its
    // default even when --keep was given.
    if (line.mode_ == TMode::Window)
        line.keepLimit_ = keepLimit;
    return line;
}

const char *HelpText()
{
    // Static, so that the returned pointer stays valid after the call; the text is joined once, at
    // the first call.
    static const std::string text = std::string(Synopsis) + Details;
    return text.c_str();
}

int ReportUsageError(const QString &error)
{
    std::fprintf(stderr, "vantrel-quilvane: %s\n", error.toLocal8Bit().constData());
    std::fputs(Synopsis, stderr);
    return 2;
}
