// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

// Draws the cells of a row whose bytes the user edited (the model's EditedRole) in the colours
// the hex view gives changed bytes: maroon on pale yellow. Other rows are drawn as usual.
class TEditedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The hex view's colours of changed bytes on this window.
    static QColor Background();
    static QColor Text();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
