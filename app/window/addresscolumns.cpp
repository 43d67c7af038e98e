// SPDX-License-Identifier: MIT
#include "addresscolumns.h"

#include "packets/packetlistmodel.h"
#include "packets/packettexts.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace {

// Keeps two table columns wide enough for the longest IPv6 text in the store. Inserted rows and
// model resets lead to Fit, which gets the width from FittingWidth and resizes the header. The
// header's own signal marks a column as sized by the user, unless resizing_ shows that Fit did it.
constexpr int Columns[2] = {PacketTexts::SourceAddress, PacketTexts::DestinationAddress};
// Room beside the text for the cell's margins, as the style draws them.
constexpr int CellPadding = 12;

// Null for a view that is not a table; nothing is resized then.
QHeaderView *HeaderOf(QAbstractItemView &view)
{
    auto *table = qobject_cast<QTableView *>(&view);
    return table != nullptr ? table->horizontalHeader() : nullptr;
}

} // namespace

TAddressColumns::TAddressColumns(QAbstractItemView &view,
                                 const TPacketListModel &list,
                                 QObject *parent)
    : QObject(parent)
    , view_(view)
    , list_(list)
{
    connect(&list_, &QAbstractItemModel::rowsInserted, this, &TAddressColumns::Fit);
    connect(&list_, &QAbstractItemModel::modelReset, this, &TAddressColumns::Fit);
    if (QHeaderView *header = HeaderOf(view_)) {
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
            for (int i = 0; i < 2; ++i) {
                if (column == Columns[i] && !resizing_)
                    userSized_[i] = true;
            }
        });
    }
}

int TAddressColumns::FittingWidth() const
{
    const std::string &longest = list_.Store().LongestIPv6Text();
    if (longest.empty())
        return 0;
    return view_.fontMetrics().horizontalAdvance(QString::fromLatin1(longest)) + CellPadding;
}

void TAddressColumns::Fit()
{
    // Most batches bring no longer address: nothing to measure then.
    const std::size_t longest = list_.Store().LongestIPv6Text().size();
    if (longest == fittedLength_)
        return;
    fittedLength_ = longest;
    QHeaderView *header = HeaderOf(view_);
    const int width = FittingWidth();
    if (header == nullptr || width == 0)
        return;
    for (int i = 0; i < 2; ++i) {
        // With a fitting width of 212, a column at 150 grows to 212 and one at 230 stays.
        if (userSized_[i] || header->sectionSize(Columns[i]) >= width)
            continue;
        // resizeSection emits sectionResized before it returns, so the flag has to be set just
        // around the call.
        resizing_ = true;
        header->resizeSection(Columns[i], width);
        resizing_ = false;
    }
}
