// SPDX-License-Identifier: MIT
#include "statustext.h"

#include "localaddresses.h"

#include <QLocale>

QString CountText(quint64 count, const char *singular, const char *plural)
{
    // The locale is fixed, so the grouping does not follow the system's settings.
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(count) + u' '
           + QString::fromUtf8(count == 1 ? singular : plural);
}

// Picks one sentence by the attempt's failure. `text` serves only NoHost and `helper` only
// NoRights; the rest comes from the attempt, which must still hold the state of that failure.
QString StartFailureText(const TCaptureSession &attempt, const QString &text, const QString &helper)
{
    const QString where = attempt.InterfaceName();
    const QString detail = attempt.FailureDetail();
    const QString prefix = QStringLiteral("No se pudo iniciar la captura: ");
    switch (attempt.Failure()) {
    case TCaptureFailure::NoHost:
        return prefix + QStringLiteral("no se encuentra la dirección «%1».").arg(text);
    case TCaptureFailure::NotLocal:
        // Names the address the attempt holds, since what was typed may have been a host name.
        return prefix
               + QStringLiteral("ninguna interfaz de esta máquina tiene la dirección %1.")
                     .arg(DottedText(attempt.Address()));
    case TCaptureFailure::HelperMissing:
        return prefix
               + QStringLiteral("no se puede ejecutar el programa de captura (%1). Compílelo con "
                                "./run.sh.")
                     .arg(detail);
    case TCaptureFailure::NoRights:
        // One call of arg with both values fills both places at once; in chained calls a "%2"
        // inside the first value would be replaced by the second.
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
        return prefix + QStringLiteral("el filtro de captura no es válido (%1).").arg(detail);
    // A failure without a case of its own still tells the interface and the detail.
    default:
        return prefix + QStringLiteral("no se puede capturar en %1 (%2).").arg(where, detail);
    }
}
