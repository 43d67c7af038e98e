// SPDX-License-Identifier: MIT
#pragma once

#include "tcpflowbases.h"

#include <cstddef>
#include <string>
#include <unordered_map>

// TTcpFlowBases kept in a hash table of flow directions: a few dozen bytes a direction,
// nothing per segment.
class TTcpSequenceTable final : public TTcpFlowBases
{
public:
    TTcpBases Bases(const TTcpEndpoints &segment,
                    std::uint32_t sequence,
                    std::uint32_t ack,
                    int flags) override;
    void Clear();
    std::size_t Directions() const { return bases_.size(); }

private:
    // Family, sender's address and port, receiver's address and port, as bytes.
    using TDirection = std::string;
    static TDirection DirectionOf(const TTcpEndpoints &segment, bool reverse);

    std::unordered_map<TDirection, std::uint32_t> bases_;
};
