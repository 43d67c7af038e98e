// SPDX-License-Identifier: MIT
#pragma once

// Performs one operation of a model run on the shown, focused view, the way its user or its
// host would (QTest key and mouse events, the public interface), applies it to the model
// from the state just before it, and checks what the operation itself promises beyond the
// invariants: writes that must fail raise their message and change nothing, SelStart and
// SelEnd leave the cursor and selection they describe, a new BytesPerLine keeps the cursor's
// byte and the selection, the mode setters follow their rules, the edits leave the cursor
// and selection where they put them; and every step leaves the view as the cursor model's
// edit control, driven with no widget, is left by the same step.
#include "hexbytemodel.h"
#include "hexcursormodel.h"
#include "hexmodeloperation.h"
#include "hexviewstate.h"

#include <QStringList>

class HexOperationRunner
{
public:
    explicit HexOperationRunner(THexEditor &view);
    ~HexOperationRunner();

    // The failures of the operation's own promises; the invariants are checked apart.
    QStringList Perform(const HexModelOperation &op, HexByteModel &model);
    // Whether the last operation's cursor and selection were checked against a model.
    bool CursorChecked() const { return cursorChecked_; }
    // The view's state after the last operation.
    const HexViewState &After() const { return post_; }

private:
    void Mouse(const HexModelOperation &op);
    std::optional<QPoint> CellUnder(QPoint point) const;
    QString Call(const HexModelOperation &op);
    void Expect(const HexModelOperation &op,
                const HexViewState &pre,
                const HexViewState &post,
                const QString &raised,
                const HexByteModel &model,
                QStringList &failures);

    THexEditor &view_;
    QStringList messages_; // what the view showed as messages during the operation
    HexCursorModel cursor_;
    bool cursorChecked_ = false;
    HexViewState post_;
};
