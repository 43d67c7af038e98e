// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// The answer to "save the rows before they go?".
enum class TKeepRowsAnswer { Save, Discard, Cancel };

// Asks, in a message box over `parent`, whether to save the list before `action` ("abrir otro
// archivo", "empezar una captura nueva", "salir"): "Guardar…", "Descartar" or "Cancelar" (also
// Esc and closing the box); "Guardar…" is the default button. `what` says what is unsaved
// (TUnsavedRows::Description), `note` anything else that will happen.
TKeepRowsAnswer AskToKeepRows(QWidget *parent,
                              const QString &what,
                              const QString &action,
                              const QString &note = QString());
