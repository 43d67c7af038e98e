// SPDX-License-Identifier: MIT
#pragma once

#include <QMenuBar>

class QAction;
class QKeyEvent;
class QMenu;

// The window's menu bar, with the usual places and keys:
//
//   Archivo  Abrir… Ctrl+O, Guardar… Ctrl+S, Guardar lo mostrado… Ctrl+Shift+S, Salir Ctrl+Q
//   Captura  Iniciar escaneo Ctrl+E, Detener Ctrl+E (the one enabled), Limpiar lista Ctrl+L
//   Ver      Seguir; the columns (added by the window); the hex view's font, larger Ctrl++,
//            smaller Ctrl+-
//   Ayuda    Acerca de Vantrel Quilvane…
//
// It holds the menus and their actions with their captions and keys, and no handler: the
// window connects each action to what it does, most of them to the button they stand for (see
// TButtonAction). Every key works wherever the focus is in the window. Other parts of the
// window add their own actions to the menus (FileMenu(), CaptureMenu(), ViewMenu(),
// HelpMenu()), each after the ones here.
class TMainMenu : public QMenuBar
{
    Q_OBJECT

public:
    explicit TMainMenu(QWidget *parent = nullptr);

    QMenu *FileMenu() const { return fileMenu_; }
    QMenu *CaptureMenu() const { return captureMenu_; }
    QMenu *ViewMenu() const { return viewMenu_; }
    QMenu *HelpMenu() const { return helpMenu_; }

    QAction *OpenAction() const { return open_; }
    QAction *SaveAction() const { return save_; }
    QAction *SaveShownAction() const { return saveShown_; }
    QAction *QuitAction() const { return quit_; }
    QAction *StartAction() const { return start_; }
    QAction *StopAction() const { return stop_; }
    QAction *ClearAction() const { return clear_; }
    QAction *FollowAction() const { return follow_; }
    QAction *HexFontAction() const { return hexFont_; }
    QAction *HexFontLargerAction() const { return hexFontLarger_; }
    QAction *HexFontSmallerAction() const { return hexFontSmaller_; }
    QAction *AboutAction() const { return about_; }

    // The menu's keys work in `field` too, where a text field would take one of them for its
    // own (Ctrl+E moves to the line's end on X11): its own meaning gives way while the entry of
    // the key is enabled.
    void KeepKeysIn(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the key is the key of an enabled entry of the menu.
    bool IsMenuKey(const QKeyEvent &key) const;
    QMenu *AddMenu(const char *name, const char *caption);
    QAction *AddAction(QMenu *menu,
                       const char *name,
                       const char *caption,
                       const QList<QKeySequence> &keys = {});

    QMenu *fileMenu_ = nullptr;
    QMenu *captureMenu_ = nullptr;
    QMenu *viewMenu_ = nullptr;
    QMenu *helpMenu_ = nullptr;
    QAction *open_ = nullptr;
    QAction *save_ = nullptr;
    QAction *saveShown_ = nullptr;
    QAction *quit_ = nullptr;
    QAction *start_ = nullptr;
    QAction *stop_ = nullptr;
    QAction *clear_ = nullptr;
    QAction *follow_ = nullptr;
    QAction *hexFont_ = nullptr;
    QAction *hexFontLarger_ = nullptr;
    QAction *hexFontSmaller_ = nullptr;
    QAction *about_ = nullptr;
};
