// SPDX-License-Identifier: MIT
#include "reasontext.h"

#include <QRegularExpression>

namespace {

// An English reason, as a pattern, and its Spanish; \1, \2 ... stand for the pattern's groups.
struct TReasonRow
{
    const char *English;
    const char *Spanish;
};

constexpr TReasonRow ReasonRows[] = {
    // libpcap's filter compiler.
    {R"(syntax error)", "error de sintaxis"},
    {R"(unknown (?:host|net|port|protocol|ether proto) '([^']*)')", "no se conoce «\\1»"},
    // libpcap's reader of capture files.
    {R"(unknown file format)", "no es un archivo de captura pcap ni pcapng"},
    {R"(truncated (?:pcapng )?dump file; tried to read (\d+) file header bytes, only got (\d+))",
     "el archivo está cortado: su cabecera necesita \\1 bytes y solo tiene \\2"},
    {R"(truncated (?:pcapng )?dump file; tried to read (\d+) (?:header|captured data|block) bytes, only got (\d+))",
     "el archivo está cortado: un registro necesita \\1 bytes y solo quedan \\2"},
    // Capture rights, as libpcap and the helper report them.
    {R"(You don't have permission to (?:perform this capture on|capture on) that device)",
     "sin permiso para capturar en esa interfaz"},
    {R"(No such device exists)", "la interfaz no existe"},
    {R"(That device is not up)", "la interfaz no está activa"},
    // The system's (strerror).
    {R"(No such file or directory)", "no existe el archivo"},
    {R"(Permission denied)", "no hay permiso para leerlo"},
    {R"(Is a directory)", "es una carpeta, no un archivo"},
    {R"(Operation not permitted)", "operación no permitida"},
};

} // namespace

QString SpanishReason(const QString &original)
{
    for (const TReasonRow &row : ReasonRows) {
        const QRegularExpression english(QString::fromUtf8(row.English));
        const QRegularExpressionMatch match = english.match(original);
        if (!match.hasMatch())
            continue;
        QString spanish = QString::fromUtf8(row.Spanish);
        for (int group = english.captureCount(); group >= 1; --group)
            spanish.replace(QStringLiteral("\\%1").arg(group), match.captured(group));
        // "/path/file.pcap: No such file or directory": the path is named by the text around.
        QString shown = original;
        static const QRegularExpression leadingPath(QStringLiteral("^/[^:]*: "));
        shown.remove(leadingPath);
        return spanish + QStringLiteral(" — ") + shown;
    }
    return original;
}
