// SPDX-License-Identifier: MIT
#include "keepdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A count of rows: digits only, above 0.
std::uint64_t ReadRows(const QString &text)
{
    bool ok = false;
    const std::uint64_t rows = text.trimmed().toULongLong(&ok);
    return ok ? rows : 0;
}

} // namespace

TKeepDialog::TKeepDialog(const TKeepLimit &limit, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KeepDialog"));
    setWindowTitle(QStringLiteral("Conservar"));
    auto *grid = new QGridLayout(this);
    auto *intro = new QLabel(QStringLiteral("En una captura larga, conservar solo las filas más "
                                            "recientes; las más antiguas se descartan a medida "
                                            "que llegan otras."),
                             this);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 2);

    KeepRowsCheck = new QCheckBox(QStringLiteral("Las últimas &filas:"), this);
    KeepRowsCheck->setObjectName(QStringLiteral("KeepRowsCheck"));
    KeepRowsEdit = new QLineEdit(this);
    KeepRowsEdit->setObjectName(QStringLiteral("KeepRowsEdit"));
    KeepRowsEdit->setPlaceholderText(QStringLiteral("p. ej. 1000000"));
    grid->addWidget(KeepRowsCheck, 1, 0);
    grid->addWidget(KeepRowsEdit, 1, 1);

    KeepSizeCheck = new QCheckBox(QStringLiteral("Las que quepan en &tamaño:"), this);
    KeepSizeCheck->setObjectName(QStringLiteral("KeepSizeCheck"));
    KeepSizeEdit = new QLineEdit(this);
    KeepSizeEdit->setObjectName(QStringLiteral("KeepSizeEdit"));
    KeepSizeEdit->setPlaceholderText(QStringLiteral("p. ej. 500M, 2G"));
    grid->addWidget(KeepSizeCheck, 2, 0);
    grid->addWidget(KeepSizeEdit, 2, 1);

    KeepProblemLabel = new QLabel(this);
    KeepProblemLabel->setObjectName(QStringLiteral("KeepProblemLabel"));
    grid->addWidget(KeepProblemLabel, 3, 0, 1, 2);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    grid->addWidget(Buttons, 4, 0, 1, 2);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    KeepRowsCheck->setChecked(limit.Rows != 0);
    if (limit.Rows != 0)
        KeepRowsEdit->setText(QString::number(limit.Rows));
    KeepSizeCheck->setChecked(limit.Bytes != 0);
    if (limit.Bytes != 0)
        KeepSizeEdit->setText(QString::number(limit.Bytes));
    for (QCheckBox *check : {KeepRowsCheck, KeepSizeCheck})
        connect(check, &QCheckBox::toggled, this, &TKeepDialog::Check);
    for (QLineEdit *edit : {KeepRowsEdit, KeepSizeEdit})
        connect(edit, &QLineEdit::textChanged, this, &TKeepDialog::Check);
    Check();
}

TKeepLimit TKeepDialog::Limit() const
{
    TKeepLimit limit;
    if (KeepRowsCheck->isChecked())
        limit.Rows = ReadRows(KeepRowsEdit->text());
    if (KeepSizeCheck->isChecked())
        limit.Bytes = ParseSize(KeepSizeEdit->text()).value_or(0);
    return limit;
}

bool TKeepDialog::Acceptable() const
{
    const TKeepLimit limit = Limit();
    return (!KeepRowsCheck->isChecked() || limit.Rows != 0)
           && (!KeepSizeCheck->isChecked() || limit.Bytes != 0);
}

void TKeepDialog::Check()
{
    KeepRowsEdit->setEnabled(KeepRowsCheck->isChecked());
    KeepSizeEdit->setEnabled(KeepSizeCheck->isChecked());
    const TKeepLimit limit = Limit();
    QString problem;
    if (KeepRowsCheck->isChecked() && limit.Rows == 0)
        problem = QStringLiteral("Las filas: un número entero mayor que 0.");
    else if (KeepSizeCheck->isChecked() && limit.Bytes == 0)
        problem = QStringLiteral("El tamaño: un número con K, M, G o T si se quiere (500M, 2G).");
    else if (!limit.IsSet())
        problem = QStringLiteral("Sin límite: se conservan todas las filas.");
    else
        problem = QStringLiteral("Se conservan %1.").arg(KeepLimitText(limit));
    KeepProblemLabel->setText(problem);
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(Acceptable());
}
