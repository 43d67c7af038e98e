#include "mainwindow.h"

TformMenuPrincipal::TformMenuPrincipal(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formMenuPrincipal"));
    setWindowTitle(QStringLiteral("Vantrel Quilvane"));
    resize(661, 391);
}
