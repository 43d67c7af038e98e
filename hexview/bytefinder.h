// SPDX-License-Identifier: MIT
#pragma once

#include "bytestore.h"
#include "translation.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// A search for a run of bytes through a byte store, forward or backward from a position,
// wrapping once at the end of the data. It reads the store a chunk at a time (memory stays at
// one chunk whatever the data's size) and works in steps of a bounded number of positions,
// so that a caller can leave its event loop running between steps and stop a long search.
class TByteFinder
{
public:
    // The bytes to find: each a value, or -1 for any byte. Bytes are compared through `Keys`,
    // which gives equal keys to bytes that count as the same (the byte itself, or its
    // character folded to one case).
    struct Pattern
    {
        std::vector<int> Bytes;
        std::array<int, 256> Keys{};
    };
    enum class Outcome { Running, Found, NotFound };

    static constexpr qint64 ChunkSize = 1 << 20;

    // "45 00 ?? 28": pairs of digits, "??" for any byte, blanks between bytes allowed.
    // Nothing, with the reason in Spanish, for anything else.
    static std::optional<Pattern> HexPattern(const QString &text, QString *reason);
    // Characters in the character set; with ignoreCase, upper and lower case count as one.
    static std::optional<Pattern> TextPattern(const QString &text,
                                              TTranslationType translation,
                                              bool ignoreCase,
                                              QString *reason);

    // A search of `size` bytes whose first candidate is `from` (clamped into the data); a
    // forward search goes on at 0 after the end, a backward one at the end after 0, until it
    // comes back to `from`.
    void Start(Pattern pattern, qint64 from, bool forward, qint64 size);
    // Tries up to `budget` more start positions.
    Outcome Step(const TByteStore &store, qint64 budget);
    bool Running() const { return running_; }
    bool Forward() const { return forward_; }
    void Stop() { running_ = false; }
    qint64 Match() const { return match_; }
    // The pattern of the last search started, for the next one; nothing before the first.
    const std::optional<Pattern> &LastPattern() const { return pattern_; }
    // The search went past the end (or the start) of the data before it found its match or
    // gave up.
    bool Wrapped() const { return wrapped_; }

private:
    // Searches the start positions first..last (forward: rising) in the chunk read from the
    // store; -1 when none matches.
    qint64 Scan(const TByteStore &store, qint64 first, qint64 last, bool forward);
    bool MatchesAt(const unsigned char *data) const;

    std::optional<Pattern> pattern_;
    int anchor_ = 0; // the first pattern byte that is not "any", or -1
    qint64 size_ = 0;
    qint64 next_ = 0; // the next start position to try
    qint64 tried_ = 0;
    bool forward_ = true;
    bool wrapped_ = false;
    bool running_ = false;
    qint64 match_ = -1;
    std::vector<unsigned char> chunk_;
};
