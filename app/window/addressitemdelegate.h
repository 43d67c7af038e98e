// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

// Draws the interface chooser's entries as "address (interface)": the item's text stays the
// address, which is what the chooser's field shows and Start reads, and the interface's name
// comes from the item's InterfaceRole data.
class TAddressItemDelegate : public QStyledItemDelegate
{
public:
    static constexpr int InterfaceRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    // What the entry shows: "127.0.0.1 (lo)", or the address alone without an interface.
    static QString DisplayText(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
