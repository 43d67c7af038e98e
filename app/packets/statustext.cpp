// SPDX-License-Identifier: MIT
#include "statustext.h"

#include "capture/localaddresses.h"

#include <QLocale>

#include <arpa/inet.h>

namespace {

bool IsIPv6Address(const QString &text)
{
    in6_addr address{};
    // A zone ("fe80::1%eth0") is no part of the address itself.
    const QByteArray bare = text.section(u'%', 0, 0).toLatin1();
    return !text.contains(QChar(0)) && inet_pton(AF_INET6, bare.constData(), &address) == 1;
}

// A failure's texts for the window and the console. In them, {typed} is the text typed or
// chosen, {quoted} the same as QuotedText gives it, {interface}, {address} (dotted), {detail},
// {helper}, {filter}, {source} (a file's path or "-"), {label} (a file's path or "la entrada
// estándar") and {rows} ("12 filas leídas"). An IPv6 address where none is found has a row of
// its own. A window text of the Start step begins with "No se pudo iniciar la captura: ".
struct TFailureRow
{
    TFailureStep Step;
    TCaptureFailure Failure; // None: any failure of the step without a row of its own
    bool IPv6;               // the text typed is an IPv6 address
    const char *Window;
    const char *Console;
};

using F = TCaptureFailure;
using S = TFailureStep;

constexpr TFailureRow FailureRows[] = {
    {S::Start, F::NoHost, false, "no se encuentra la dirección {quoted}.",
     "no se encuentra la dirección {typed}"},
    {S::Start, F::NoHost, true, "{quoted} es una dirección IPv6; solo se captura IPv4.",
     "no se encuentra la dirección {typed}"},
    {S::Start, F::NotLocal, false, "ninguna interfaz de esta máquina tiene la dirección {address}.",
     "ninguna interfaz de esta máquina tiene la dirección {address}"},
    {S::Start, F::HelperMissing, false,
     "no se puede ejecutar el programa de captura ({detail}). Compílelo con ./run.sh.",
     "no se puede iniciar el programa de captura {detail}"},
    {S::Start, F::NoRights, false,
     "sin permiso para capturar en {interface}. Ejecute ./run.sh una vez como root, o: sudo "
     "setcap cap_net_raw=ep {helper}",
     "no se puede capturar en {interface}: {detail}"},
    {S::Start, F::NoSuchInterface, false, "la interfaz {interface} ya no existe ({detail}).",
     "no se puede capturar en {interface}: {detail}"},
    {S::Start, F::SettingsRefused, false,
     "la interfaz {interface} no admite la captura ({detail}).",
     "no se puede capturar en {interface}: {detail}"},
    {S::Start, F::FilterRefused, false, "el filtro de captura no es válido ({detail}).",
     "el filtro de captura «{filter}» no es válido: {detail}"},
    {S::Start, F::None, false, "no se puede capturar en {interface} ({detail}).",
     "no se puede capturar en {interface}: {detail}"},
    {S::Open, F::FilterRefused, false, "el filtro «{filter}» no es válido: {detail}",
     "el filtro «{filter}» no es válido: {detail}"},
    {S::Open, F::None, false, "No se puede abrir {source}: {detail}",
     "no se puede leer {source}: {detail}"},
    {S::Read, F::CaptureLost, false,
     "La captura se ha detenido: la interfaz ya no está disponible.",
     "error al leer {source}: {detail}"},
    {S::Read, F::HelperEnded, false,
     "La captura se ha detenido: el programa de captura ha terminado.",
     "error al leer {source}: {detail}"},
    {S::Read, F::None, false, "Error al leer {label}: {detail} ({rows})",
     "error al leer {source}: {detail}"},
};

// The step's row for the failure, else the step's row for any failure (every step has one).
const TFailureRow &RowOf(TFailureStep step, TCaptureFailure failure, bool ipv6)
{
    const TFailureRow *any = nullptr;
    for (const TFailureRow &row : FailureRows) {
        if (row.Step == step && row.Failure == failure && row.IPv6 == ipv6)
            return row;
        if (row.Step == step && row.Failure == TCaptureFailure::None)
            any = &row;
    }
    return *any;
}

} // namespace

QString CountText(quint64 count, const char *singular, const char *plural, TDigitGrouping grouping)
{
    const QString digits = grouping == TDigitGrouping::Spanish
                               ? QLocale(QLocale::Spanish, QLocale::Spain).toString(count)
                               : QString::number(count);
    return digits + u' ' + QString::fromUtf8(count == 1 ? singular : plural);
}

QString QuotedText(const QString &text)
{
    constexpr int Longest = 60;
    QString shown = text.size() > Longest ? text.left(Longest - 1) + u'…' : text;
    // Control characters (a NUL pasted in, say) show as what they are: no character.
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return u'«' + shown + u'»';
}

TFailureFacts FactsOf(const TCaptureSession &attempt, const QString &typed, const QString &filter)
{
    TFailureFacts facts;
    facts.Typed = typed;
    facts.Interface = attempt.InterfaceName();
    facts.Address = attempt.Address();
    facts.Detail = attempt.FailureDetail();
    facts.Helper = TCaptureSession::HelperProgram();
    facts.Filter = filter;
    return facts;
}

QString FailureText(TFailureStep step,
                    TCaptureFailure failure,
                    const TFailureFacts &facts,
                    TFailureReader reader)
{
    const bool ipv6 = failure == TCaptureFailure::NoHost && IsIPv6Address(facts.Typed);
    const TFailureRow &row = RowOf(step, failure, ipv6);
    QString text = QString::fromUtf8(reader == TFailureReader::Window ? row.Window : row.Console);
    if (reader == TFailureReader::Window && step == TFailureStep::Start)
        text.prepend(QStringLiteral("No se pudo iniciar la captura: "));
    const bool standardInput = facts.Source == QLatin1String("-");
    const std::pair<const char *, QString> values[] = {
        {"{typed}", facts.Typed},
        {"{quoted}", QuotedText(facts.Typed)},
        {"{interface}", facts.Interface},
        {"{address}", DottedText(facts.Address)},
        {"{detail}", facts.Detail},
        {"{helper}", facts.Helper},
        {"{filter}", facts.Filter},
        {"{source}", facts.Source},
        {"{label}", standardInput ? QStringLiteral("la entrada estándar") : facts.Source},
        {"{rows}", CountText(facts.Rows, "fila leída", "filas leídas")},
    };
    // One pass from left to right, so that a value holding a placeholder's name stays as it is.
    QString result;
    for (qsizetype at = 0; at < text.size();) {
        bool replaced = false;
        if (text[at] == u'{') {
            for (const auto &[name, value] : values) {
                const QLatin1String key(name);
                if (QStringView(text).mid(at).startsWith(key)) {
                    result += value;
                    at += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += text[at++];
    }
    return result;
}
