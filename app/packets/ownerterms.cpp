// SPDX-License-Identifier: MIT
#include "ownerterms.h"

#include "filterrow.h"
#include "filtervalues.h"

#include <QString>

namespace {

// The kernel's largest PID (PID_MAX_LIMIT).
constexpr std::int64_t LargestPid = 4'194'304;

} // namespace

TRowTest ReadProcessTerm(TFilterComparison comparison, QStringView value)
{
    // An empty text is refused because every name contains it, so proc~ would match any row with a
    // process.
    if (value.isEmpty()
        || (comparison != TFilterComparison::Equal && comparison != TFilterComparison::Contains))
        return {};
    const bool contains = comparison == TFilterComparison::Contains;
    return [name = value.toString(), contains](const TFilterRow &row) {
        const TFlowOwner &owner = row.Owner();
        if (!owner.HasProcess())
            return false;
        return contains ? owner.Name.contains(name, Qt::CaseInsensitive)
                        : owner.Name.compare(name, Qt::CaseInsensitive) == 0;
    };
}

TRowTest ReadPidTerm(TFilterComparison comparison, QStringView value)
{
    const auto range = ReadNumberComparison(comparison, value, LargestPid);
    if (!range)
        return {};
    return [range = *range](const TFilterRow &row) {
        const TFlowOwner &owner = row.Owner();
        // HasProcess() comes first, so that the Pid of an owner without a process is never
        // compared.
        return owner.HasProcess() && range.Contains(owner.Pid);
    };
}

TRowTest ReadUserTerm(TFilterComparison comparison, QStringView value)
{
    if (value.isEmpty() || comparison != TFilterComparison::Equal)
        return {};
    bool digits = false;
    const qint64 uid = value.toLongLong(&digits);
    // A negative number is no user: -5 gives an empty test instead of being taken as a name.
    if (digits && uid < 0)
        return {};
    // A uid of -1 marks a value to compare as a name. So 1000 is compared only with Uid, even if a
    // user had that name, and names must match in case, unlike process names.
    return [name = value.toString(), uid = digits ? uid : -1](const TFilterRow &row) {
        const TFlowOwner &owner = row.Owner();
        // Either a name or a number is enough to go on; only an owner with neither is turned away.
        if (owner.User.isEmpty() && owner.Uid < 0)
            return false;
        return uid >= 0 ? owner.Uid == uid : owner.User == name;
    };
}
