// SPDX-License-Identifier: MIT
#include "addressitemdelegate.h"

// Appends the interface name in parentheses to an item's text when its InterfaceRole data is not
// empty, after the base class has filled in the option.
void TAddressItemDelegate::initStyleOption(QStyleOptionViewItem *option,
                                           const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString interfaceName = index.data(InterfaceRole).toString();
    if (!interfaceName.isEmpty())
        option->text += QStringLiteral(" (%1)").arg(interfaceName);
}
