// SPDX-License-Identifier: MIT
#include "app/consolelist.h"
#include "app/mainwindow.h"
#include "platform/shell.h"
#include "version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", VQ_PRODUCT_NAME, VQ_VERSION);
            return 0;
        }
    }
    if (IsConsoleInvocation(argc, argv))
        return RunConsoleList(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(VQ_PRODUCT_NAME));
    QApplication::setApplicationDisplayName(QStringLiteral(VQ_PRODUCT_NAME));
    QApplication::setOrganizationName(QStringLiteral(VQ_COMPANY_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VQ_VERSION));
    RegisterFontSubstitutes();
    TformMenuPrincipal window;
    window.show();
    return app.exec();
}
