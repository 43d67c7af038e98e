// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Who owns a flow's local socket: the process (PID and name) and the user, as much of it as
// could be found. Another user's socket is usually known by its user alone.
struct TFlowOwner
{
    std::int32_t Pid = 0;  // 0: no process known
    QString Name;          // the process's name, as the kernel keeps it
    std::int64_t Uid = -1; // -1: no user known
    QString User;          // the user's name, or the uid's digits when it has none

    bool HasProcess() const { return Pid > 0; }
    bool IsEmpty() const { return Pid <= 0 && Uid < 0 && User.isEmpty(); }
    bool operator==(const TFlowOwner &) const = default;
};

// The column "Proceso": "nombre (PID)" for a process of this user; "usuario NOMBRE" for another
// user's socket, after the process when that is known too ("nombre (PID), usuario NOMBRE");
// empty for no owner. `ownUid` is the user who looks.
QString OwnerText(const TFlowOwner &owner, std::int64_t ownUid);

// The comment a saved datagram carries: "proceso nombre (PID), usuario NOMBRE", either part
// left out when it is not known; empty for no owner.
QString OwnerComment(const TFlowOwner &owner);
// Reads such a comment back; nothing for a comment of another form. The uid is not saved:
// the owner read back has the user's name and Uid -1, or the uid of that name here.
std::optional<TFlowOwner> ParseOwnerComment(const QString &comment);

// The name of a user (getpwuid_r), or the uid's digits when it has none; cached.
QString UserName(std::int64_t uid);
// The uid of a user's name here, or -1.
std::int64_t UidOfUser(const QString &name);
