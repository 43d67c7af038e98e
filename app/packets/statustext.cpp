// SPDX-License-Identifier: MIT
#include "statustext.h"

#include "capture/localaddresses.h"

#include <QLocale>

#include <arpa/inet.h>

namespace {

// The start of every text of a capture that did not start.
const QString NotStarted = QStringLiteral("No se pudo iniciar la captura: ");

bool IsIPv6Address(const QString &text)
{
    in6_addr address{};
    // A zone ("fe80::1%eth0") is no part of the address itself.
    const QByteArray bare = text.section(u'%', 0, 0).toLatin1();
    return !text.contains(QChar(0)) && inet_pton(AF_INET6, bare.constData(), &address) == 1;
}

} // namespace

QString CountText(quint64 count, const char *singular, const char *plural)
{
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(count) + u' '
           + QString::fromUtf8(count == 1 ? singular : plural);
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

QString FilterRefusedText(const QString &reason)
{
    return NotStarted + QStringLiteral("el filtro de captura no es válido (%1).").arg(reason);
}

QString StartFailureText(const TCaptureSession &attempt, const QString &text, const QString &helper)
{
    const QString where = attempt.InterfaceName();
    const QString detail = attempt.FailureDetail();
    const QString &prefix = NotStarted;
    switch (attempt.Failure()) {
    case TCaptureFailure::NoHost:
        if (IsIPv6Address(text))
            return prefix
                   + QStringLiteral("%1 es una dirección IPv6; solo se captura IPv4.")
                         .arg(QuotedText(text));
        return prefix + QStringLiteral("no se encuentra la dirección %1.").arg(QuotedText(text));
    case TCaptureFailure::NotLocal:
        return prefix
               + QStringLiteral("ninguna interfaz de esta máquina tiene la dirección %1.")
                     .arg(DottedText(attempt.Address()));
    case TCaptureFailure::HelperMissing:
        return prefix
               + QStringLiteral("no se puede ejecutar el programa de captura (%1). Compílelo con "
                                "./run.sh.")
                     .arg(detail);
    case TCaptureFailure::NoRights:
        return prefix
               + QStringLiteral("sin permiso para capturar en %1. Ejecute ./run.sh una vez como "
                                "root, o: sudo setcap cap_net_raw=ep %2")
                     .arg(where, helper);
    case TCaptureFailure::NoSuchInterface:
        return prefix + QStringLiteral("la interfaz %1 ya no existe (%2).").arg(where, detail);
    case TCaptureFailure::SettingsRefused:
        return prefix
               + QStringLiteral("la interfaz %1 no admite la captura (%2).").arg(where, detail);
    case TCaptureFailure::FilterRefused:
        return FilterRefusedText(detail);
    default:
        return prefix + QStringLiteral("no se puede capturar en %1 (%2).").arg(where, detail);
    }
}
