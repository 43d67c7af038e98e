// SPDX-License-Identifier: MIT
#pragma once

#include "editedrowdelegate.h"

class THostNames;

// Paints the packet list's address and port cells with names while "Resolver nombres" is on:
// an address as its host name where known (the number until then, and for none), a TCP or UDP
// port as its service; the tooltip shows both, before any note the row's own tooltip has. The
// rows keep their numbers: only what is painted changes. Each address asked for is looked up
// once, whatever is painted how often (THostNames keeps it). An edited row's cells keep the
// colours TEditedRowDelegate gives the list's other cells.
class TNamesDelegate : public TEditedRowDelegate
{
    Q_OBJECT

public:
    TNamesDelegate(const THostNames &names, QObject *parent = nullptr);

    // What the cell shows: its name while names are on and one is known, else its text.
    QString DisplayText(const QModelIndex &index) const;

    bool helpEvent(QHelpEvent *event,
                   QAbstractItemView *view,
                   const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // What the cell shows with names, and its tooltip; empty when names are off or the cell
    // holds nothing to name.
    QString NamedText(const QModelIndex &index, bool tooltip) const;

    const THostNames &names_;
};
