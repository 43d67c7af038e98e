// SPDX-License-Identifier: MIT
#pragma once

#include "traffictablemodel.h"

// The conversations of the traffic totals as a table: between two addresses, or (Ports) between
// two TCP or UDP address-and-port ends. A line's display filter shows the conversation's
// datagrams both ways.
class TConversationTable final : public TTrafficTableModel
{
    Q_OBJECT

public:
    enum TKind { Addresses, Ports };

    TConversationTable(const TTrafficKeeper &keeper,
                       const THostNames *names,
                       TKind kind,
                       QObject *parent = nullptr);

    // The column of the datagrams in all, busiest first by default.
    int DatagramsColumn() const;

protected:
    int RecordCount() const override;
    const QStringList &Captions() const override;
    QVariant Cell(int record, int column, int role) const override;
    std::vector<int> AddressColumns() const override;

private:
    const std::vector<TConversation> &Records() const;
    static QStringList CaptionsOf(TKind kind);
    static QString FilterOf(const TConversation &c, TKind kind);

    TKind kind_;
};
