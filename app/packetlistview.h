// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeView>

// The packet list as the user works it: report style, whole rows, one selected at a time.
// Clicked fires for every left click in the list, on a row or on empty space (which leaves
// no row selected); CurrentRowMoved fires when the keyboard moves the current row.
class TPacketListView : public QTreeView
{
    Q_OBJECT

public:
    explicit TPacketListView(QWidget *parent = nullptr);

    // The selected row, or -1 when none is.
    int SelectedRow() const;

signals:
    void Clicked();
    void CurrentRowMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool pressed_ = false;
};
