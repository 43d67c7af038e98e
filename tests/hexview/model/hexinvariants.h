// SPDX-License-Identifier: MIT
#pragma once

// What must hold of a hex view after every step of a model run, whatever the step was:
// the bytes and size against the model and the working file, the read window true to the
// file, the selection's shape for the mode, the current cell on an existing byte with the
// caret on it, the row count, and the journal walkable from its end and record for record
// the model's.
#include "hexbytemodel.h"
#include "hexviewstate.h"

#include <QStringList>

class HexInvariants
{
public:
    // The failures found, empty when everything holds.
    static QStringList Check(THexEditor &view, const HexByteModel &model, const HexViewState &now);

private:
    static void Bytes(THexEditor &view,
                      const HexByteModel &model,
                      const HexViewState &now,
                      QStringList &failures);
    static void ReadWindow(THexEditor &view, const HexByteModel &model, QStringList &failures);
    static void Selection(THexEditor &view, const HexViewState &now, QStringList &failures);
    static void Cursor(THexEditor &view, const HexViewState &now, QStringList &failures);
    static void Caret(THexEditor &view, const HexViewState &now, QStringList &failures);
    static void Modes(const HexViewState &now, QStringList &failures);
    static void Journal(THexEditor &view,
                        const HexByteModel &model,
                        const HexViewState &now,
                        QStringList &failures);
    static void Undone(const HexByteModel &model, const HexViewState &now, QStringList &failures);
};
