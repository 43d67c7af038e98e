// SPDX-License-Identifier: MIT
#include "console/commandline.h"
#include "console/consolelist.h"
#include "platform/shell.h"
#include "version.h"
#include "window/mainwindow.h"
#include "window/signalquit.h"
#include "window/translations.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Decided before QApplication exists, so that none of these needs a display.
    const TCommandLine commandLine = TCommandLine::Parse(argc, argv);
    switch (commandLine.Mode()) {
    case TCommandLine::TMode::Help:
        std::fputs(HelpText(), stdout);
        return 0;
    case TCommandLine::TMode::Version:
        std::printf("%s %s\n", VQ_PRODUCT_NAME, VQ_VERSION);
        return 0;
    case TCommandLine::TMode::UsageError:
        return ReportUsageError(commandLine.Error());
    case TCommandLine::TMode::Console:
        return RunConsoleList(commandLine.Console());
    case TCommandLine::TMode::Window:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(VQ_PRODUCT_NAME));
    QApplication::setApplicationDisplayName(QStringLiteral(VQ_PRODUCT_NAME));
    QApplication::setOrganizationName(QStringLiteral(VQ_COMPANY_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VQ_VERSION));
    InstallQtTranslations(app);
    RegisterFontSubstitutes();
    // Before the window, and destroyed after it: a signal closes the window, app.exec()
    // returns and the window's destructor runs as after an ordinary close.
    TSignalQuit signalQuit;
    TformMenuPrincipal window;
    window.SetKeepLimit(commandLine.KeepLimit());
    window.show();
    // A file named on the command line ("-": standard input) fills the list; a failure is
    // told on the window's status line.
    if (!commandLine.CaptureFile().isEmpty())
        window.OpenCaptureFile(commandLine.CaptureFile());
    return app.exec();
}
