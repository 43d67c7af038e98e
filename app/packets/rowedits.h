// SPDX-License-Identifier: MIT
#pragma once

#include "capture/packetcopy.h"

#include <QByteArray>

#include <cstdint>
#include <unordered_map>

// The bytes of the rows the user edited, kept beside the rows as captured, which never change:
// wherever the list gives a row's bytes it asks here first. An edit is kept per row by its place
// among all rows; restoring a row drops its edit and the captured bytes show again. Revision()
// counts every change, so that a saved state can be told from a later one.
class TRowEdits
{
public:
    // The edited bytes of the row, with its capture time, or null when it has none.
    const PacketCopy *Find(int sourceRow) const
    {
        if (edits_.empty())
            return nullptr;
        const auto found = edits_.find(sourceRow);
        return found == edits_.end() ? nullptr : &found->second.Copy;
    }
    bool Contains(int sourceRow) const { return Find(sourceRow) != nullptr; }
    int Count() const { return int(edits_.size()); }
    std::uint64_t Revision() const { return revision_; }

    void Set(int sourceRow, const QByteArray &bytes, std::int64_t timestampUs);
    // True when the row had an edit.
    bool Restore(int sourceRow);
    void Clear();

private:
    struct TEdit
    {
        QByteArray Bytes;
        PacketCopy Copy; // a view of Bytes
    };

    std::unordered_map<int, TEdit> edits_;
    std::uint64_t revision_ = 0;
};
