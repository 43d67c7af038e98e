// SPDX-License-Identifier: MIT
#include "openportsdialog.h"

#include "packets/statustext.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const Captions[] = {"Protocolo", "Dirección", "Puerto", "Programa", "PID", "Usuario"};

} // namespace

TOpenPortsDialog::TOpenPortsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenPortsDialog"));
    setWindowTitle(QStringLiteral("Puertos abiertos"));
    resize(620, 360);
    auto *layout = new QVBoxLayout(this);
    PortsTable = new QTableWidget(0, int(std::size(Captions)), this);
    PortsTable->setObjectName(QStringLiteral("OpenPortsTable"));
    QStringList captions;
    for (const char *caption : Captions)
        captions << QString::fromUtf8(caption);
    PortsTable->setHorizontalHeaderLabels(captions);
    PortsTable->verticalHeader()->hide();
    PortsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PortsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    PortsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each column as wide as its texts, the last one (the user) taking the rest of the width.
    PortsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PortsTable->horizontalHeader()->setStretchLastSection(true);
    // Rows as high as a line of the list's text, as in the window's list.
    PortsTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    layout->addWidget(PortsTable, 1);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("OpenPortsSummary"));
    layout->addWidget(SummaryLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    timer_ = new QTimer(this);
    timer_->setInterval(RefreshMs);
    connect(timer_, &QTimer::timeout, this, &TOpenPortsDialog::Refresh);
}

void TOpenPortsDialog::showEvent(QShowEvent *event)
{
    Refresh();
    timer_->start();
    QDialog::showEvent(event);
}

void TOpenPortsDialog::hideEvent(QHideEvent *event)
{
    timer_->stop();
    QDialog::hideEvent(event);
}

void TOpenPortsDialog::Refresh()
{
    std::vector<TOpenPort> ports = reader_.Read();
    if (ports == ports_)
        return; // nothing changed: the table, its selection and scroll stay as they are
    const int chosen = PortsTable->currentRow();
    const TOpenPort kept = chosen >= 0 && std::size_t(chosen) < ports_.size()
                               ? ports_[std::size_t(chosen)]
                               : TOpenPort();
    ports_ = std::move(ports);
    PortsTable->setRowCount(int(ports_.size()));
    int keptRow = -1;
    for (int row = 0; row < int(ports_.size()); ++row) {
        const TOpenPort &port = ports_[std::size_t(row)];
        const QString texts[] = {port.Protocol,
                                 port.Address,
                                 QString::number(port.Port),
                                 port.Program,
                                 port.Pid > 0 ? QString::number(port.Pid) : QString(),
                                 port.User};
        for (int column = 0; column < int(std::size(texts)); ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            if (column == 2 || column == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            PortsTable->setItem(row, column, item);
        }
        if (port == kept)
            keptRow = row;
    }
    if (keptRow >= 0)
        PortsTable->selectRow(keptRow);
    const auto count = [this](const char *protocol) {
        return quint64(std::count_if(ports_.begin(), ports_.end(), [protocol](const TOpenPort &p) {
            return p.Protocol == QLatin1String(protocol);
        }));
    };
    SummaryLabel->setText(QStringLiteral("%1 · %2").arg(
        CountText(count("TCP"), "puerto TCP a la escucha", "puertos TCP a la escucha"),
        CountText(count("UDP"), "puerto UDP abierto", "puertos UDP abiertos")));
}
