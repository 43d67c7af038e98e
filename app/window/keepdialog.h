// SPDX-License-Identifier: MIT
#pragma once

#include "packets/keeplimit.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "Conservar": how much of a long capture the list keeps. Two limits, each on or off: the
// newest N rows ("KeepRowsCheck", "KeepRowsEdit") and the newest rows that fit in a size
// ("KeepSizeCheck", "KeepSizeEdit": "500M", "2G", ...; see ParseSize). With both off the list
// keeps everything, as it does by default. "Aceptar" is enabled while what is ticked reads as a
// limit; the reason it does not shows below the fields.
class TKeepDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TKeepDialog(const TKeepLimit &limit, QWidget *parent = nullptr);

    // The limit as the fields stand (meaningful while Acceptable()).
    TKeepLimit Limit() const;
    bool Acceptable() const;

private:
    void Check();

    QCheckBox *KeepRowsCheck = nullptr;
    QLineEdit *KeepRowsEdit = nullptr;
    QCheckBox *KeepSizeCheck = nullptr;
    QLineEdit *KeepSizeEdit = nullptr;
    QLabel *KeepProblemLabel = nullptr;
    QDialogButtonBox *Buttons = nullptr;
};
