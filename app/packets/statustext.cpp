// SPDX-License-Identifier: MIT
#include "statustext.h"

#include "reasontext.h"

#include "capture/helpergroup.h"
#include "capture/localaddresses.h"

namespace {

// What sets a failure apart from others of its kind, for a text of its own.
enum class TVariant {
    Plain,
    GroupLacked, // NoRights: the helper is kept for a group the user is not in
};

// A failure's texts for the window and the console. In them, {typed} is the text typed or
// chosen, {quoted} the same as QuotedText gives it, {interface}, {address} (dotted, or IPv6
// with its zone), {detail} (the reason of libpcap or the system, in Spanish where
// SpanishReason knows it), {rawdetail} (the same as it came), {helper}, {group}, {filter},
// {source} (a file's path or "-"), {label} (a file's path or "la entrada estándar") and {rows}
// ("12 filas leídas"). A window text of the Start step begins with "No se pudo iniciar la
// captura: ". The console says what the window says, in its own shorter form.
struct TFailureRow
{
    TFailureStep Step;
    TCaptureFailure Failure; // None: any failure of the step without a row of its own
    TVariant Variant;
    const char *Window;
    const char *Console;
};

using F = TCaptureFailure;
using S = TFailureStep;
using V = TVariant;

constexpr TFailureRow FailureRows[] = {
    {S::Start, F::NoHost, V::Plain, "no se encuentra la dirección {quoted}.",
     "no se encuentra la dirección {typed}"},
    {S::Start, F::NotLocal, V::Plain,
     "ninguna interfaz de esta máquina tiene la dirección {address}.",
     "ninguna interfaz de esta máquina tiene la dirección {address}"},
    {S::Start, F::HelperMissing, V::Plain,
     "no se puede ejecutar el programa de captura ({rawdetail}). Compílelo con ./run.sh.",
     "no se puede iniciar el programa de captura {rawdetail}"},
    {S::Start, F::NoRights, V::Plain,
     "sin permiso para capturar en {interface}. Ejecute ./run.sh una vez como root, o: sudo "
     "setcap cap_net_raw=ep {helper}",
     "no se puede capturar en {interface}: sin permiso para capturar. Ejecute ./run.sh una vez "
     "como root, o: sudo setcap cap_net_raw=ep {helper}"},
    {S::Start, F::NoRights, V::GroupLacked,
     "sin permiso para capturar en {interface}: solo capturan los miembros del grupo {group}. "
     "Pida que le añadan (sudo usermod -aG {group} $USER) y vuelva a iniciar la sesión.",
     "no se puede capturar en {interface}: solo capturan los miembros del grupo {group} (sudo "
     "usermod -aG {group} $USER, y vuelva a iniciar la sesión)"},
    {S::Start, F::NoSuchInterface, V::Plain, "la interfaz {interface} ya no existe ({detail}).",
     "no se puede capturar en {interface}: {detail}"},
    {S::Start, F::SettingsRefused, V::Plain,
     "la interfaz {interface} no admite la captura ({detail}).",
     "no se puede capturar en {interface}: {detail}"},
    {S::Start, F::FilterRefused, V::Plain, "el filtro de captura no es válido ({detail}).",
     "el filtro de captura «{filter}» no es válido: {detail}"},
    {S::Start, F::None, V::Plain, "no se puede capturar en {interface} ({detail}).",
     "no se puede capturar en {interface}: {detail}"},
    {S::Open, F::FilterRefused, V::Plain, "el filtro «{filter}» no es válido: {detail}",
     "el filtro «{filter}» no es válido: {detail}"},
    {S::Open, F::None, V::Plain, "No se puede abrir {source}: {detail}",
     "no se puede leer {source}: {detail}"},
    {S::Read, F::CaptureLost, V::Plain,
     "La captura se ha detenido: la interfaz ya no está disponible.",
     "error al leer {source}: {detail}"},
    {S::Read, F::HelperEnded, V::Plain,
     "La captura se ha detenido: el programa de captura ha terminado.",
     "error al leer {source}: {detail}"},
    {S::Read, F::StoreFailed, V::Plain,
     "La entrada de datagramas se ha detenido: {detail}. Las filas anteriores ({rows}) siguen "
     "en la lista.",
     "{detail}"},
    {S::Read, F::None, V::Plain, "Error al leer {label}: {detail} ({rows})",
     "error al leer {source}: {detail}"},
};

// The step's row for the failure, else the step's row for any failure (every step has one).
const TFailureRow &RowOf(TFailureStep step, TCaptureFailure failure, TVariant variant)
{
    const TFailureRow *any = nullptr;
    for (const TFailureRow &row : FailureRows) {
        if (row.Step == step && row.Failure == failure && row.Variant == variant)
            return row;
        if (row.Step == step && row.Failure == TCaptureFailure::None)
            any = &row;
    }
    return *any;
}

} // namespace

QString CountText(quint64 count, const char *singular, const char *plural, TDigitGrouping grouping)
{
    // Spanish groups the digits of numbers from five digits up in threes with a dot, and leaves
    // four alone ("1000", "12.345", "1.000.000"). QLocale's Spanish applies its two-digit
    // minimum to every group, not only the first one, and writes "1000.000".
    QString digits = QString::number(count);
    if (grouping == TDigitGrouping::Spanish && digits.size() > 4) {
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, u'.');
    }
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
    facts.AddressText = attempt.AddressText();
    facts.Detail = attempt.FailureDetail();
    facts.Helper = TCaptureSession::HelperProgram();
    if (attempt.Failure() == TCaptureFailure::NoRights)
        facts.Group = HelperGroupLacked(facts.Helper);
    facts.Filter = filter;
    return facts;
}

QString FailureText(TFailureStep step,
                    TCaptureFailure failure,
                    const TFailureFacts &facts,
                    TFailureReader reader)
{
    TVariant variant = TVariant::Plain;
    if (failure == TCaptureFailure::NoRights && !facts.Group.isEmpty())
        variant = TVariant::GroupLacked;
    const TFailureRow &row = RowOf(step, failure, variant);
    QString text = QString::fromUtf8(reader == TFailureReader::Window ? row.Window : row.Console);
    if (reader == TFailureReader::Window && step == TFailureStep::Start)
        text.prepend(QStringLiteral("No se pudo iniciar la captura: "));
    const bool standardInput = facts.Source == QLatin1String("-");
    const std::pair<const char *, QString> values[] = {
        {"{typed}", facts.Typed},
        {"{quoted}", QuotedText(facts.Typed)},
        {"{interface}", facts.Interface},
        {"{address}", facts.AddressText.isEmpty() ? DottedText(facts.Address) : facts.AddressText},
        {"{detail}", SpanishReason(facts.Detail)},
        {"{rawdetail}", facts.Detail},
        {"{helper}", facts.Helper},
        {"{group}", facts.Group},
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
