// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QTreeView>

class TFieldTreeModel;
class TTcpFlowBases;
struct PacketCopy;

// The detail pane, "DetailTree": the tree of fields of the datagram the hex view shows, one
// line a field, its name and its value. Choosing a field (click, keys) tells FieldChosen its
// bytes; SelectFieldAt chooses the innermost field under a byte without telling. A field with a
// problem is marked, its tooltip saying what (TFieldTreeModel). Ctrl+C copies the chosen field
// as "name: value"; the pane's menu copies it or the whole tree as text, and opens or closes
// every branch. Branches the user opened or closed stay so for the next datagram's fields of
// the same name; each protocol starts open.
class TDetailPane : public QTreeView
{
    Q_OBJECT

public:
    explicit TDetailPane(QWidget *parent = nullptr);

    // Decodes a copy of the datagram's bytes (the flows give TCP's relative numbers).
    void ShowDatagram(const PacketCopy &copy, TTcpFlowBases *flows);
    void Clear();
    TFieldTreeModel *Fields() const { return fields_; }

    // The chosen field, -1 for none; the innermost field holding a byte made the chosen one,
    // scrolled into view, without FieldChosen.
    int ChosenField() const;
    void SelectFieldAt(int offset);

    void CopyChosenField();
    void CopyTree();

signals:
    // The user chose a field covering `length` bytes from `offset` (length 0: a value worked
    // out, covering none).
    void FieldChosen(int offset, int length);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void ShowMenu(const QPoint &position);
    // A branch's name, from the protocol down: the key of its opened or closed state.
    QString PathOf(const QModelIndex &index) const;
    void RestoreBranches(const QModelIndex &parent);
    void RememberBranch(const QModelIndex &index, bool open);

    TFieldTreeModel *fields_ = nullptr;
    QSet<QString> opened_;
    QSet<QString> closed_;
    bool restoring_ = false; // branches and the chosen field are being set, not chosen
};
