// SPDX-License-Identifier: MIT
#pragma once

class QCoreApplication;

// Installs Qt's own Spanish texts (the buttons and titles of its dialogs: "Aceptar",
// "Cancelar", ...) from Debian's Qt 6 translations (qtbase_es.qm in Qt's translations
// folder, package qt6-translations-l10n). The program speaks Spanish whatever the user's
// locale, so Spanish is loaded always. The translator belongs to `application`. Returns false
// when the file is missing or unreadable; Qt's texts then stay English.
bool InstallQtTranslations(QCoreApplication &application);
