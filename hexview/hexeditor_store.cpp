// SPDX-License-Identifier: MIT
// THexEditor: the working file, the read window, change marks and the raw operations.
// The raw operations keep no journal and check nothing: the edits call them only after the
// journal gate has allowed the edit.
#include "hexeditor.h"

void THexEditor::EnsureWorkFile()
{
    if (store_.IsOpen())
        return;
    store_.Create();
    changedBytes_.clear();
}

void THexEditor::CloseWorkFile()
{
    store_.Close();
    // The size just dropped to nothing; the window must not answer for the old contents.
    store_.InvalidateCache();
}

quint8 THexEditor::ReadByteAt(int position)
{
    char value = 0;
    store_.Read(&value, position, 1);
    return quint8(value);
}

void THexEditor::WriteByteAt(int position, quint8 value)
{
    const char byte = char(value);
    store_.Write(&byte, position, 1);
}

void THexEditor::ReadBlockAt(char *dest, int position, int count)
{
    store_.Read(dest, position, count);
}

void THexEditor::WriteBlockAt(const char *source, int position, int count)
{
    store_.Write(source, position, count);
}

void THexEditor::MoveBlock(int from, int to, int count)
{
    store_.Move(from, to, count);
}

// Appending is inserting at the end, where nothing has to move.
void THexEditor::AppendRaw(const char *source, int count)
{
    store_.InvalidateCache();
    InsertRaw(source, count, DataSize());
}

void THexEditor::InsertRaw(const char *source, int count, int position)
{
    store_.InvalidateCache();
    EnsureWorkFile();
    if (DataSize() == 0)
        changedBytes_.clear();
    store_.Insert(source, count, position);
    UpdateGridSize();
}

// Takes the run out of the file; the grid is not laid out anew.
void THexEditor::RemoveRaw(int first, int endPos, QByteArrayView removed)
{
    store_.InvalidateCache();
    if (store_.IsOpen())
        store_.Remove(first, endPos, removed);
}

void THexEditor::RemoveRange(int first, int endPos, int col, int row, QByteArrayView removed)
{
    RemoveRaw(first, endPos, removed);
    const int newSize = DataSize();
    if (CellToPosition(col, row) >= newSize) {
        const QPoint cell = PositionToCell(newSize - 1, inCharArea_);
        col = cell.x();
        row = cell.y();
    }
    MoveColRow(col, row, true, true);
    UpdateGridSize();
    ClearSelection(false);
    InvalidateGrid();
}

QByteArray THexEditor::ReadRun(int position, int count)
{
    QByteArray bytes(std::max(count, 0), '\0');
    ReadBlockAt(bytes.data(), position, int(bytes.size()));
    return bytes;
}

bool THexEditor::IsByteChanged(int position) const
{
    if (InInsertMode() || position < 0)
        return false;
    return std::size_t(position) < changedBytes_.size() && changedBytes_[std::size_t(position)];
}

void THexEditor::SetChangedBit(int position)
{
    if (std::size_t(position) >= changedBytes_.size())
        changedBytes_.resize(std::size_t(position) + 1, false);
    changedBytes_[std::size_t(position)] = true;
}

// Drops the marks at and beyond size.
void THexEditor::CutChangedBytes(int size)
{
    if (size >= 0 && std::size_t(size) < changedBytes_.size())
        changedBytes_.resize(std::size_t(size));
}

void THexEditor::CreateEmptyFile(const QString &name)
{
    CloseWorkFile();
    documentName_ = name;
    ResetUndo();
    ClearSelection(false);
    changedBytes_.clear();
    UpdateGridSize();
    modified_ = false;
    MoveColRow(2, 0, true, true);
}

void THexEditor::Loaded()
{
    CreateEmptyFile(QStringLiteral("Untitled"));
}

// A view made by code starts empty when its window first exists; a host that applies
// settings first calls Loaded instead, which makes the document name differ from "---".
// Bytes or a journal that a host gave the view before are kept: the empty start only names
// them and lays the grid out anew.
void THexEditor::CreateWnd()
{
    if (documentName_ != QStringLiteral("---"))
        return;
    if (DataSize() > 0 || undoJournal_.Exists()) {
        documentName_ = QStringLiteral("Untitled");
        UpdateGridSize();
        return;
    }
    CreateEmptyFile(QStringLiteral("Untitled"));
}
