// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

// Where each frame of a pcap or pcapng file lies in the file, worked out from the file's bytes
// as they are read, so that a list can keep the place of a datagram instead of its bytes.
// libpcap reads and decodes the file (time stamps, link types, byte order); this class only
// follows the framing beside it: the pcap file header and record headers, or the pcapng blocks
// with each section's byte order. Packet records (pcap records; pcapng Enhanced, Simple and
// obsolete Packet Blocks) are numbered from 0 in file order, which is the order in which
// libpcap delivers them when no filter is set.
//
// Feed it every byte of the file in order, from the first; Take then answers for the frames
// libpcap delivers. Bytes it cannot follow (not a capture file, a block length that cannot
// be) end the following: Take answers nothing from then on, and the caller keeps such frames'
// bytes some other way. No thread of its own; one thread feeds and takes.
class TRecordLocator
{
public:
    struct TPlace
    {
        std::uint64_t Frame = 0;
        std::uint64_t DataOffset = 0;     // the frame's first byte in the file
        std::uint32_t Room = 0;           // bytes of frame data the record holds, at most
        std::uint32_t OriginalLength = 0; // the frame's length on the wire, as the record says
    };

    void Feed(const std::uint8_t *bytes, std::size_t count);

    // The place of the frame numbered `frame`, forgetting those before it; nothing when the
    // bytes did not show that frame (yet), or could not be followed.
    std::optional<TPlace> Take(std::uint64_t frame);

    bool Failed() const { return state_ == TState::Failed; }
    // Places worked out and not yet taken.
    std::size_t Pending() const { return places_.size(); }

private:
    enum class TState { Magic, PcapHeader, PcapRecord, Block, Failed };

    void Parse();
    void ParseMagic();
    void ParsePcapRecord();
    void ParseBlock();
    std::uint32_t Word(std::size_t at) const;
    void Need(std::size_t bytes);
    void Skip(std::uint64_t bytes);
    void Fail();

    TState state_ = TState::Magic;
    std::uint8_t header_[32] = {};
    std::size_t have_ = 0;
    std::size_t need_ = 4;
    std::uint64_t skip_ = 0;
    std::uint64_t offset_ = 0; // bytes fed so far
    bool swapped_ = false;     // the file's (or the section's) byte order is not the host's
    std::size_t recordHeader_ = 16;
    std::uint16_t versionMinor_ = 4; // of a pcap file
    std::uint64_t nextFrame_ = 0;
    std::deque<TPlace> places_;
};
