// SPDX-License-Identifier: MIT
#include "flowowner.h"

#include <QHash>
#include <QRegularExpression>

#include <mutex>
#include <vector>

#include <pwd.h>
#include <unistd.h>

// Puts a flow's owner into words for display and for a saved comment, reads that comment back, and
// translates between uids and user names through the system's user database. The uid is not part
// of the comment, so ParseOwnerComment looks it up again by name on the machine that reads it.
// UserName shares one cache between threads under a mutex; UidOfUser asks afresh at each call.
QString OwnerText(const TFlowOwner &owner, std::int64_t ownUid)
{
    QString text;
    if (owner.HasProcess())
        text = QStringLiteral("%1 (%2)").arg(owner.Name).arg(owner.Pid);
    // With no uid to compare, a user name alone counts as another user's.
    const bool otherUser = owner.Uid >= 0 ? owner.Uid != ownUid : !owner.User.isEmpty();
    if ((otherUser || !owner.HasProcess()) && !owner.User.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QStringLiteral("usuario ") + owner.User;
    }
    return text;
}

QString OwnerComment(const TFlowOwner &owner)
{
    QString text;
    if (owner.HasProcess())
        text = QStringLiteral("proceso %1 (%2)").arg(owner.Name).arg(owner.Pid);
    // Unlike in OwnerText, the user is written even beside a process of one's own.
    if (!owner.User.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QStringLiteral("usuario ") + owner.User;
    }
    return text;
}

std::optional<TFlowOwner> ParseOwnerComment(const QString &comment)
{
    // A process's name may hold blanks and brackets; its PID is the last bracketed number.
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:proceso (.+) \((\d{1,10})\))?(?:(?:, )?usuario (\S+))?$)"));
    // The name is matched greedily: "proceso a (1) (22)" gives the name "a (1)" and PID 22.
    const QRegularExpressionMatch match = form.match(comment);
    // Both parts of the pattern are optional, so it would match an empty comment too.
    if (comment.isEmpty() || !match.hasMatch())
        return std::nullopt;
    TFlowOwner owner;
    if (match.hasCaptured(2)) {
        bool ok = false;
        const qint64 pid = match.captured(2).toLongLong(&ok);
        // Ten digits can exceed 32 bits: 4294967295 is refused here.
        if (!ok || pid <= 0 || pid > INT32_MAX)
            return std::nullopt;
        owner.Pid = std::int32_t(pid);
        owner.Name = match.captured(1);
    }
    if (match.hasCaptured(3)) {
        owner.User = match.captured(3);
        owner.Uid = UidOfUser(owner.User);
    }
    if (owner.IsEmpty())
        return std::nullopt;
    return owner;
}

namespace {

std::mutex userMutex;
QHash<std::int64_t, QString> userNames;

} // namespace

QString UserName(std::int64_t uid)
{
    if (uid < 0)
        return QString();
    // Held during the system lookup as well, so two threads asking for one new uid look it up
    // once.
    const std::lock_guard lock(userMutex);
    if (const auto known = userNames.constFind(uid); known != userNames.constEnd())
        return *known;
    passwd entry{};
    passwd *result = nullptr;
    std::vector<char> buffer(16384);
    QString name = QString::number(uid);
    // A uid without an entry returns 0 with a null result, so both are tested; the digits then
    // stay, and are cached like a name.
    if (getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &result) == 0
        && result != nullptr && result->pw_name != nullptr && result->pw_name[0] != '\0')
        name = QString::fromLocal8Bit(result->pw_name);
    userNames.insert(uid, name);
    return name;
}

std::int64_t UidOfUser(const QString &name)
{
    bool digits = false;
    const qint64 number = name.toLongLong(&digits);
    // Accepts the digits UserName gives for a nameless uid: "1000" gives 1000, "4294967296" gives
    // -1.
    if (digits)
        return number >= 0 && number <= UINT32_MAX ? number : -1;
    passwd entry{};
    passwd *result = nullptr;
    std::vector<char> buffer(16384);
    if (getpwnam_r(name.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &result)
            != 0
        || result == nullptr)
        return -1;
    return result->pw_uid;
}
