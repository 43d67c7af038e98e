// SPDX-License-Identifier: MIT
#include "hexfieldlink.h"

#include "detailpane.h"
#include "hexview/hexeditor.h"

#include <QCoreApplication>

#include <algorithm>

THexFieldLink::THexFieldLink(TDetailPane *pane, THexEditor *hexView, QObject *parent)
    : QObject(parent)
    , pane_(pane)
    , hexView_(hexView)
{
    connect(pane_, &TDetailPane::FieldChosen, this, &THexFieldLink::SelectBytes);
    connect(hexView_, &THexEditor::cursorMoved, this, &THexFieldLink::CursorMoved);
}

// The hex view may hold fewer bytes than the pane decoded (a row shows at most "Tamaño"
// bytes): a field is selected as far as the view holds it.
void THexFieldLink::SelectBytes(int offset, int length)
{
    const int size = hexView_->DataSize();
    if (offset < 0 || offset >= size)
        return;
    const int last = std::min(size - 1, offset + std::max(length, 1) - 1);
    selecting_ = true;
    hexView_->SetSelStart(offset);
    hexView_->SetSelEnd(last);
    // The view tells of its cursor by a posted message: taken now, while it is ours.
    QCoreApplication::sendPostedEvents(hexView_);
    selecting_ = false;
}

void THexFieldLink::CursorMoved(int position)
{
    if (!selecting_)
        pane_->SelectFieldAt(position);
}
