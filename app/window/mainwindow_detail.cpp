// SPDX-License-Identifier: MIT
// The detail pane: the fields of the datagram shown, between the list and the hex view.
#include "mainwindow.h"

#include "detailpane.h"
#include "hexfieldlink.h"
#include "hexview/hexeditor.h"
#include "mainmenu.h"
#include "packets/packetlistmodel.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>

QWidget *TformMenuPrincipal::CreateDetailPane()
{
    DetailSplitter = new QSplitter(Qt::Vertical, Splitter1);
    DetailSplitter->setObjectName(QStringLiteral("DetailSplitter"));
    DetailSplitter->setHandleWidth(Splitter1->handleWidth());
    DetailSplitter->setChildrenCollapsible(false);
    DetailTree = new TDetailPane(DetailSplitter);
    DetailSplitter->addWidget(DetailTree);
    DetailSplitter->addWidget(HexEditor1);
    DetailSplitter->setStretchFactor(0, 0);
    DetailSplitter->setStretchFactor(1, 1);
    DetailSplitter->handle(1)->setCursor(Qt::SplitVCursor);
    // Until there is a datagram to show, the hex view has the area to itself, as it always had.
    DetailTree->hide();
    new THexFieldLink(DetailTree, HexEditor1, this);
    return DetailSplitter;
}

void TformMenuPrincipal::AddDetailMenuEntry()
{
    QMenu *view = MainMenu1->ViewMenu();
    view->addSeparator();
    showDetail_ = view->addAction(QStringLiteral("&Detalle de campos"));
    showDetail_->setObjectName(QStringLiteral("ActionDetailTree"));
    showDetail_->setCheckable(true);
    showDetail_->setChecked(true);
    connect(showDetail_, &QAction::toggled, this, &TformMenuPrincipal::SetDetailShown);
}

void TformMenuPrincipal::ShowRowDetail(int row)
{
    if (row < 0) {
        DetailTree->Clear();
        return;
    }
    DetailTree->ShowDatagram(packetList_->Packet(row), &packetList_->TcpFlows());
    if (showDetail_->isChecked() && !DetailTree->isVisible())
        SetDetailShown(true);
}

// The first time it shows, the pane takes a third of the list's height and a third of the hex
// view's; after that the splitters keep whatever heights the user gives them.
void TformMenuPrincipal::SetDetailShown(bool shown)
{
    DetailTree->setVisible(shown);
    if (!shown || detailSized_)
        return;
    detailSized_ = true;
    const QList<int> outer = Splitter1->sizes();
    const int list = outer.value(0);
    const int below = outer.value(1);
    const int handle = DetailSplitter->handleWidth();
    Splitter1->setSizes({list - list / 3, below + list / 3});
    const int hex = std::max(below - handle - below / 3, 1);
    DetailSplitter->setSizes({list / 3 + below / 3, hex});
}
