// SPDX-License-Identifier: MIT
#pragma once

#include "owners/openports.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QTimer;

// "Puertos abiertos": the machine's listening TCP and bound UDP sockets with their address,
// port, program, PID and user, as "ss -ltnup" shows them, refreshed every second while the
// dialog is shown. The list itself comes from TOpenPorts; this class only shows it.
class TOpenPortsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 1000;

    explicit TOpenPortsDialog(QWidget *parent = nullptr);

    // Reads the ports again and shows them; the row chosen stays chosen when its port is still
    // open.
    void Refresh();
    const std::vector<TOpenPort> &Ports() const { return ports_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TOpenPorts reader_;
    std::vector<TOpenPort> ports_;
    QTableWidget *PortsTable = nullptr;
    QLabel *SummaryLabel = nullptr;
    QTimer *timer_ = nullptr;
};
