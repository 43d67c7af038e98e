// SPDX-License-Identifier: MIT
#include "includeipv6.h"

#include "packets/packetfeed.h"

#include <QAction>
#include <QSettings>

TIncludeIPv6::TIncludeIPv6(TPacketFeed &feed, QObject *parent)
    : QObject(parent)
    , feed_(feed)
    , action_(new QAction(QStringLiteral("Incluir IP&v6"), this))
{
    action_->setObjectName(QStringLiteral("ActionIncludeIPv6"));
    action_->setCheckable(true);
    action_->setToolTip(QStringLiteral("Muestra también los datagramas IPv6 de las capturas y "
                                       "los archivos que se abran desde ahora"));
    action_->setChecked(QSettings().value(QLatin1String(SettingKey), false).toBool());
    feed_.SetIncludeIPv6(action_->isChecked());
    connect(action_, &QAction::toggled, this, &TIncludeIPv6::Apply);
}

bool TIncludeIPv6::Included() const
{
    return action_->isChecked();
}

void TIncludeIPv6::Apply(bool include)
{
    feed_.SetIncludeIPv6(include);
    QSettings().setValue(QLatin1String(SettingKey), include);
}
