// SPDX-License-Identifier: MIT
#include "savedowners.h"

#include "flowkey.h"
#include "flowowner.h"
#include "ownertracker.h"

#include "capture/pcapngcomments.h"

int LoadSavedOwners(const QString &path, TOwnerTracker &tracker)
{
    // A flow's datagrams carry the same comment one after another: it is read once.
    QString lastComment;
    std::optional<TFlowOwner> lastOwner;
    int taken = 0;
    ReadPcapngComments(path, [&](const std::uint8_t *bytes, std::uint32_t length,
                                 std::int64_t timestampUs, const QString &comment) {
        if (comment != lastComment) {
            lastComment = comment;
            // A comment that does not parse is kept as no owner, so its repeats are passed over
            // without parsing again.
            lastOwner = ParseOwnerComment(comment);
        }
        const std::optional<TFlowKey> key = FlowKeyOf(bytes, length);
        if (!key || !lastOwner)
            return;
        tracker.AddSavedOwner(*key, timestampUs, *lastOwner);
        // Counts datagrams, not flows: three datagrams of one flow with a readable comment make 3,
        // though the tracker may keep a single flow for them.
        ++taken;
    });
    return taken;
}
