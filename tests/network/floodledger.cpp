// SPDX-License-Identifier: MIT
#include "floodledger.h"

#include "floodpattern.h"
#include "packets/packetlistmodel.h"

#include <algorithm>
#include <cstring>

// Walks the packet list from a cursor kept between calls and holds each row of the flood against
// the datagram that its sequence number rebuilds. TakeRows() must run before BeginSession() and
// before ListCleared(), or rows would be judged by the wrong session or missed. The marks of
// datagrams already seen and the total outlast both, while the session's counts start again from
// zero.
FloodLedger::FloodLedger(const FloodPattern &pattern)
    : pattern_(pattern)
    , expected_(FloodPattern::MaxSize)
    , seen_(FloodPattern::Count, false)
{}

void FloodLedger::BeginSession(int first)
{
    first_ = first;
    sessionRows_ = 0;
    sessionForeign_ = 0;
}

bool FloodLedger::TakeRows(const TPacketListModel &rows, int sentEnd)
{
    for (; cursor_ < rows.rowCount(); ++cursor_) {
        const PacketCopy copy = rows.Packet(cursor_);
        const std::optional<int> sequence = pattern_.SequenceOf(copy.Bytes, copy.Length);
        if (!sequence) {
            ++sessionForeign_;
            continue;
        }
        const QString where = QStringLiteral("row %1, datagram %2: ").arg(cursor_).arg(*sequence);
        // An identification field of 0 gives -1 and one of 65,535 gives 65,534, while the flood
        // ends at 65,515; seen_ must not be indexed with either.
        if (*sequence < 0 || *sequence >= FloodPattern::Count) {
            failure_ = where + QStringLiteral("no datagram of the flood has this number");
            return false;
        }
        if (*sequence < first_ || *sequence >= sentEnd) {
            failure_ = where
                       + QStringLiteral("not sent during this capture session (%1 to %2)")
                             .arg(first_)
                             .arg(sentEnd - 1);
            return false;
        }
        if (seen_[std::size_t(*sequence)]) {
            failure_ = where + QStringLiteral("a second row for the same datagram");
            return false;
        }
        seen_[std::size_t(*sequence)] = true;
        const int size = pattern_.Build(*sequence, expected_.data());
        if (copy.Length != std::uint32_t(size)
            || std::memcmp(copy.Bytes, expected_.data(), std::size_t(size)) != 0) {
            // The comparison stops at the shorter length, so a 40-byte copy of a 60-byte datagram
            // that agrees throughout reports byte 40.
            const auto mismatch = std::mismatch(
                copy.Bytes, copy.Bytes + std::min<int>(size, int(copy.Length)), expected_.data());
            failure_ = where
                       + QStringLiteral("the copy (%1 bytes) is not the %2 bytes sent; first "
                                        "difference at byte %3")
                             .arg(copy.Length)
                             .arg(size)
                             .arg(mismatch.first - copy.Bytes);
            return false;
        }
        // The text must be bare digits, without a grouping separator or unit.
        if (rows.SizeText(cursor_) != QString::number(size)) {
            failure_ = where + QStringLiteral("\"Tamaño\" shows %1").arg(rows.SizeText(cursor_));
            return false;
        }
        ++sessionRows_;
        ++totalRows_;
    }
    return true;
}
