// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// What the rows of one flow share: the address family, the two addresses, the protocol and
// the two ports, each with whether the datagram held it at all (a datagram cut short before
// its ports, a later fragment, a protocol without ports). Addresses have room for IPv6; an
// IPv4 address fills the first four bytes, in network byte order, and leaves the rest 0.
struct TFlowFields
{
    enum TPresent : std::uint8_t {
        HasSource = 1,
        HasDestination = 2,
        HasProtocol = 4,
        HasSourcePort = 8,
        HasDestinationPort = 16,
        // The datagram began with a sound IPv4 header (HasCountableHeader): it counts in the
        // traffic totals.
        Countable = 32,
    };

    std::array<std::uint8_t, 16> Source{};
    std::array<std::uint8_t, 16> Destination{};
    std::uint16_t SourcePort = 0;
    std::uint16_t DestinationPort = 0;
    std::uint8_t Family = 0; // AF_INET or AF_INET6
    std::uint8_t Protocol = 0;
    std::uint8_t Present = 0; // TPresent bits
    std::uint8_t Reserved = 0;
    // A number of the list's own that tells apart flows of the same fields over time: the
    // owner tracker's flow (a TCP connection, a UDP exchange until it goes idle), so that each
    // of those is a flow here too and rows read their owner through their flow.
    std::uint32_t Tag = NoTag;
    // The frame's bytes on the wire beyond the datagram's (its link-layer header, any
    // padding), for the rows' frame lengths (PacketCopy::FrameLength).
    std::uint32_t FrameExtra = 0;

    static constexpr std::uint32_t NoTag = 0xFFFFFFFF;

    bool Has(TPresent field) const { return (Present & field) != 0; }
    bool operator==(const TFlowFields &) const = default;
};
static_assert(sizeof(TFlowFields) == 48,
              "a flow's fields are compared and hashed as 48 plain bytes");

// The flows of the packet list's rows: each distinct TFlowFields kept once under a 32-bit id,
// which rows hold instead of the fields themselves. A flow lives while rows refer to it (each
// row holds one reference); when its last row goes, its id is free for a new flow. Other code
// that keeps something per flow (the owning process, totals) indexes it by id, in arrays of
// IdCapacity() entries, and hears when an id's flow is forgotten, so that it lets go of what
// it kept for it before the id names another flow.
//
// Cost: 48 bytes of key and 4 of reference count per flow, and 4 per slot of an open-addressed
// index kept between a quarter and a half full, so about 60 to 68 bytes per flow; a list whose
// every row is a new flow (a port scan) pays that on each row.
class TFlowTable
{
public:
    using TFlowId = std::uint32_t;

    // The flow's id, made when the key is new; adds a reference to it.
    TFlowId Intern(const TFlowFields &key);
    // Takes one reference away; the last one forgets the flow.
    void Release(TFlowId id);
    // Forgets every flow at once, without telling each (the list was cleared).
    void Clear();

    const TFlowFields &Key(TFlowId id) const { return keys_[id]; }
    std::uint32_t References(TFlowId id) const { return references_[id]; }
    // Flows alive now, and ids in use or free: no id reaches IdCapacity().
    std::size_t Count() const { return keys_.size() - free_.size(); }
    std::size_t IdCapacity() const { return keys_.size(); }

    // Called with each flow forgotten by Release, before its id is reused.
    void SetForgetHook(std::function<void(TFlowId)> hook) { forgotten_ = std::move(hook); }

    // Heap bytes held, for the benchmarks' figures.
    std::size_t AllocatedBytes() const;

private:
    static constexpr std::uint32_t Empty = 0xFFFFFFFF;

    static std::uint64_t Hash(const TFlowFields &key);
    std::size_t SlotOf(TFlowId id) const;
    void Grow();
    void Unlink(std::size_t slot);

    // Deques: they grow without the spare half a vector may hold.
    std::deque<TFlowFields> keys_;
    std::deque<std::uint32_t> references_;
    std::vector<TFlowId> free_;        // ids of forgotten flows, to be reused
    std::vector<std::uint32_t> slots_; // open addressing with linear probing; Empty or an id
    std::function<void(TFlowId)> forgotten_;
};
