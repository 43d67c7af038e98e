// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <cstdint>

class QAction;
class THexEditor;
class TPacketListModel;
class TPacketListView;

// Keeps what the user types over a datagram in the hex view with that datagram's row: after each
// change of the view's bytes they become the row's edit (TPacketListModel::SetEditedBytes), so
// that the row shows them, its columns follow them and "Guardar…" writes them. The row's menu
// gets "Deshacer cambios del datagrama", which gives the row its captured bytes back.
//
// It knows which row the view shows (ShowingRow): while the view is loaded or emptied it shows
// none, and nothing then goes to a row.
class TDatagramEdits : public QObject
{
    Q_OBJECT

public:
    TDatagramEdits(THexEditor *view,
                   TPacketListModel *list,
                   TPacketListView *listView,
                   QObject *parent = nullptr);

    // The view now shows the first `shownBytes` bytes of the row at `sourceRow` (its place among
    // all rows) as the row stands, or no row (-1). Bytes of the row beyond those stay as they
    // are in its edit. Called before the view is emptied or loaded: what the view holds is
    // first taken as the edit of the row it showed until then.
    void ShowingRow(int sourceRow, int shownBytes = 0);
    // The shown row's place among all rows now (rows a keep limit drops before it move it up),
    // or -1.
    int ShownRow() const;
    // Takes what the view holds as the shown row's edit now, without waiting for the view's
    // message that its bytes changed: before the rows are saved, or judged unsaved.
    void TakeEdit() { ViewChanged(); }

signals:
    // The row, by its place among all rows, has its captured bytes again.
    void Restored(int sourceRow);

private:
    void ViewChanged();
    void RestoreRow(int row);

    THexEditor *view_;
    TPacketListModel *list_;
    QAction *restore_ = nullptr;
    // The shown row by its serial (TPacketListModel::RowSerial), which stays the row's.
    std::uint64_t shownSerial_ = NoRow;
    static constexpr std::uint64_t NoRow = UINT64_MAX;
    int shownBytes_ = 0;
    int menuRow_ = -1;
    bool hadUndo_ = false; // the view's journal held an edit at the last look
};
