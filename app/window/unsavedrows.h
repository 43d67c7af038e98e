// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

// Where the packet list's rows came from, and whether some would be lost if they went now: rows
// of a live capture or of standard input that no save of all the rows has written since they
// came, and edits of rows made since the last such save. A file's rows can be read again, so
// they are lost only with their edits. No widget inside; the window tells it what happens.
class TUnsavedRows
{
public:
    enum class TOrigin { None, Capture, StandardInput, File };

    TOrigin Origin() const { return origin_; }
    // The file's path, for a file.
    const QString &FileName() const { return fileName_; }

    // The list was emptied, or now holds what a source brings: from now on its rows come from
    // there.
    void Cleared() { Start(TOrigin::None); }
    void Start(TOrigin origin, const QString &fileName = QString());
    // Every row, as it stood, was saved: `rows` rows and the edits of `editsRevision`.
    void Saved(int rows, std::uint64_t editsRevision);

    // Whether rows or edits would be lost with the list as it stands.
    bool Unsaved(int rows, int editedRows, std::uint64_t editsRevision) const;
    // What would be lost, for a question: "12.345 filas capturadas y 2 datagramas modificados".
    QString Description(int rows, int editedRows, std::uint64_t editsRevision) const;

private:
    bool RowsUnsaved(int rows) const;
    bool EditsUnsaved(int editedRows, std::uint64_t editsRevision) const;

    TOrigin origin_ = TOrigin::None;
    QString fileName_;
    int savedRows_ = 0;
    std::uint64_t savedRevision_ = 0;
};
