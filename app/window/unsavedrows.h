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
    // Rows are counted as they came since the list was emptied, those a keep limit dropped
    // since included, so that new rows after a save count however many the limit let go.
    //
    // Every row, as it stood, was saved: the list had `rowsCome` rows come, and the edits of
    // `editsRevision`.
    void Saved(std::uint64_t rowsCome, std::uint64_t editsRevision);

    // Whether rows or edits would be lost with the list as it stands.
    bool Unsaved(std::uint64_t rowsCome, int editedRows, std::uint64_t editsRevision) const;
    // What would be lost, for a question: "12.345 filas capturadas y 2 datagramas modificados",
    // `rows` being the rows the list holds.
    QString Description(int rows,
                        std::uint64_t rowsCome,
                        int editedRows,
                        std::uint64_t editsRevision) const;

private:
    bool RowsUnsaved(std::uint64_t rowsCome) const;
    bool EditsUnsaved(int editedRows, std::uint64_t editsRevision) const;

    TOrigin origin_ = TOrigin::None;
    QString fileName_;
    std::uint64_t savedRows_ = 0;
    std::uint64_t savedRevision_ = 0;
};
