// SPDX-License-Identifier: MIT
#pragma once

// Where the cursor and the selection must be after one of the five edits, called as a host
// calls them, worked out from the view's state before the call and whether the model let
// the edit through the journal gate: a refused edit moves nothing; a deletion leaves the
// cursor on the first removed byte (or the last byte) with nothing selected; bytes inserted
// at the cursor's byte, appended or put in place of the selection come out selected.
#include "hexbytemodel.h"
#include "hexmodeloperation.h"
#include "hexviewstate.h"

#include <QStringList>

class HexEditExpectations
{
public:
    // The failures, empty when the cursor and selection are where the edit leaves them.
    static QStringList Check(const HexModelOperation &op,
                             const HexViewState &pre,
                             const HexViewState &post,
                             const HexByteModel &model);
};
