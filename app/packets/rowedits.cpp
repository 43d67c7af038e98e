// SPDX-License-Identifier: MIT
#include "rowedits.h"

// Keeps edited bytes by row and moves the revision on at each Set, but in Restore and Clear only
// when an edit was dropped.
void TRowEdits::Set(int sourceRow, const QByteArray &bytes, std::int64_t timestampUs)
{
    TEdit &edit = edits_[sourceRow];
    edit.Bytes = bytes;
    // Points into the stored array, not the parameter, so the view lasts as long as the edit.
    edit.Copy = {reinterpret_cast<const std::uint8_t *>(edit.Bytes.constData()),
                 std::uint32_t(edit.Bytes.size()), timestampUs};
    ++revision_;
}

bool TRowEdits::Restore(int sourceRow)
{
    if (edits_.erase(sourceRow) == 0)
        return false;
    ++revision_;
    return true;
}

void TRowEdits::Clear()
{
    if (edits_.empty())
        return;
    edits_.clear();
    ++revision_;
}
