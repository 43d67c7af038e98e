// SPDX-License-Identifier: MIT
#pragma once

#include "keyindex.h"
#include "traffichistory.h"
#include "trafficrecords.h"
#include "trafficsample.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The traffic totals of a run of datagrams, kept as each is added: per conversation between two
// addresses, per TCP or UDP conversation between two address-and-port ends, per address
// (endpoint), per protocol, in all, and per second. No widget and no pass over earlier
// datagrams: Add costs the same whatever came before (a lookup in each table, none at all for a
// datagram of the same flow as the one before it).
//
// Each table lists its records in the order their first datagram came; a record keeps its
// place (its id) until Clear, so that a view of a table only ever sees records appended.
class TTrafficTotals
{
public:
    void Add(const TTrafficSample &sample);
    void Clear();

    const std::vector<TConversation> &Conversations() const { return conversations_; }
    const std::vector<TConversation> &PortConversations() const { return portConversations_; }
    const std::vector<TEndpoint> &Endpoints() const { return endpoints_; }
    const std::vector<TProtocolTraffic> &Protocols() const { return protocols_; }
    const TTrafficHistory &History() const { return history_; }

    // Everything counted, and from when to when.
    const TTrafficCount &Total() const { return total_; }
    const TTrafficSpan &Span() const { return span_; }
    bool IsEmpty() const { return total_.Datagrams == 0; }

    // Heap bytes held by the records, their indexes and the history.
    std::size_t AllocatedBytes() const;

private:
    // Where the last sample's flow was counted: the next of the same flow goes there too.
    struct TFlowPlaces
    {
        std::int32_t Conversation = -1;
        bool ConversationAToB = true;
        std::int32_t PortConversation = -1; // -1: no ports
        bool PortConversationAToB = true;
        std::int32_t Source = -1;
        std::int32_t Destination = -1;
        std::int32_t Protocol = -1;
    };

    TFlowPlaces PlacesOf(const TTrafficSample &sample);
    std::int32_t ConversationOf(const TTrafficSample &sample, bool &aToB);
    std::int32_t PortConversationOf(const TTrafficSample &sample, bool &aToB);
    std::int32_t EndpointOf(const TNetAddress &address, std::int64_t timestampUs);
    std::int32_t ProtocolOf(std::uint8_t protocol, std::int64_t timestampUs);

    std::vector<TConversation> conversations_;
    std::vector<TConversation> portConversations_;
    std::vector<TEndpoint> endpoints_;
    std::vector<TProtocolTraffic> protocols_;
    TKeyIndex conversationIndex_;
    TKeyIndex portConversationIndex_;
    TKeyIndex endpointIndex_;
    std::array<std::int16_t, 256> protocolIndex_ = MakeProtocolIndex();
    TTrafficHistory history_;
    TTrafficCount total_;
    TTrafficSpan span_;

    bool hasLast_ = false;
    TTrafficSample last_;
    TFlowPlaces lastPlaces_;

    static std::array<std::int16_t, 256> MakeProtocolIndex();
};
