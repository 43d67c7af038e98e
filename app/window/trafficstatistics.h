// SPDX-License-Identifier: MIT
#pragma once

#include "packets/namelookup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QWidget;
class THostNames;
class TListBar;
class TPacketListModel;
class TPacketListView;
class TStatisticsWindow;
class TTrafficKeeper;

// What the main window composes for the traffic totals and names: the keeper of the list's
// totals, the host names, the "Estadísticas…" action that opens the statistics window (made on
// first use, a window of its own that closes with the main one), the "Resolver nombres" switch
// (off to begin with) that puts names in the list's address and port columns and in the
// statistics' tables, and the display filter set from a line of the statistics and taken back
// by a second double click on the same line.
class TTrafficStatistics : public QObject
{
    Q_OBJECT

public:
    TTrafficStatistics(TPacketListModel &list,
                       TPacketListView &view,
                       TListBar &bar,
                       QWidget *mainWindow,
                       std::unique_ptr<TNameLookup> lookup = nullptr);
    ~TTrafficStatistics() override;

    QAction *OpenAction() const { return open_; }
    QAction *NamesAction() const { return names_; }
    TTrafficKeeper &Keeper() const { return *keeper_; }
    THostNames &Names() const { return *hostNames_; }
    // The statistics window, once opened; null before.
    TStatisticsWindow *Window() const;

    void Open();
    // Whether the rows come from a live capture (the graph shows its last minutes).
    void SetLive(bool live);
    // A line's display filter: set in "Mostrar", or, when it is the one a line set last and
    // still stands, the filter that was there before it given back.
    void ApplyFilter(const QString &expression);

private:
    TListBar &bar_;
    QWidget *mainWindow_;
    std::unique_ptr<TTrafficKeeper> keeper_;
    std::unique_ptr<THostNames> hostNames_;
    QAction *open_ = nullptr;
    QAction *names_ = nullptr;
    QPointer<TStatisticsWindow> window_;
    bool live_ = false;
    QString setFilter_;   // the filter a line set last
    QString priorFilter_; // what "Mostrar" held before it
};
