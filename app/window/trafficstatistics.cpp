// SPDX-License-Identifier: MIT
#include "trafficstatistics.h"

#include "listbar.h"
#include "namesdelegate.h"
#include "packetlistview.h"
#include "statisticswindow.h"

#include "packets/hostnames.h"
#include "packets/packetlistmodel.h"
#include "packets/packettexts.h"
#include "packets/traffickeeper.h"

#include <QAction>

// Ties the traffic totals and host names to the packet list, the statistics window and the display
// filter field. The constructor builds both actions and routes name changes to repaints. The
// window is created by the first Open and borrows the keeper, the names and the names action from
// here; its filter requests come back to ApplyFilter, which writes to the bar.
TTrafficStatistics::TTrafficStatistics(TPacketListModel &list,
                                       TPacketListView &view,
                                       TListBar &bar,
                                       QWidget *mainWindow,
                                       std::unique_ptr<TNameLookup> lookup)
    : QObject(mainWindow)
    , bar_(bar)
    , mainWindow_(mainWindow)
    , keeper_(std::make_unique<TTrafficKeeper>(list))
    , hostNames_(std::make_unique<THostNames>(std::move(lookup)))
{
    open_ = new QAction(QStringLiteral("&Estadísticas…"), this);
    open_->setObjectName(QStringLiteral("StatisticsAction"));
    open_->setToolTip(QStringLiteral("Conversaciones, extremos, protocolos y tráfico por segundo "
                                     "de las filas de la lista"));
    connect(open_, &QAction::triggered, this, &TTrafficStatistics::Open);
    names_ = new QAction(QStringLiteral("Resolver &nombres"), this);
    names_->setObjectName(QStringLiteral("ResolveNamesAction"));
    names_->setCheckable(true);
    names_->setToolTip(QStringLiteral("Nombres de equipo (búsqueda inversa en segundo plano) y de "
                                      "servicio en lugar de direcciones y puertos"));
    // The names are switched before the repaint, so that the list and an existing window are
    // redrawn in the new state.
    connect(names_, &QAction::toggled, this, [this, &view](bool on) {
        hostNames_->SetEnabled(on);
        view.viewport()->update();
        if (window_)
            window_->Refresh();
    });
    // The list shows names in its address and port columns through a delegate: the rows and
    // their texts stay numbers (copies, the display filter, the console's lines).
    auto *delegate = new TNamesDelegate(*hostNames_, &view);
    for (const int column : {PacketTexts::SourceAddress, PacketTexts::DestinationAddress,
                             PacketTexts::SourcePort, PacketTexts::DestinationPort})
        view.setItemDelegateForColumn(column, delegate);
    // Names arrive after the rows were painted and leave the model unchanged, so the viewport is
    // repainted explicitly.
    connect(hostNames_.get(), &THostNames::NamesArrived, &view,
            [&view] { view.viewport()->update(); });
}

TTrafficStatistics::~TTrafficStatistics()
{
    // The window was given references to the keeper and names, so it goes before those members are
    // destroyed. If the main window already deleted it, the QPointer is null and this does
    // nothing.
    delete window_;
}

TStatisticsWindow *TTrafficStatistics::Window() const
{
    return window_;
}

void TTrafficStatistics::Open()
{
    // The QPointer also turns null when the window is destroyed, in which case a new one is built,
    // given the remembered live state and connected again.
    if (!window_) {
        window_ = new TStatisticsWindow(*keeper_, *hostNames_, names_, mainWindow_);
        window_->SetLive(live_);
        connect(window_, &TStatisticsWindow::FilterRequested, this,
                &TTrafficStatistics::ApplyFilter);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TTrafficStatistics::SetLive(bool live)
{
    live_ = live;
    if (window_)
        window_->SetLive(live);
}

void TTrafficStatistics::ApplyFilter(const QString &expression)
{
    const QString current = bar_.DisplayFilterText();
    // With "tcp" in the field, a line's "udp" replaces it; the same line again restores "tcp". If
    // the text was edited in between, the request counts as a new filter.
    if (!setFilter_.isEmpty() && expression == setFilter_ && current == setFilter_) {
        setFilter_.clear();
        bar_.SetDisplayFilterText(priorFilter_);
        return;
    }
    // A second line after a first goes back to what stood before the first.
    if (current != setFilter_ || setFilter_.isEmpty())
        priorFilter_ = current;
    setFilter_ = expression;
    bar_.SetDisplayFilterText(expression);
}
