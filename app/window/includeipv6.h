// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QAction;
class TPacketFeed;

// Ver › "Incluir IPv6": whether the captures and files started from now on bring IPv6 rows
// beside the IPv4 ones (off by default, as the list always was), remembered between runs in
// the user's settings. The action's object name is ActionIncludeIPv6. A capture chosen by an
// IPv6 address takes IPv6 datagrams whatever it says.
class TIncludeIPv6 : public QObject
{
    Q_OBJECT

public:
    // Reads the setting and gives it to the feed.
    TIncludeIPv6(TPacketFeed &feed, QObject *parent = nullptr);

    QAction *Action() const { return action_; }
    bool Included() const;

    // Where the setting is kept, for the suites.
    static constexpr const char *SettingKey = "ver/incluirIPv6";

private:
    void Apply(bool include);

    TPacketFeed &feed_;
    QAction *action_;
};
