// SPDX-License-Identifier: MIT
#include "aboutbox.h"

#include "capture/capturesession.h"
#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

// Builds the about text afresh on each call, from names fixed at build time and paths looked up at
// run time, and shows it in a modal box.
QString AboutText()
{
    // The link /proc/self/exe leads to the running executable; resolving it gives the real path
    // however the program was started.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString helper = TCaptureSession::HelperProgram();
    // False for a missing file as well. Whether the helper has cap_net_raw is not checked here.
    const QString helperState = QFileInfo(helper).isExecutable()
                                    ? QString()
                                    : QStringLiteral(" (no está o no se puede ejecutar)");
    // One arg call fills all the places in a single pass, so a "%1" inside a path is not taken for
    // a place.
    return QStringLiteral("%1 %2\n"
                          "Monitor de tráfico IPv4 de %3.\n"
                          "Licencia MIT.\n\n"
                          "Programa: %4\n"
                          "Programa de captura: %5%6\n"
                          "Capturar requiere que el programa de captura tenga el permiso "
                          "cap_net_raw (véase vantrel-quilvane(1)).\n\n"
                          "%7")
        .arg(QStringLiteral(VQ_PRODUCT_NAME), QStringLiteral(VQ_VERSION),
             QStringLiteral(VQ_COMPANY_NAME), program, helper, helperState,
             QStringLiteral(VQ_WEB_ADDRESS));
}

void ShowAboutBox(QWidget *parent)
{
    QMessageBox box(QMessageBox::Information,
                    QStringLiteral("Acerca de %1").arg(QStringLiteral(VQ_PRODUCT_NAME)),
                    AboutText(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}
