// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class FloodPattern;
class TPacketListModel;

// Checks the packet list's rows against a flood as they arrive. A row of the flood must be the
// exact copy of a datagram sent during the capture session under way, with its size in
// "Tamaño", and appear only once; rows of other traffic are counted apart and otherwise
// ignored. Each row is checked once, in list order, so the ledger follows the list and must be
// told when it is cleared.
class FloodLedger
{
public:
    explicit FloodLedger(const FloodPattern &pattern);

    // A capture session starts; its datagrams are those numbered from `first` on. Rows
    // already in the list belong to earlier sessions and must have been taken.
    void BeginSession(int first);
    // Checks the rows added since the last call; each of the flood's must be a datagram
    // numbered from the session's first up to, not including, `sentEnd`. False at the first
    // fault, which Failure() describes.
    bool TakeRows(const TPacketListModel &rows, int sentEnd);
    // The list was cleared after its rows were taken.
    void ListCleared() { cursor_ = 0; }

    int SessionRows() const { return sessionRows_; }
    int SessionForeignRows() const { return sessionForeign_; }
    int TotalRows() const { return totalRows_; }
    const QString &Failure() const { return failure_; }

private:
    const FloodPattern &pattern_;
    std::vector<std::uint8_t> expected_;
    std::vector<bool> seen_;
    int cursor_ = 0;
    int first_ = 0;
    int sessionRows_ = 0;
    int sessionForeign_ = 0;
    int totalRows_ = 0;
    QString failure_;
};
