// SPDX-License-Identifier: MIT
#include "detailpane.h"

#include "fieldtreemodel.h"

#include "capture/packetcopy.h"
#include "packets/decoding/detailtext.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

TDetailPane::TDetailPane(QWidget *parent)
    : QTreeView(parent)
    , fields_(new TFieldTreeModel(this))
{
    setObjectName(QStringLiteral("DetailTree"));
    setModel(fields_);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    header()->resizeSection(TFieldTreeModel::NameColumn, 260);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TDetailPane::ShowMenu);
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { RememberBranch(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { RememberBranch(index, false); });
}

void TDetailPane::ShowDatagram(const PacketCopy &copy, TTcpFlowBases *flows)
{
    restoring_ = true;
    fields_->SetDatagram(
        QByteArray(reinterpret_cast<const char *>(copy.Bytes), qsizetype(copy.Length)), flows);
    RestoreBranches(QModelIndex());
    restoring_ = false;
}

void TDetailPane::Clear()
{
    restoring_ = true;
    fields_->Clear();
    restoring_ = false;
}

QString TDetailPane::PathOf(const QModelIndex &index) const
{
    QString path;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        path.prepend(at.data().toString() + u'\x1f');
    return path;
}

void TDetailPane::RememberBranch(const QModelIndex &index, bool open)
{
    if (restoring_)
        return;
    const QString path = PathOf(index);
    (open ? opened_ : closed_).insert(path);
    (open ? closed_ : opened_).remove(path);
}

void TDetailPane::RestoreBranches(const QModelIndex &parent)
{
    for (int row = 0; row < fields_->rowCount(parent); ++row) {
        const QModelIndex index = fields_->index(row, 0, parent);
        if (fields_->rowCount(index) == 0)
            continue;
        const QString path = PathOf(index);
        const bool open = opened_.contains(path) || (!parent.isValid() && !closed_.contains(path));
        setExpanded(index, open);
        if (open)
            RestoreBranches(index);
    }
}

int TDetailPane::ChosenField() const
{
    return fields_->FieldOf(currentIndex());
}

void TDetailPane::SelectFieldAt(int offset)
{
    const int field = offset < 0 ? -1 : fields_->Tree().InnermostAt(std::uint32_t(offset));
    if (field == ChosenField())
        return;
    restoring_ = true;
    const QModelIndex index = fields_->IndexOf(field);
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index);
    } else {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
    restoring_ = false;
}

void TDetailPane::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    const int field = fields_->FieldOf(current);
    if (restoring_ || field < 0)
        return;
    const TPacketField &chosen = fields_->Tree().At(field);
    emit FieldChosen(int(chosen.Offset), int(chosen.Length));
}

void TDetailPane::CopyChosenField()
{
    const int field = ChosenField();
    if (field >= 0)
        QApplication::clipboard()->setText(fields_->FieldLine(field));
}

void TDetailPane::CopyTree()
{
    std::string text;
    AppendDetailText(text, fields_->Tree(), "", "  ");
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void TDetailPane::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyChosenField();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TDetailPane::ShowMenu(const QPoint &position)
{
    QMenu menu(this);
    QAction *field
        = menu.addAction(QStringLiteral("Copiar campo"), this, &TDetailPane::CopyChosenField);
    field->setShortcut(QKeySequence::Copy);
    field->setEnabled(ChosenField() >= 0);
    menu.addAction(QStringLiteral("Copiar todo el árbol"), this, &TDetailPane::CopyTree)
        ->setEnabled(fields_->Tree().Count() > 0);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Expandir todo"), this, &QTreeView::expandAll);
    menu.addAction(QStringLiteral("Contraer todo"), this, &QTreeView::collapseAll);
    menu.exec(viewport()->mapToGlobal(position));
}
