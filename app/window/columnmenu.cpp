// SPDX-License-Identifier: MIT
#include "columnmenu.h"

#include <QAbstractItemModel>
#include <QHeaderView>

TColumnMenu::TColumnMenu(QHeaderView *header, QWidget *parent)
    : QMenu(QStringLiteral("&Columnas"), parent)
    , header_(header)
{
    setObjectName(QStringLiteral("MenuColumns"));
    // Entries are made when the menu opens, so they name the columns as they are then.
    connect(this, &QMenu::aboutToShow, this, &TColumnMenu::Rebuild);
    Rebuild();
}

void TColumnMenu::Rebuild()
{
    clear();
    const QAbstractItemModel *model = header_->model();
    if (!model)
        return;
    for (int section = 0; section < header_->count(); ++section) {
        QAction *entry = addAction(model->headerData(section, Qt::Horizontal).toString());
        entry->setObjectName(QStringLiteral("ActionColumn%1").arg(section));
        entry->setCheckable(true);
        entry->setChecked(!header_->isSectionHidden(section));
        connect(entry, &QAction::toggled, this, [this, section](bool on) { Toggle(section, on); });
    }
    KeepOneShown();
}

void TColumnMenu::Toggle(int section, bool shown)
{
    header_->setSectionHidden(section, !shown);
    KeepOneShown();
}

// The entry of the only column still shown cannot be unticked.
void TColumnMenu::KeepOneShown()
{
    const QList<QAction *> entries = actions();
    int shown = 0;
    for (const QAction *entry : entries)
        shown += entry->isChecked() ? 1 : 0;
    for (QAction *entry : entries)
        entry->setEnabled(shown > 1 || !entry->isChecked());
}
