// SPDX-License-Identifier: MIT
#include "editedrowdelegate.h"

#include "packets/packetlistmodel.h"

QColor TEditedRowDelegate::Background()
{
    return {255, 255, 168};
}

QColor TEditedRowDelegate::Text()
{
    return {128, 0, 0};
}

void TEditedRowDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(TPacketListModel::EditedRole).toBool())
        return;
    option->backgroundBrush = Background();
    option->palette.setColor(QPalette::Text, Text());
}
