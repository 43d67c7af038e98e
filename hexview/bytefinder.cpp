// SPDX-License-Identifier: MIT
#include "bytefinder.h"

#include "hextexts.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// With these keys a byte equals nothing but itself. TextPattern overwrites them when case is
// ignored.
std::array<int, 256> IdentityKeys()
{
    std::array<int, 256> keys{};
    std::iota(keys.begin(), keys.end(), 0);
    return keys;
}

} // namespace

// The digits are checked twice: joined without blanks to read the values, then word by word,
// because "4 50 0" joins to a valid "4500" although its bytes are split. The reason pointer may be
// null.
std::optional<TByteFinder::Pattern> TByteFinder::HexPattern(const QString &text, QString *reason)
{
    Pattern pattern;
    pattern.Keys = IdentityKeys();
    const QString compact = QString(text).remove(u' ').remove(u'\t');
    // The even length is what keeps at(i + 1) inside the string in the loop below.
    bool ok = compact.size() % 2 == 0 && !compact.isEmpty();
    for (qsizetype i = 0; ok && i < compact.size(); i += 2) {
        if (compact.at(i) == u'?' && compact.at(i + 1) == u'?') {
            pattern.Bytes.push_back(-1);
            continue;
        }
        const int high = HexDigitValue(compact.at(i));
        const int low = HexDigitValue(compact.at(i + 1));
        // A bad digit ends the loop, and the value pushed after it is dropped with the whole
        // pattern. For "45" the value is 4 * 16 + 5 = 69.
        ok = high >= 0 && low >= 0;
        pattern.Bytes.push_back(high * 16 + low);
    }
    // A run of blanks between the digits of one byte would merge two bytes' halves.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        ok = ok && word.size() % 2 == 0;
    if (!ok) {
        if (reason)
            *reason = QStringLiteral("Escriba bytes en hexadecimal, como 45 00 ?? 28");
        return std::nullopt;
    }
    return pattern;
}

// Translates the text to bytes once, then leaves case to the key table, so the pattern keeps the
// bytes as typed and the comparison does the folding.
std::optional<TByteFinder::Pattern> TByteFinder::TextPattern(const QString &text,
                                                             TTranslationType translation,
                                                             bool ignoreCase,
                                                             QString *reason)
{
    const auto bytes = ParseCharacterText(text, translation);
    if (!bytes) {
        if (reason)
            *reason = text.isEmpty() ? QStringLiteral("Escriba un texto")
                                     : QStringLiteral("El texto tiene caracteres que el juego de "
                                                      "caracteres no tiene");
        return std::nullopt;
    }
    Pattern pattern;
    pattern.Keys = IdentityKeys();
    if (ignoreCase) {
        // A byte's key is its character folded to one case; bytes the set shows no character
        // for keep keys of their own.
        for (int b = 0; b < 256; ++b) {
            const quint8 shown = ByteToDisplayChar(translation, 0, false, quint8(b));
            // 0x10000 + b lies above every 16-bit character code, so such a byte cannot share a
            // key with a shown character. Where the set shows 65 as "A" and 97 as "a", both get
            // key 97.
            pattern.Keys[std::size_t(b)] = shown == 0 && b != 0
                                               ? 0x10000 + b
                                               : int(AnsiToUnicode(shown).toCaseFolded().unicode());
        }
    }
    // Without the cast a signed char would turn byte 0xE9 into -23, and MatchesAt takes any
    // negative value for "any byte".
    for (char b : *bytes)
        pattern.Bytes.push_back(quint8(b));
    return pattern;
}

// Replaces whatever search was under way. The size is fixed here, so the data must keep that size
// until the search ends; after a change, start again.
void TByteFinder::Start(Pattern pattern, qint64 from, bool forward, qint64 size)
{
    pattern_ = std::move(pattern);
    anchor_ = -1;
    for (std::size_t j = 0; j < pattern_->Bytes.size(); ++j) {
        if (pattern_->Bytes[j] >= 0) {
            anchor_ = int(j);
            break;
        }
    }
    size_ = size;
    forward_ = forward;
    wrapped_ = false;
    match_ = -1;
    // The last position where the whole pattern fits: 10 bytes and a pattern of 4 give 6. It is
    // negative when the pattern is longer than the data, and the search then ends as NotFound. A
    // forward start at 20 is clamped to 7, which the first step wraps to 0.
    const qint64 lastStart = size_ - qint64(pattern_->Bytes.size());
    running_ = !pattern_->Bytes.empty() && lastStart >= 0;
    // A start past the end (forward) or before 0 (backward) is one step from it: the first
    // step wraps at once.
    next_ = forward ? std::clamp<qint64>(from, 0, std::max<qint64>(lastStart + 1, 0))
                    : std::clamp<qint64>(from, -1, std::max<qint64>(lastStart, -1));
    tried_ = 0;
}

// Progress is kept in next_ and tried_, so calls can be repeated until the result is no longer
// Running. After the end the same result comes back, and a search ended by Stop reports NotFound.
TByteFinder::Outcome TByteFinder::Step(const TByteStore &store, qint64 budget)
{
    if (!running_)
        return match_ >= 0 ? Outcome::Found : Outcome::NotFound;
    const qint64 lastStart = size_ - qint64(pattern_->Bytes.size());
    const qint64 total = lastStart + 1;
    while (budget > 0 && tried_ < total) {
        // The wrap waits until another position is really needed, so a forward search from 0 that
        // fails at the end leaves wrapped_ false.
        if (forward_ && next_ > lastStart) {
            next_ = 0;
            wrapped_ = true;
        } else if (!forward_ && next_ < 0) {
            next_ = lastStart;
            wrapped_ = true;
        }
        // Up to the end of the data, a chunk, the budget, and what is left to try.
        const qint64 room = std::min(
            {forward_ ? lastStart - next_ + 1 : next_ + 1, ChunkSize, budget, total - tried_});
        // Scan takes a rising range in both directions: backward from 100 with room for 10, it
        // gets 91 to 100.
        const qint64 first = forward_ ? next_ : next_ - room + 1;
        const qint64 last = forward_ ? next_ + room - 1 : next_;
        const qint64 found = Scan(store, first, last, forward_);
        tried_ += room;
        budget -= room;
        next_ = forward_ ? last + 1 : first - 1;
        if (found >= 0) {
            match_ = found;
            running_ = false;
            return Outcome::Found;
        }
    }
    if (tried_ >= total) {
        running_ = false;
        return Outcome::NotFound;
    }
    return Outcome::Running;
}

// The caller must provide as many readable bytes at data as the pattern has. Both sides go through
// Keys, which is how folded case matches.
bool TByteFinder::MatchesAt(const unsigned char *data) const
{
    for (std::size_t j = 0; j < pattern_->Bytes.size(); ++j) {
        const int want = pattern_->Bytes[j];
        if (want >= 0 && pattern_->Keys[data[j]] != pattern_->Keys[std::size_t(want)])
            return false;
    }
    return true;
}

// Expects first <= last <= size_ minus the pattern's length, which Step ensures. It returns the
// match nearest to where the search comes from: the lowest going forward, the highest going
// backward.
qint64 TByteFinder::Scan(const TByteStore &store, qint64 first, qint64 last, bool forward)
{
    if (anchor_ < 0) // only "any" bytes: every position matches, with nothing to read
        return forward ? first : last;
    const qint64 length = qint64(pattern_->Bytes.size());
    const qint64 count = last - first + 1;
    // The last start position needs length - 1 bytes after it, so 10 positions and a pattern of 4
    // read 13 bytes. This overlap finds matches that straddle two chunks.
    chunk_.resize(std::size_t(count + length - 1));
    store.Read(reinterpret_cast<char *>(chunk_.data()), first, qint64(chunk_.size()));
    const unsigned char *data = chunk_.data();

    // Candidates are the positions whose anchor byte has the anchor's key.
    const int key = pattern_->Keys[std::size_t(pattern_->Bytes[std::size_t(anchor_)])];
    // The anchor's own byte always qualifies, so there is at least one candidate. With exactly
    // one, memchr can skip ahead; folded case usually gives several and needs the table.
    std::array<bool, 256> candidate{};
    int candidates = 0;
    int only = 0;
    for (int b = 0; b < 256; ++b) {
        if (pattern_->Keys[std::size_t(b)] == key) {
            candidate[std::size_t(b)] = true;
            ++candidates;
            only = b;
        }
    }
    const unsigned char *anchored = data + anchor_;
    if (forward) {
        for (qint64 i = 0; i < count; ++i) {
            if (candidates == 1) {
                // The length count - i keeps a hit within the start positions of this range. If
                // the full comparison then fails, the loop's ++i moves past the hit.
                const void *hit = std::memchr(anchored + i, only, std::size_t(count - i));
                if (!hit)
                    return -1;
                i = static_cast<const unsigned char *>(hit) - anchored;
            } else if (!candidate[anchored[i]]) {
                continue;
            }
            if (MatchesAt(data + i))
                return first + i;
        }
    } else {
        for (qint64 i = count - 1; i >= 0; --i) {
            if (candidates == 1) {
                // Looks at indexes 0 to i and gives the last hit, so the backward search jumps
                // down to the next candidate.
                const void *hit = ::memrchr(anchored, only, std::size_t(i + 1));
                if (!hit)
                    return -1;
                i = static_cast<const unsigned char *>(hit) - anchored;
            } else if (!candidate[anchored[i]]) {
                continue;
            }
            if (MatchesAt(data + i))
                return first + i;
        }
    }
    return -1;
}
