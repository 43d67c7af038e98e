// SPDX-License-Identifier: MIT
#include "tcpsequencetable.h"

namespace {

// Remembers one base number for each direction of a flow and answers a segment with the base of
// its own direction and, if known, of the opposite one. Both are looked up by a key built from the
// endpoints, swapped for the opposite side. An entry stays as first set until Clear, so the
// results depend on the order in which segments arrive.
constexpr int SynFlag = 0x002;
constexpr int AckFlag = 0x010;

} // namespace

TTcpSequenceTable::TDirection TTcpSequenceTable::DirectionOf(const TTcpEndpoints &segment,
                                                             bool reverse)
{
    const std::size_t width = segment.Family == 6 ? 16 : 4;
    const auto &from = reverse ? segment.Destination : segment.Source;
    const auto &to = reverse ? segment.Source : segment.Destination;
    const std::uint16_t fromPort = reverse ? segment.DestinationPort : segment.SourcePort;
    const std::uint16_t toPort = reverse ? segment.SourcePort : segment.DestinationPort;
    TDirection key;
    // The key is 13 bytes for IPv4 and 37 for IPv6.
    key.reserve(1 + 2 * width + 4);
    key += char(segment.Family);
    key.append(reinterpret_cast<const char *>(from.data()), width);
    key += char(fromPort >> 8);
    key += char(fromPort & 0xFF);
    key.append(reinterpret_cast<const char *>(to.data()), width);
    key += char(toPort >> 8);
    key += char(toPort & 0xFF);
    return key;
}

TTcpBases TTcpSequenceTable::Bases(const TTcpEndpoints &segment,
                                   std::uint32_t sequence,
                                   std::uint32_t ack,
                                   int flags)
{
    TTcpBases bases;
    const auto own
        = bases_
              .try_emplace(DirectionOf(segment, false), (flags & SynFlag) ? sequence : sequence - 1)
              .first;
    bases.HasSequenceBase = true;
    // Copied out before the emplace below, which may rehash the table and invalidate `own`.
    bases.SequenceBase = own->second;
    const TDirection other = DirectionOf(segment, true);
    auto found = bases_.find(other);
    if (found == bases_.end() && (flags & AckFlag))
        found = bases_.emplace(other, ack - 1).first;
    if (found != bases_.end()) {
        bases.HasAckBase = true;
        bases.AckBase = found->second;
    }
    return bases;
}

void TTcpSequenceTable::Clear()
{
    // Swapping with an empty map also releases the buckets, which clear() may keep.
    std::unordered_map<TDirection, std::uint32_t>().swap(bases_);
}
