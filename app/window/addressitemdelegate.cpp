// SPDX-License-Identifier: MIT
#include "addressitemdelegate.h"

QString TAddressItemDelegate::DisplayText(const QModelIndex &index)
{
    const QString address = index.data(Qt::DisplayRole).toString();
    const QString interfaceName = index.data(InterfaceRole).toString();
    return interfaceName.isEmpty() ? address
                                   : QStringLiteral("%1 (%2)").arg(address, interfaceName);
}

void TAddressItemDelegate::initStyleOption(QStyleOptionViewItem *option,
                                           const QModelIndex &index) const
{
    // The base class sets the text from the display role, so the combined text must come after it.
    // Size hints use this option too, so the longer text is measured as well as drawn.
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = DisplayText(index);
}
