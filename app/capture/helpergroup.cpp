// SPDX-License-Identifier: MIT
#include "helpergroup.h"

#include <QFile>

#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Works out from a file's mode bits and this process's ids whether group membership is what keeps
// the process from running it. HelperGroupLacked drops each case where the group is not the
// obstacle, asking InGroup last, and GroupName turns the remaining group id into text.
bool InGroup(gid_t group)
{
    // getgroups need not list the effective group, so it is compared by itself.
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // A failure gives -1, and the loop below then does not run.
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[std::size_t(i)] == group)
            return true;
    }
    return false;
}

QString GroupName(gid_t group)
{
    std::vector<char> buffer(16384);
    struct group entry
    {
    };
    struct group *found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(group);
}

} // namespace

QString HelperGroupLacked(const QString &helperPath)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(helperPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    // Mode 0750 qualifies; 0755 (everyone may run it) and 0700 (the group may not) do not.
    const bool groupOnly = (st.st_mode & S_IXGRP) != 0 && (st.st_mode & S_IXOTH) == 0;
    if (!groupOnly || ::geteuid() == 0 || ::geteuid() == st.st_uid || InGroup(st.st_gid))
        return QString();
    return GroupName(st.st_gid);
}
