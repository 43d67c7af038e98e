// SPDX-License-Identifier: MIT
#include "traffictotals.h"

#include <algorithm>
#include <utility>

namespace {

// Counts each sample into running totals. Add asks PlacesOf where the sample's records are; the
// lookup methods behind it find or append them, and Add then counts the bytes and extends the time
// spans there. A place is an index into a vector, so the places kept from the last flow hold as
// long as records are only appended. The hash helpers give both directions of a flow one key.
std::uint32_t Mix(std::uint64_t value)
{
    value = (value ^ (value >> 31)) * 0x94D049BB133111EBULL;
    return std::uint32_t(value ^ (value >> 32));
}

// The same for both orders of the two ends: the smaller end first.
std::uint32_t PairHash(std::size_t first, std::size_t second)
{
    if (first > second)
        std::swap(first, second);
    // The multiplier keeps pairs with the same sum apart: 1 and 4 give Mix another input than 2
    // and 3.
    return Mix(std::uint64_t(first) * 0x9E3779B97F4A7C15ULL + second);
}

} // namespace

std::array<std::int16_t, 256> TTrafficTotals::MakeProtocolIndex()
{
    std::array<std::int16_t, 256> index{};
    // 0 is a valid place, so -1 marks a protocol not seen yet.
    index.fill(-1);
    return index;
}

void TTrafficTotals::Add(const TTrafficSample &sample)
{
    TFlowPlaces places;
    if (hasLast_ && sample.SameFlow(last_)) {
        places = lastPlaces_;
    } else {
        places = PlacesOf(sample);
        // In a run of one flow, last_ stays the run's first sample; the later ones are compared
        // with it and reuse its places.
        last_ = sample;
        lastPlaces_ = places;
        hasLast_ = true;
    }
    const std::int64_t time = sample.TimestampUs;
    // PlacesOf has appended any new record by now, so no vector grows while these references are
    // in use.
    TConversation &conversation = conversations_[std::size_t(places.Conversation)];
    (places.ConversationAToB ? conversation.AToB : conversation.BToA).Add(sample.Bytes);
    conversation.Span.Extend(time);
    if (places.PortConversation >= 0) {
        TConversation &ports = portConversations_[std::size_t(places.PortConversation)];
        (places.PortConversationAToB ? ports.AToB : ports.BToA).Add(sample.Bytes);
        ports.Span.Extend(time);
    }
    TEndpoint &source = endpoints_[std::size_t(places.Source)];
    source.Sent.Add(sample.Bytes);
    source.Span.Extend(time);
    TEndpoint &destination = endpoints_[std::size_t(places.Destination)];
    destination.Received.Add(sample.Bytes);
    destination.Span.Extend(time);
    TProtocolTraffic &protocol = protocols_[std::size_t(places.Protocol)];
    protocol.Count.Add(sample.Bytes);
    protocol.Span.Extend(time);
    history_.Add(time, sample.Bytes);
    // Tested before total_ counts this sample: the first one has no span to extend and must start
    // it.
    if (total_.Datagrams == 0)
        span_.Start(time);
    else
        span_.Extend(time);
    total_.Add(sample.Bytes);
}

TTrafficTotals::TFlowPlaces TTrafficTotals::PlacesOf(const TTrafficSample &sample)
{
    TFlowPlaces places;
    places.Conversation = ConversationOf(sample, places.ConversationAToB);
    if (sample.HasPorts)
        places.PortConversation = PortConversationOf(sample, places.PortConversationAToB);
    // The source is listed before the destination when both are new.
    places.Source = EndpointOf(sample.Source, sample.TimestampUs);
    places.Destination = EndpointOf(sample.Destination, sample.TimestampUs);
    places.Protocol = ProtocolOf(sample.Protocol, sample.TimestampUs);
    return places;
}

std::int32_t TTrafficTotals::ConversationOf(const TTrafficSample &sample, bool &aToB)
{
    const TNetAddress &from = sample.Source;
    const TNetAddress &to = sample.Destination;
    const std::uint32_t hash = PairHash(from.Hash(), to.Hash());
    // Different pairs can share a hash, so a candidate's addresses are compared too, in both
    // orders.
    std::int32_t id = conversationIndex_.Find(hash, [&](std::int32_t candidate) {
        const TConversation &c = conversations_[std::size_t(candidate)];
        return (c.A == from && c.B == to) || (c.A == to && c.B == from);
    });
    if (id < 0) {
        id = std::int32_t(conversations_.size());
        TConversation conversation;
        conversation.A = from;
        conversation.B = to;
        conversation.Span.Start(sample.TimestampUs);
        conversations_.push_back(conversation);
        conversationIndex_.Insert(hash, std::uint32_t(id));
    }
    // A is the source of the record's first datagram, so a reply gives false and counts as BToA.
    // When both ends are the same address this is always true.
    aToB = conversations_[std::size_t(id)].A == from;
    return id;
}

std::int32_t TTrafficTotals::PortConversationOf(const TTrafficSample &sample, bool &aToB)
{
    const TNetAddress &from = sample.Source;
    const TNetAddress &to = sample.Destination;
    const std::uint16_t fromPort = sample.SourcePort;
    const std::uint16_t toPort = sample.DestinationPort;
    // A datagram from port 1000 to port 53 and its reply give PairHash the same two ends swapped,
    // hence one hash. The protocol is added because TCP and UDP between the same ends are separate
    // records.
    const std::uint32_t hash = Mix(
        PairHash(from.Hash() + fromPort * 0x100000001B3ULL, to.Hash() + toPort * 0x100000001B3ULL)
        + sample.Protocol);
    std::int32_t id = portConversationIndex_.Find(hash, [&](std::int32_t candidate) {
        const TConversation &c = portConversations_[std::size_t(candidate)];
        return c.Protocol == sample.Protocol
               && ((c.A == from && c.PortA == fromPort && c.B == to && c.PortB == toPort)
                   || (c.A == to && c.PortA == toPort && c.B == from && c.PortB == fromPort));
    });
    if (id < 0) {
        id = std::int32_t(portConversations_.size());
        TConversation conversation;
        conversation.A = from;
        conversation.B = to;
        conversation.Protocol = sample.Protocol;
        conversation.PortA = fromPort;
        conversation.PortB = toPort;
        conversation.Span.Start(sample.TimestampUs);
        portConversations_.push_back(conversation);
        portConversationIndex_.Insert(hash, std::uint32_t(id));
    }
    const TConversation &c = portConversations_[std::size_t(id)];
    // The port is compared as well, since both ends may have one address: with PortA 1000, a
    // datagram from that address's port 53 is BToA.
    aToB = c.A == from && c.PortA == fromPort;
    return id;
}

std::int32_t TTrafficTotals::EndpointOf(const TNetAddress &address, std::int64_t timestampUs)
{
    const std::uint32_t hash = Mix(address.Hash());
    std::int32_t id = endpointIndex_.Find(hash, [&](std::int32_t candidate) {
        return endpoints_[std::size_t(candidate)].Address == address;
    });
    if (id < 0) {
        id = std::int32_t(endpoints_.size());
        TEndpoint endpoint;
        endpoint.Address = address;
        endpoint.Span.Start(timestampUs);
        endpoints_.push_back(endpoint);
        endpointIndex_.Insert(hash, std::uint32_t(id));
    }
    return id;
}

std::int32_t TTrafficTotals::ProtocolOf(std::uint8_t protocol, std::int64_t timestampUs)
{
    // A reference into the table, so the assignment below also records the new place. If protocol
    // 17 comes first and 6 next, they get 0 and 1.
    std::int16_t &id = protocolIndex_[protocol];
    if (id < 0) {
        id = std::int16_t(protocols_.size());
        TProtocolTraffic traffic;
        traffic.Protocol = protocol;
        traffic.Span.Start(timestampUs);
        protocols_.push_back(traffic);
    }
    return id;
}

// The fresh object also resets hasLast_; otherwise the next sample of the same flow would be
// counted at places that no longer exist.
void TTrafficTotals::Clear()
{
    *this = TTrafficTotals();
}

std::size_t TTrafficTotals::AllocatedBytes() const
{
    // Capacity, not size, since a vector holds room for records still to come. protocolIndex_ lies
    // inside the object and is left out.
    return conversations_.capacity() * sizeof(TConversation)
           + portConversations_.capacity() * sizeof(TConversation)
           + endpoints_.capacity() * sizeof(TEndpoint)
           + protocols_.capacity() * sizeof(TProtocolTraffic) + conversationIndex_.AllocatedBytes()
           + portConversationIndex_.AllocatedBytes() + endpointIndex_.AllocatedBytes()
           + history_.AllocatedBytes();
}
