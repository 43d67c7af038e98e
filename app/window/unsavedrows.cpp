// SPDX-License-Identifier: MIT
#include "unsavedrows.h"

#include "packets/statustext.h"

#include <QStringList>

// Decides what a question about losing data has to mention by comparing running totals with those
// noted at the last save. Start sets the origin and forgets the saved row count, since counting
// begins again with an emptied list; Saved moves both marks forward, and the remaining methods
// only compare.
void TUnsavedRows::Start(TOrigin origin, const QString &fileName)
{
    origin_ = origin;
    fileName_ = fileName;
    savedRows_ = 0;
}

void TUnsavedRows::Saved(std::uint64_t rowsCome, std::uint64_t editsRevision)
{
    savedRows_ = rowsCome;
    savedRevision_ = editsRevision;
}

bool TUnsavedRows::RowsUnsaved(std::uint64_t rowsCome) const
{
    const bool kept = origin_ == TOrigin::Capture || origin_ == TOrigin::StandardInput;
    // After a save at 500 rows come, 520 means 20 unsaved ones, even if the list still holds only
    // 100.
    return kept && rowsCome > savedRows_;
}

bool TUnsavedRows::EditsUnsaved(int editedRows, std::uint64_t editsRevision) const
{
    // A changed revision alone is not enough: with no edited rows left there is nothing to lose.
    return editedRows > 0 && editsRevision != savedRevision_;
}

bool TUnsavedRows::Unsaved(std::uint64_t rowsCome,
                           int editedRows,
                           std::uint64_t editsRevision) const
{
    return RowsUnsaved(rowsCome) || EditsUnsaved(editedRows, editsRevision);
}

QString TUnsavedRows::Description(int rows,
                                  std::uint64_t rowsCome,
                                  int editedRows,
                                  std::uint64_t editsRevision) const
{
    QStringList parts;
    if (RowsUnsaved(rowsCome)) {
        // The text counts the rows held now, while the test above uses all that came.
        const quint64 count = quint64(rows);
        parts << (origin_ == TOrigin::Capture
                      ? CountText(count, "fila capturada", "filas capturadas")
                      : CountText(count, "fila leída de la entrada estándar",
                                  "filas leídas de la entrada estándar"));
    }
    if (EditsUnsaved(editedRows, editsRevision))
        parts << CountText(quint64(editedRows), "datagrama modificado", "datagramas modificados");
    return parts.join(QStringLiteral(" y "));
}
