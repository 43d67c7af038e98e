// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDisplayFilter;

// The bar below the maker's link: the list's files ("Abrir…", "Guardar…"), what it shows
// ("Mostrar", a display filter applied as it is typed, its unreadable terms underlined and
// named in the tooltip) and whether it follows the newest row ("Seguir").
class TListBar : public QWidget
{
    Q_OBJECT

public:
    explicit TListBar(QWidget *parent = nullptr);

    void SetOpenEnabled(bool enabled);
    // The display filter's text, and a new one (applied as if typed).
    QString DisplayFilterText() const;
    void SetDisplayFilterText(const QString &text);
    // Adds a control at the bar's end, after "Seguir".
    void AddTool(QWidget *tool);
    void SetSaveEnabled(bool enabled);
    // "Seguir" says whether following is paused (by a row chosen or the list scrolled away).
    void SetFollowPaused(bool paused);
    // The menu's actions that stand for the bar's "Abrir…", "Guardar…" and "Seguir".
    void BindActions(QAction *open, QAction *save, QAction *follow);
    // The field "Mostrar", for the keys that move between the window's areas.
    QWidget *DisplayFilterField() const;
    // Puts the bar's controls in the tab order after `previous`; returns the last of them.
    QWidget *ChainTabOrder(QWidget *previous);

signals:
    void OpenClicked();
    void SaveClicked();
    // The display filter as it stands after each edit of its field.
    void DisplayFilterEdited(const TDisplayFilter &filter);
    void FollowToggled(bool on);

private:
    void DisplayFilterTextChanged();

    QPushButton *OpenButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QLabel *DisplayFilterLabel = nullptr;
    QLineEdit *DisplayFilterEdit = nullptr;
    QCheckBox *FollowCheck = nullptr;
};
