// SPDX-License-Identifier: MIT
#include "shell.h"

#include <QDesktopServices>
#include <QFont>
#include <QUrl>

// Passes targets to the desktop's URL handler and enters font fallbacks in Qt's application-wide
// substitution table.
void ShellOpen(const QString &target)
{
    // An absolute path becomes a file URL and a bare host name an http one; text that yields no
    // valid URL opens nothing.
    const QUrl url = QUrl::fromUserInput(target);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void RegisterFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}
