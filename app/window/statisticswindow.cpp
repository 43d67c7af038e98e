// SPDX-License-Identifier: MIT
#include "statisticswindow.h"

#include "trafficgraph.h"

#include "packets/conversationtable.h"
#include "packets/endpointtable.h"
#include "packets/hostnames.h"
#include "packets/protocoltable.h"
#include "packets/statustext.h"
#include "packets/traffickeeper.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds a window of three tabbed tables above a graph, all reading the one TTrafficKeeper passed
// in, and keeps them current by polling on a timer. The timer runs from showEvent to hideEvent,
// and each tick goes through Refresh, which updates the four models, the column widths, the graph
// and the summary. A reset of the keeper is handled as it happens, because the graph holds a
// pointer into the keeper's totals. Copying starts from the view of the current tab and that
// view's model, so it follows both the tab and the ports check box.
constexpr int RefreshMs = 500;

} // namespace

// The models are made first because MakeView needs them, and the timer is only prepared here:
// polling begins in showEvent.
TStatisticsWindow::TStatisticsWindow(TTrafficKeeper &keeper,
                                     const THostNames &names,
                                     QAction *namesAction,
                                     QWidget *parent)
    : QWidget(parent, Qt::Window)
    , keeper_(keeper)
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("Estadísticas — Vantrel Quilvane"));
    // Both conversation tables exist from the start but share one view; ShowPorts swaps them.
    conversations_ = new TConversationTable(keeper, &names, TConversationTable::Addresses, this);
    portConversations_ = new TConversationTable(keeper, &names, TConversationTable::Ports, this);
    endpoints_ = new TEndpointTable(keeper, &names, this);
    protocols_ = new TProtocolTable(keeper, &names, this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    top->addWidget(SummaryLabel, 1);
    ShownOnlyCheck = new QCheckBox(QStringLiteral("Solo las filas mostradas"), this);
    ShownOnlyCheck->setObjectName(QStringLiteral("ShownOnlyCheck"));
    ShownOnlyCheck->setToolTip(
        QStringLiteral("Contar solo las filas que deja ver el filtro «Mostrar»"));
    // Set before the connection below: a toggle at this point would run Refresh, which goes
    // through views that do not exist yet.
    ShownOnlyCheck->setChecked(keeper.ShownOnly());
    // The keeper switches first, so that the refresh reads the new totals instead of leaving the
    // old ones up until the next tick.
    connect(ShownOnlyCheck, &QCheckBox::toggled, this, [this](bool on) {
        keeper_.SetShownOnly(on);
        Refresh();
    });
    top->addWidget(ShownOnlyCheck);
    NamesButton = new QToolButton(this);
    NamesButton->setObjectName(QStringLiteral("NamesButton"));
    NamesButton->setDefaultAction(namesAction);
    // Names are longer than numbers: the next refresh fits the columns to them.
    connect(&names, &THostNames::NamesArrived, this, [this] { namesArrived_ = true; });
    top->addWidget(NamesButton);
    layout->addLayout(top);

    StatisticsTabs = new QTabWidget(this);
    StatisticsTabs->setObjectName(QStringLiteral("StatisticsTabs"));
    auto *conversationPage = new QWidget(StatisticsTabs);
    auto *conversationLayout = new QVBoxLayout(conversationPage);
    conversationLayout->setContentsMargins(0, 4, 0, 0);
    PortsCheck = new QCheckBox(QStringLiteral("Entre puertos TCP y UDP"), conversationPage);
    PortsCheck->setObjectName(QStringLiteral("PortsCheck"));
    connect(PortsCheck, &QCheckBox::toggled, this, &TStatisticsWindow::ShowPorts);
    conversationLayout->addWidget(PortsCheck);
    ConversationsView
        = MakeView(conversations_, conversations_->DatagramsColumn(), "ConversationsView");
    conversationLayout->addWidget(ConversationsView);
    // CurrentView relies on the order of the addTab calls: 0 conversations, 1 endpoints, 2
    // protocols.
    StatisticsTabs->addTab(conversationPage, QStringLiteral("Conversaciones"));
    EndpointsView = MakeView(endpoints_, TEndpointTable::DatagramsColumn, "EndpointsView");
    StatisticsTabs->addTab(EndpointsView, QStringLiteral("Extremos"));
    ProtocolsView = MakeView(protocols_, TProtocolTable::DatagramsColumn, "ProtocolsView");
    StatisticsTabs->addTab(ProtocolsView, QStringLiteral("Protocolos"));

    TrafficGraph = new TTrafficGraph(this);
    TrafficGraph->SetHistory(&keeper.Totals().History());
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(StatisticsTabs);
    splitter->addWidget(TrafficGraph);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Returns the button so that each connect below can make it and wire it in one expression.
    const auto makeButton = [this, buttons](const char *name, const char *caption) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    connect(makeButton("CopyTextButton", "Copiar como texto"), &QPushButton::clicked, this,
            &TStatisticsWindow::CopyAsText);
    connect(makeButton("CopyCsvButton", "Copiar como CSV"), &QPushButton::clicked, this,
            &TStatisticsWindow::CopyAsCsv);
    layout->addLayout(buttons);

    // The totals starting again (a clear, a file, a filter with "Solo las filas mostradas")
    // may leave the history's storage elsewhere.
    connect(&keeper, &TTrafficKeeper::WasReset, this, [this] {
        TrafficGraph->SetHistory(&keeper_.Totals().History());
        // Done at once, so that the line does not keep the old counts until the next tick.
        UpdateSummary();
    });
    timer_ = new QTimer(this);
    timer_->setInterval(RefreshMs);
    connect(timer_, &QTimer::timeout, this, &TStatisticsWindow::Refresh);
    resize(820, 560);
}

// Sets up a view the same way for each tab. The model has to be set before sorting is enabled,
// since the view passes the sort on to it.
QTableView *
TStatisticsWindow::MakeView(TTrafficTableModel *model, int busiestColumn, const char *name)
{
    auto *view = new QTableView(this);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // The hidden vertical header still decides the row height: a font 15 pixels high gives rows of
    // 19.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    // Enabling sorting sorts at once by whatever the header's indicator says; the sortByColumn
    // that follows sets the order wanted, busiest first.
    view->setSortingEnabled(true);
    view->sortByColumn(busiestColumn, Qt::DescendingOrder);
    connect(view, &QAbstractItemView::doubleClicked, this, &TStatisticsWindow::LineActivated);
    // WidgetShortcut limits the keys to the view that has the focus, so the shortcuts of the three
    // views never compete for Ctrl+C.
    auto *copy = new QShortcut(QKeySequence::Copy, view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &TStatisticsWindow::CopyAsText);
    return view;
}

// Passes 300 seconds for a live capture; 0 stands for the whole history.
void TStatisticsWindow::SetLive(bool live)
{
    TrafficGraph->SetWindowSeconds(live ? LiveSeconds : 0);
}

// Puts the other conversation table in the shared view. The double click and copy connections
// belong to the view, so they outlast the swap.
void TStatisticsWindow::ShowPorts(bool ports)
{
    TConversationTable *model = ports ? portConversations_ : conversations_;
    // The view gets a new selection model along with the table, so no selection carries over, and
    // a copy right after the swap takes every line.
    ConversationsView->setModel(model);
    // A negative column means the table was never sorted. MakeView sorted the address table, so
    // this serves the ports table on its first showing; after that the user's own order stays.
    if (model->SortColumn() < 0)
        ConversationsView->sortByColumn(model->DatagramsColumn(), Qt::DescendingOrder);
    // Comes before the fit, so that the widths are measured on current lines.
    model->Refresh();
    ConversationsView->resizeColumnsToContents();
}

// The default case takes the last tab; a tab inserted before it needs its own case here.
QTableView *TStatisticsWindow::CurrentView() const
{
    switch (StatisticsTabs->currentIndex()) {
    case 0:
        return ConversationsView;
    case 1:
        return EndpointsView;
    default:
        return ProtocolsView;
    }
}

// The unchecked cast holds because MakeView and ShowPorts put only TTrafficTableModel types in the
// views. A proxy model set on a view would break it, here and in Refresh.
TTrafficTableModel *TStatisticsWindow::CurrentModel() const
{
    return static_cast<TTrafficTableModel *>(CurrentView()->model());
}

void TStatisticsWindow::Refresh()
{
    // A table that gets its first lines fits its columns to them; later the user's widths stay.
    for (QTableView *view : {ConversationsView, EndpointsView, ProtocolsView}) {
        auto *model = static_cast<TTrafficTableModel *>(view->model());
        // Must be read before the refresh: going from 0 lines to 12 fits the columns, going from
        // 12 to 15 leaves them alone.
        const bool empty = model->rowCount() == 0;
        model->Refresh();
        if ((empty && model->rowCount() > 0) || namesArrived_)
            view->resizeColumnsToContents();
    }
    // Cleared after the loop so that one arrival refits all three views. Several arrivals between
    // two ticks cost a single fit, and those that come while the window is hidden wait for
    // showEvent.
    namesArrived_ = false;
    // The conversations not shown keep up too, for when they are.
    (ConversationsView->model() == conversations_ ? portConversations_ : conversations_)->Refresh();
    TrafficGraph->update();
    UpdateSummary();
}

void TStatisticsWindow::UpdateSummary()
{
    static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const TTrafficTotals &totals = keeper_.Totals();
    // The span is kept in microseconds: 1234567 becomes "1,235 s", with the Spanish decimal comma.
    QString summary = CountText(totals.Total().Datagrams, "datagrama", "datagramas")
                      + QStringLiteral(" · ") + CountText(totals.Total().Bytes, "byte", "bytes")
                      + QStringLiteral(" · ")
                      + spanish.toString(double(totals.Span().DurationUs()) / 1e6, 'f', 3)
                      + QStringLiteral(" s");
    // Accounts for rows that the tables leave out; at zero the part is omitted.
    if (keeper_.Uncounted() > 0)
        summary += QStringLiteral(" · ")
                   + CountText(keeper_.Uncounted(), "fila sin cabecera IPv4 legible",
                               "filas sin cabecera IPv4 legible")
                   + QStringLiteral(" fuera de las tablas");
    SummaryLabel->setText(summary);
}

void TStatisticsWindow::LineActivated(const QModelIndex &index)
{
    // A line that has no filter expression gives an empty string, and its double click does
    // nothing.
    const QString expression = index.data(TTrafficTableModel::FilterRole).toString();
    if (!expression.isEmpty())
        emit FilterRequested(expression);
}

// Gives row numbers of the current model. Qt promises no order for selectedRows(), hence the sort
// into the order on screen. With nothing selected it returns every row, and for an empty table an
// empty list.
std::vector<int> TStatisticsWindow::RowsToCopy() const
{
    QTableView *view = CurrentView();
    std::vector<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty()) {
        for (int row = 0; row < view->model()->rowCount(); ++row)
            rows.push_back(row);
    }
    return rows;
}

void TStatisticsWindow::CopyAsText()
{
    // The model and the rows both come from the current tab within one call, so the numbers fit
    // the model they index.
    QApplication::clipboard()->setText(CurrentModel()->Text(RowsToCopy()));
}

void TStatisticsWindow::CopyAsCsv()
{
    QApplication::clipboard()->setText(CurrentModel()->Csv(RowsToCopy()));
}

// Refreshes before starting the timer, whose first tick comes only 500 ms later; until then the
// tables would show what they held when last hidden.
void TStatisticsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
    timer_->start();
}

// Only the polling stops; the tables keep their lines, order and widths for the next showing.
void TStatisticsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}
