// SPDX-License-Identifier: MIT
#include "mainmenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

TMainMenu::TMainMenu(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MainMenu1"));
    // The bar is one of the window's own rows, on every desktop alike.
    setNativeMenuBar(false);

    fileMenu_ = AddMenu("MenuFile", "&Archivo");
    open_ = AddAction(fileMenu_, "ActionOpen", "&Abrir…", {QKeySequence::Open});
    save_ = AddAction(fileMenu_, "ActionSave", "&Guardar…", {QKeySequence::Save});
    saveShown_ = AddAction(fileMenu_, "ActionSaveShown", "Guardar lo &mostrado…",
                           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    fileMenu_->addSeparator();
    quit_ = AddAction(fileMenu_, "ActionQuit", "&Salir", {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    captureMenu_ = AddMenu("MenuCapture", "&Captura");
    // One key starts and stops: only one of the two is enabled at a time.
    start_ = AddAction(captureMenu_, "ActionStart", "&Iniciar escaneo",
                       {QKeySequence(Qt::CTRL | Qt::Key_E)});
    stop_ = AddAction(captureMenu_, "ActionStop", "&Detener", {QKeySequence(Qt::CTRL | Qt::Key_E)});
    clear_ = AddAction(captureMenu_, "ActionClear", "&Limpiar lista",
                       {QKeySequence(Qt::CTRL | Qt::Key_L)});

    viewMenu_ = AddMenu("MenuView", "&Ver");
    follow_ = AddAction(viewMenu_, "ActionFollow", "&Seguir la fila más reciente");
    follow_->setCheckable(true);
    viewMenu_->addSeparator();
    hexFont_ = AddAction(viewMenu_, "ActionHexFont", "&Fuente de la vista hexadecimal…");
    hexFontLarger_ = AddAction(
        viewMenu_, "ActionHexFontLarger", "Letra más &grande",
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    hexFontSmaller_ = AddAction(viewMenu_, "ActionHexFontSmaller", "Letra más &pequeña",
                                {QKeySequence(Qt::CTRL | Qt::Key_Minus)});

    helpMenu_ = AddMenu("MenuHelp", "A&yuda");
    about_ = AddAction(helpMenu_, "ActionAbout", "&Acerca de Vantrel Quilvane…");
}

QMenu *TMainMenu::AddMenu(const char *name, const char *caption)
{
    QMenu *menu = addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction *TMainMenu::AddAction(QMenu *menu,
                              const char *name,
                              const char *caption,
                              const QList<QKeySequence> &keys)
{
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    // The keys work in the whole window, the menu open or not.
    action->setShortcutContext(Qt::WindowShortcut);
    parentWidget()->addAction(action);
    return action;
}

void TMainMenu::KeepKeysIn(QWidget *field)
{
    field->installEventFilter(this);
}

bool TMainMenu::IsMenuKey(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QMenu *menu : {fileMenu_, captureMenu_, viewMenu_, helpMenu_}) {
        for (const QAction *action : menu->actions()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed))
                return true;
        }
    }
    return false;
}

// A field that takes a key sends it ShortcutOverride first; declining it there leaves the key
// to the window's shortcuts.
bool TMainMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && IsMenuKey(*static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return true;
    }
    return QMenuBar::eventFilter(watched, event);
}
