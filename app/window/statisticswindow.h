// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class THostNames;
class TConversationTable;
class TEndpointTable;
class TProtocolTable;
class TTrafficGraph;
class TTrafficKeeper;
class TTrafficTableModel;

// "Estadísticas": a window of its own over the traffic totals of the packet list. Tabs
// "Conversaciones" (between addresses, or between TCP and UDP ports), "Extremos" and
// "Protocolos", each a table sorted by a click on its header, busiest first to begin with; the
// live graph of datagrams and bytes per second below them. A double click on a line asks for the
// display filter that shows its datagrams (FilterRequested); the selected lines (all of them
// when none is) copy as text or CSV.
//
// While shown it refreshes twice a second: the tables take the records added since and the
// counts changed, the graph repaints; hidden, it reads nothing, so the capture never waits on
// it. No totals of its own: they are the keeper's.
class TStatisticsWindow : public QWidget
{
    Q_OBJECT

public:
    // The keeper and the names outlive the window; `namesAction` is the shared "Resolver
    // nombres" switch, shown as a button here.
    TStatisticsWindow(TTrafficKeeper &keeper,
                      const THostNames &names,
                      QAction *namesAction,
                      QWidget *parent = nullptr);

    // The graph's span: the last minutes for a live capture, the whole history for a file.
    void SetLive(bool live);

    // Refreshes now, as the timer does.
    void Refresh();
    // The table of the tab shown, and its model.
    QTableView *CurrentView() const;
    TTrafficTableModel *CurrentModel() const;

    // The selected lines of the tab shown (all of them when none is), as text and as CSV, onto
    // the clipboard.
    void CopyAsText();
    void CopyAsCsv();

    // The seconds the graph shows while live.
    static constexpr int LiveSeconds = 300;

signals:
    void FilterRequested(const QString &expression);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTableView *MakeView(TTrafficTableModel *model, int busiestColumn, const char *name);
    void ShowPorts(bool ports);
    void LineActivated(const QModelIndex &index);
    std::vector<int> RowsToCopy() const;
    void UpdateSummary();

    TTrafficKeeper &keeper_;
    TConversationTable *conversations_ = nullptr;
    TConversationTable *portConversations_ = nullptr;
    TEndpointTable *endpoints_ = nullptr;
    TProtocolTable *protocols_ = nullptr;

    QLabel *SummaryLabel = nullptr;
    QCheckBox *ShownOnlyCheck = nullptr;
    QToolButton *NamesButton = nullptr;
    QTabWidget *StatisticsTabs = nullptr;
    QCheckBox *PortsCheck = nullptr;
    QTableView *ConversationsView = nullptr;
    QTableView *EndpointsView = nullptr;
    QTableView *ProtocolsView = nullptr;
    TTrafficGraph *TrafficGraph = nullptr;
    QTimer *timer_ = nullptr;
    bool namesArrived_ = false;
};
