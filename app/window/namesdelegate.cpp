// SPDX-License-Identifier: MIT
#include "namesdelegate.h"

#include "packets/hostnames.h"
#include "packets/ipheader.h"
#include "packets/packettexts.h"
#include "packets/portnames.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

TNamesDelegate::TNamesDelegate(const THostNames &names, QObject *parent)
    : TEditedRowDelegate(parent)
    , names_(names)
{}

QString TNamesDelegate::NamedText(const QModelIndex &index, bool tooltip) const
{
    if (!names_.Enabled())
        return QString();
    const QString text = index.data().toString();
    if (text.isEmpty())
        return QString();
    const int column = index.column();
    if (column == PacketTexts::SourceAddress || column == PacketTexts::DestinationAddress) {
        const TNetAddress address = TNetAddress::FromText(text);
        if (address.Family == TNetAddress::FamilyNone)
            return QString();
        return tooltip ? names_.ToolTip(address) : names_.Text(address);
    }
    const QString protocol = index.siblingAtColumn(PacketTexts::Protocol).data().toString();
    const std::uint8_t number = protocol == QLatin1String("TCP")   ? ipheader::ProtocolTcp
                                : protocol == QLatin1String("UDP") ? ipheader::ProtocolUdp
                                                                   : 0;
    const QString service = PortServiceName(number, std::uint16_t(text.toUInt()));
    if (service.isEmpty())
        return QString();
    return tooltip ? QStringLiteral("%1 (%2)").arg(service, text) : service;
}

QString TNamesDelegate::DisplayText(const QModelIndex &index) const
{
    const QString named = NamedText(index, false);
    return named.isEmpty() ? index.data().toString() : named;
}

void TNamesDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    TEditedRowDelegate::initStyleOption(option, index);
    const QString named = NamedText(index, false);
    if (!named.isEmpty())
        option->text = named;
}

bool TNamesDelegate::helpEvent(QHelpEvent *event,
                               QAbstractItemView *view,
                               const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const QString named = NamedText(index, true);
    if (event->type() != QEvent::ToolTip || named.isEmpty())
        return TEditedRowDelegate::helpEvent(event, view, option, index);
    const QString note = index.data(Qt::ToolTipRole).toString();
    QToolTip::showText(event->globalPos(), note.isEmpty() ? named : named + u'\n' + note, view);
    return true;
}
