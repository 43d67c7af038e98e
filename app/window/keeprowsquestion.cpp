// SPDX-License-Identifier: MIT
#include "keeprowsquestion.h"

#include <QMessageBox>
#include <QPushButton>

TKeepRowsAnswer
AskToKeepRows(QWidget *parent, const QString &what, const QString &action, const QString &note)
{
    QStringList text;
    if (!what.isEmpty())
        text << QStringLiteral("La lista tiene %1 sin guardar.").arg(what);
    if (!note.isEmpty())
        text << note;
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Filas sin guardar"), text.join(u' '),
                         QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("KeepRowsQuestion"));
    question.setInformativeText(
        QStringLiteral("¿Guardar la lista antes de %1? Lo que no se guarde se pierde.")
            .arg(action));
    QPushButton *save = question.addButton(QStringLiteral("&Guardar…"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("SaveButton"));
    QPushButton *discard
        = question.addButton(QStringLiteral("&Descartar"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("DiscardButton"));
    QPushButton *cancel = question.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    question.setDefaultButton(save);
    question.setEscapeButton(cancel);
    question.exec();
    if (question.clickedButton() == save)
        return TKeepRowsAnswer::Save;
    if (question.clickedButton() == discard)
        return TKeepRowsAnswer::Discard;
    return TKeepRowsAnswer::Cancel;
}
