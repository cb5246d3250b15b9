#include "platform/text/text_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/files/io_error.h"
#include "platform/files/path_case.h"

namespace platform {
namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return table;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

inline unsigned char Fold(char c) {
    return kFold[static_cast<unsigned char>(c)];
}

inline bool EqualNoCase(const char* a, const char* b, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        if (Fold(a[k]) != Fold(b[k]))
            return false;
    }
    return true;
}

// Knuth-Morris-Pratt over folded bytes, for texts where the quick scan keeps finding
// near-misses. textAt(k) and needleAt(k) give the k-th byte in search order; the result is
// the search-order index where the first match at or after start begins.
template <class TextAt, class NeedleAt>
std::size_t KmpSearch(std::size_t n, std::size_t m, std::size_t start, TextAt textAt,
                      NeedleAt needleAt) {
    std::vector<std::size_t> border(m, 0);
    for (std::size_t k = 1, b = 0; k < m; ++k) {
        while (b > 0 && Fold(needleAt(k)) != Fold(needleAt(b)))
            b = border[b - 1];
        if (Fold(needleAt(k)) == Fold(needleAt(b)))
            ++b;
        border[k] = b;
    }
    std::size_t matched = 0;
    for (std::size_t k = start; k < n; ++k) {
        const unsigned char c = Fold(textAt(k));
        while (matched > 0 && c != Fold(needleAt(matched)))
            matched = border[matched - 1];
        if (c == Fold(needleAt(matched)))
            ++matched;
        if (matched == m)
            return k + 1 - m;
    }
    return npos;
}

// How common each byte is in reply pages and PAD text, both cases of a letter together
// (higher is more common). The scan looks for the needle's two rarest bytes, so that few
// places need a closer look.
constexpr std::array<unsigned char, 256> MakeByteRank() {
    std::array<unsigned char, 256> rank{};
    for (int c = 0; c < 256; ++c)
        rank[c] = static_cast<unsigned char>(c >= 0x80 ? 40 : (c < 0x20 ? 1 : 20));
    // Most common first.
    constexpr std::string_view kCommon =
        " ETAO<>INSR\"=/HLDCUMPFG.\n\r\tWYB0V1-2_:;,K&#3459678'()XJ?QZ![]{}%+@*|$~^`\\";
    for (std::size_t k = 0; k < kCommon.size(); ++k) {
        const auto c = static_cast<unsigned char>(kCommon[k]);
        rank[c] = static_cast<unsigned char>(250 - k * 2);
        if (c >= 'A' && c <= 'Z')
            rank[c + 32] = rank[c];
    }
    return rank;
}
constexpr std::array<unsigned char, 256> kByteRank = MakeByteRank();

inline bool IsLetter(unsigned char u) {
    return (u | 0x20) >= 'a' && (u | 0x20) <= 'z';
}

// One needle byte as the vector scans test it: for a letter, OR-ing 0x20 maps exactly its two
// cases onto the small letter.
TextFinder::Probe ProbeOf(std::string_view needle, std::size_t k) {
    const auto u = static_cast<unsigned char>(needle[k]);
    const bool letter = IsLetter(u);
    return {k, static_cast<char>(letter ? 0x20 : 0), static_cast<char>(letter ? (u | 0x20) : u)};
}

// A run of starts whose two chosen bytes match somewhere: the run's first start, and a bit
// for each start that matches. A zero mask tells where the whole runs ran out.
struct Candidates {
    std::size_t start;
    std::uint64_t mask;
};

#if defined(__SSE2__)
// The first run of 16 starts from i (i, i + 16, ...) with a match, while whole runs end by end.
Candidates Next16(const char* t, std::size_t i, std::size_t end, const TextFinder::Probe& f,
                  const TextFinder::Probe& s) {
    const __m128i or1 = _mm_set1_epi8(f.orMask), want1 = _mm_set1_epi8(f.want);
    const __m128i or2 = _mm_set1_epi8(s.orMask), want2 = _mm_set1_epi8(s.want);
    for (; i + 16 <= end; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + f.offset));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + s.offset));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, or1), want1),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, or2), want2))));
        if (mask != 0)
            return {i, mask};
    }
    return {i, 0};
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVOLEN_HAVE_AVX2_SCAN 1
// The same 64 starts at a time, for processors with AVX2.
__attribute__((target("avx2"))) Candidates Next64Avx2(const char* t, std::size_t i, std::size_t end,
                                                      const TextFinder::Probe& f,
                                                      const TextFinder::Probe& s) {
    const __m256i or1 = _mm256_set1_epi8(f.orMask), want1 = _mm256_set1_epi8(f.want);
    const __m256i or2 = _mm256_set1_epi8(s.orMask), want2 = _mm256_set1_epi8(s.want);
    for (; i + 64 <= end; i += 64) {
        const auto* a = reinterpret_cast<const __m256i*>(t + i + f.offset);
        const auto* b = reinterpret_cast<const __m256i*>(t + i + s.offset);
        const __m256i lo =
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(a), or1), want1),
                             _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(b), or2), want2));
        const __m256i hi = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(a + 1), or1), want1),
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(b + 1), or2), want2));
        const __m256i any = _mm256_or_si256(lo, hi);
        if (_mm256_testz_si256(any, any))
            continue;
        return {i,
                static_cast<std::uint32_t>(_mm256_movemask_epi8(lo)) |
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hi)))
                        << 32};
    }
    return {i, 0};
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

TextFinder::TextFinder(std::string_view text, std::string_view needle)
    : text_(text), needle_(needle) {
    const std::size_t m = needle.size();
    if (m == 0 || m > text.size())
        return;
    end_ = text.size() - m + 1;
    plainByte_ = m == 1 && !IsLetter(static_cast<unsigned char>(needle[0]));
    // The two rarest bytes pick the places worth a closer look.
    std::size_t a = 0, b = 0;
    for (std::size_t k = 1; k < m; ++k) {
        const unsigned char r = kByteRank[static_cast<unsigned char>(needle[k])];
        if (r < kByteRank[static_cast<unsigned char>(needle[a])]) {
            b = a;
            a = k;
        } else if (b == a || r < kByteRank[static_cast<unsigned char>(needle[b])]) {
            b = k;
        }
    }
    first_ = ProbeOf(needle, std::min(a, b));
    second_ = ProbeOf(needle, std::max(a, b));
}

void TextFinder::Restart(std::size_t from) {
    began_ = scanned_ = blockStart_ = from;
    block_ = 0;
    verifyCost_ = 0;
    started_ = true;
}

std::size_t TextFinder::NextCandidate() {
    const char* t = text_.data();
    for (;;) {
        if (block_ != 0) {
            const std::size_t s = blockStart_ + static_cast<std::size_t>(__builtin_ctzll(block_));
            block_ &= block_ - 1;
            return s;
        }
        Candidates next{scanned_, 0};
#if defined(TARVOLEN_HAVE_AVX2_SCAN)
        if (next.start + 64 <= end_ && HasAvx2()) {
            next = Next64Avx2(t, next.start, end_, first_, second_);
            if (next.mask != 0) {
                blockStart_ = next.start;
                block_ = next.mask;
                scanned_ = next.start + 64;
                continue;
            }
        }
#endif
#if defined(__SSE2__)
        next = Next16(t, next.start, end_, first_, second_);
        if (next.mask != 0) {
            blockStart_ = next.start;
            block_ = next.mask;
            scanned_ = next.start + 16;
            continue;
        }
#endif
        for (std::size_t s = next.start; s < end_; ++s) {
            if (static_cast<char>(t[s + first_.offset] | first_.orMask) == first_.want &&
                static_cast<char>(t[s + second_.offset] | second_.orMask) == second_.want) {
                scanned_ = s + 1;
                return s;
            }
        }
        scanned_ = end_;
        return npos;
    }
}

std::size_t TextFinder::Find(std::size_t from) {
    if (from >= end_)
        return npos;
    const char* t = text_.data();
    if (plainByte_) {
        // A byte without cases is what memchr finds.
        const void* at = std::memchr(t + from, needle_[0], end_ - from);
        return at == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(at) - t);
    }
    // The starts from the last place asked for up to its answer hold no other occurrence.
    if (started_ && from >= askedFrom_ && (answer_ == npos || from <= answer_))
        return answer_;
    if (!started_ || from < askedFrom_) {
        Restart(from);
    } else if (from >= scanned_) {
        scanned_ = blockStart_ = from;
        block_ = 0;
    } else if (from > blockStart_) {
        // The candidates of the block before from are passed over.
        const std::size_t skip = from - blockStart_;
        block_ &= skip >= 64 ? 0 : ~((std::uint64_t{1} << skip) - 1);
    }
    askedFrom_ = from;
    answer_ = Search(from);
    return answer_;
}

std::size_t TextFinder::Search(std::size_t from) {
    const std::size_t m = needle_.size();
    const char* t = text_.data();
    const char* p = needle_.data();
    const auto automaton = [&](std::size_t start) {
        return KmpSearch(
            text_.size(), m, start, [t](std::size_t k) { return t[k]; },
            [p](std::size_t k) { return p[k]; });
    };
    if (byAutomaton_)
        return automaton(from);
    for (;;) {
        const std::size_t s = NextCandidate();
        if (s == npos)
            return npos;
        if (EqualNoCase(t + s, p, m))
            return s;
        // Many near-misses: Knuth-Morris-Pratt reads the rest once.
        verifyCost_ += m;
        if (verifyCost_ > 4 * (scanned_ - began_) + 4096) {
            byAutomaton_ = true;
            return automaton(s + 1);
        }
    }
}

namespace {

// 0-based start of the first occurrence at or after from, ignoring case; npos when none.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
    return TextFinder(text, needle).Find(from);
}

// 0-based start of the occurrence that starts furthest right; npos when none.
std::size_t FindLastNoCase(std::string_view text, std::string_view needle) {
    const std::size_t n = text.size();
    const std::size_t m = needle.size();
    if (m == 0 || m > n)
        return npos;
    const char* t = text.data();
    const char* p = needle.data();
    const unsigned char f = Fold(p[0]);
    std::size_t verifyCost = 0;
    for (std::size_t s = n - m + 1; s-- > 0;) {
        if (Fold(t[s]) != f)
            continue;
        if (EqualNoCase(t + s + 1, p + 1, m - 1))
            return s;
        verifyCost += m;
        if (verifyCost > 4 * (n - m + 1 - s) + 4096) {
            // Search the reversed text for the reversed needle; starts from s upward are done.
            const std::size_t k = KmpSearch(
                n, m, n - s - m + 1, [t, n](std::size_t j) { return t[n - 1 - j]; },
                [p, m](std::size_t j) { return p[m - 1 - j]; });
            return k == npos ? npos : n - k - m;
        }
    }
    return npos;
}

QuotedValue QuotedValueAt(std::string_view text, std::size_t markerPos, std::size_t markerSize) {
    QuotedValue result;
    if (markerPos == npos)
        return result;
    result.ValueFound = true;
    const std::string_view rest = text.substr(markerPos + markerSize);
    bool inQuotes = false;
    int quotes = 0;
    for (const char c : rest) {
        if (c == '<' || c == '>')
            break;
        if (c == '"' || c == '\'') {
            if (inQuotes) {
                inQuotes = false;
            } else if (!result.Value.empty()) {
                break;
            } else {
                inQuotes = true;
            }
            if (++quotes == 2 || !inQuotes)
                break;
            continue;
        }
        result.Value += c;
    }
    return result;
}

}  // namespace

bool TextContainsNoCase(std::string_view text, std::string_view needle) {
    if (text.empty())
        return false;
    if (needle.empty())
        return true;
    return FindNoCase(text, needle) != npos;
}

std::string TextBeforeMarker(std::string_view text, std::string_view marker) {
    const std::size_t pos = FindNoCase(text, marker);
    if (pos == npos)
        return {};
    return std::string(text.substr(0, pos + 1));
}

std::string CopyFromMatch(std::string_view text, std::string_view marker) {
    const std::size_t pos = FindNoCase(text, marker);
    if (pos == npos)
        return {};
    return std::string(text.substr(pos));
}

std::string CopyBeforeLastMatch(std::string_view text, std::string_view marker) {
    const std::size_t pos = FindLastNoCase(text, marker);
    if (pos == npos)
        return {};
    return std::string(text.substr(0, pos));
}

std::string LookupParallel(const Lines& keys, const Lines& values, std::string_view key) {
    for (std::size_t i = keys.size(); i-- > 0;) {
        const std::string& k = keys[i];
        if (k.size() == key.size() && EqualNoCase(k.data(), key.data(), k.size())) {
            return i < values.size() ? values[i] : std::string();
        }
    }
    return {};
}

bool ListContains(const Lines& list, std::string_view text) {
    for (const std::string& item : list) {
        if (item == text)
            return true;
    }
    return false;
}

QuotedValue ExtractQuotedAfter(std::string_view text, std::string_view marker) {
    return QuotedValueAt(text, FindNoCase(text, marker), marker.size());
}

QuotedValue ExtractQuotedBeforeLast(std::string_view text, std::string_view marker) {
    return QuotedValueAt(text, FindLastNoCase(text, marker), marker.size());
}

namespace {

// How a match walks the page after its first byte: markup and lone ">" are passed over, and
// blanks and CRs after a blank. The reading state at each byte is whether it is inside a tag
// and whether the last byte kept was a blank; a walk from any start is in "outside a tag"
// after its first byte, with the blank state that byte gives.
struct ReadingState {
    bool inTag = false;
    bool afterBlank = false;
};

// Reads the page from q in the given state and gives onByte the position of each byte kept,
// until onByte returns false or the page ends.
template <class OnByte>
void ReadPage(std::string_view page, std::size_t q, ReadingState state, OnByte onByte) {
    for (; q < page.size(); ++q) {
        const char c = page[q];
        if (state.inTag) {
            state.inTag = c != '>';
        } else if (c == '<') {
            state.inTag = true;
        } else if (c == '>' || (state.afterBlank && (c == ' ' || c == '\r'))) {
        } else {
            state.afterBlank = c == ' ';
            if (!onByte(q))
                return;
        }
    }
}

// The marker's folded bytes with their borders, fed the page as the searches read it.
class MarkerAutomaton {
  public:
    explicit MarkerAutomaton(std::string_view marker) : border_(marker.size(), 0) {
        folded_.reserve(marker.size());
        for (char c : marker)
            folded_.push_back(static_cast<char>(Fold(c)));
        for (std::size_t k = 1, b = 0; k < folded_.size(); ++k) {
            while (b > 0 && folded_[k] != folded_[b])
                b = border_[b - 1];
            if (folded_[k] == folded_[b])
                ++b;
            border_[k] = b;
        }
    }

    // One more byte; true when the marker is complete with it.
    bool Feed(char c) {
        const char f = static_cast<char>(Fold(c));
        if (state_ == folded_.size())
            state_ = border_[state_ - 1];
        while (state_ > 0 && folded_[state_] != f)
            state_ = border_[state_ - 1];
        if (folded_[state_] == f)
            ++state_;
        return state_ == folded_.size();
    }

  private:
    std::string folded_;
    std::vector<std::size_t> border_;
    std::size_t state_ = 0;
};

// The match from an other start, read no further than limit: whether it holds, fails, or is
// still open at the limit; at is the last byte read (the match's last byte when it holds).
enum class Walk { kHolds, kFails, kOpen };

Walk WalkFrom(std::string_view page, std::string_view marker, std::size_t start, std::size_t limit,
              std::size_t& at) {
    const std::size_t end = std::min(limit, page.size());
    std::size_t j = 1;
    bool inTag = false, afterBlank = page[start] == ' ';
    for (at = start + 1; at < end; ++at) {
        const char c = page[at];
        if (inTag) {
            inTag = c != '>';
        } else if (c == '<') {
            inTag = true;
        } else if (c == '>' || (afterBlank && (c == ' ' || c == '\r'))) {
        } else if (Fold(c) != Fold(marker[j])) {
            return Walk::kFails;
        } else {
            afterBlank = c == ' ';
            if (++j == marker.size())
                return Walk::kHolds;
        }
    }
    --at;
    return end == page.size() ? Walk::kFails : Walk::kOpen;
}

// The first match read from the page's start. A match from a start that this reading keeps
// sees exactly the bytes kept after it, so all those starts are matched in one pass. The
// other starts (inside markup, a "<" or ">", a CR after a blank) see a page of their own: each
// is walked on its own while the walks stay cheap, and the first other start not decided so
// is told, for the backward reading. A blank after a blank reads like the blank it follows
// and is no other start.
struct ForwardMatch {
    std::size_t start = npos;
    std::size_t last = npos;  // the last matched byte
    std::size_t openFrom = npos;
};

ForwardMatch FirstForwardMatch(std::string_view page, std::string_view marker) {
    const std::size_t m = marker.size();
    const unsigned char first = Fold(marker[0]);
    MarkerAutomaton automaton(marker);
    std::vector<std::size_t> kept(m);  // page positions of the last kept bytes, a ring
    std::size_t count = 0;
    ForwardMatch other;         // the first other start that holds
    std::size_t settledAt = 0;  // kept matches that end before this count start before it
    std::size_t openFrom = npos, walked = 0;
    bool inTag = false, afterBlank = false;
    for (std::size_t q = 0; q < page.size(); ++q) {
        const char c = page[q];
        bool keep = false, repeatsBlank = false;
        if (inTag) {
            inTag = c != '>';
        } else if (c == '<') {
            inTag = true;
        } else if (c == '>') {
        } else if (afterBlank && (c == ' ' || c == '\r')) {
            repeatsBlank = c == ' ';
        } else {
            keep = true;
        }
        if (!keep) {
            if (other.start == npos && openFrom == npos && !repeatsBlank && Fold(c) == first) {
                // Walks may read about twice the page so far before the backward reading
                // takes over.
                const std::size_t budget = 2 * q + 4096;
                const std::size_t limit = q + 1 + (budget > walked ? budget - walked : 0);
                std::size_t last = q;
                const Walk walk = WalkFrom(page, marker, q, limit, last);
                walked += last + 1 - q;
                if (walk == Walk::kHolds) {
                    other = {q, last, npos};
                    settledAt = count + m;
                } else if (walk == Walk::kOpen) {
                    openFrom = q;
                }
            }
            continue;
        }
        afterBlank = c == ' ';
        kept[count % m] = q;
        ++count;
        const bool complete = automaton.Feed(c);
        if (other.start != npos && count >= settledAt)
            return other;
        if (complete)
            return {kept[(count - m) % m], q, openFrom};
    }
    if (other.start != npos)
        return other;
    return {npos, npos, openFrom};
}

// The reading from every start at once, from the page's end backwards. Four readings pass
// each byte (inside a tag or not, after a blank or not); each carries the state of the
// reversed marker's automaton over the bytes it keeps from there to the end, which is the
// longest end of the marker that those bytes begin with. A start matches when its first
// byte does and the reading after it begins with the rest of the marker, so every start is
// decided with one step per byte, whatever the page's markup or the marker's length.
class BackwardReading {
  public:
    // Whether the reading's table stays small: a marker from a site script can be of any
    // length, and its table grows with its length times its distinct bytes.
    static bool Fits(std::string_view marker) {
        std::array<bool, 256> seen{};
        std::size_t classes = 1;
        for (const char c : marker) {
            const unsigned char f = Fold(c);
            if (!seen[f]) {
                seen[f] = true;
                ++classes;
            }
        }
        return (marker.size() + 1) * classes <= kMaxTableEntries;
    }

    explicit BackwardReading(std::string_view marker) : m_(marker.size()), first_(Fold(marker[0])) {
        // Byte classes: each folded byte of the marker, and one for every other byte.
        std::string reversed;
        for (std::size_t k = m_; k-- > 0;)
            reversed.push_back(static_cast<char>(Fold(marker[k])));
        for (char c : reversed) {
            const auto f = static_cast<unsigned char>(c);
            if (classOf_[f] == 0)
                classOf_[f] = classes_++;
        }
        for (int c = 'a'; c <= 'z'; ++c)
            classOf_[c] = classOf_[c - 32];
        // The automaton of the reversed marker, with a row for each matched length.
        next_.assign((m_ + 1) * classes_, 0);
        next_[Class(reversed[0])] = 1;
        std::size_t border = 0;
        for (std::size_t j = 1; j <= m_; ++j) {
            std::copy_n(next_.begin() + static_cast<std::ptrdiff_t>(border * classes_), classes_,
                        next_.begin() + static_cast<std::ptrdiff_t>(j * classes_));
            if (j < m_) {
                next_[j * classes_ + Class(reversed[j])] = static_cast<std::uint32_t>(j + 1);
                border = next_[border * classes_ + Class(reversed[j])];
            }
        }
        // A state is kept as the start of its row, which saves a multiplication per byte.
        for (std::uint32_t& state : next_)
            state *= static_cast<std::uint32_t>(classes_);
        restRow_ = static_cast<std::uint32_t>((m_ - 1) * classes_);
        // The whole marker's longest border is one byte shorter only for a run of one byte,
        // and then a reading that begins with the whole marker begins with its rest too.
        wholeRow_ = border == m_ - 1 ? static_cast<std::uint32_t>(m_ * classes_) : restRow_;
    }

    // The states at position q, for the page from there on.
    struct Level {
        std::uint32_t in[2] = {0, 0};   // inside a tag; index: after a blank
        std::uint32_t out[2] = {0, 0};  // outside
    };

    // The states at the page's end: nothing is kept there.
    static Level AtEnd() { return {}; }

    // The states at q, each from the bytes its reading keeps from q on (only the first m
    // count).
    Level At(std::string_view page, std::size_t q) const {
        Level level;
        std::vector<char> bytes;
        for (const bool inTag : {false, true}) {
            for (const bool afterBlank : {false, true}) {
                bytes.clear();
                ReadPage(page, q, {inTag, afterBlank}, [&](std::size_t k) {
                    bytes.push_back(page[k]);
                    return bytes.size() < m_;
                });
                std::uint32_t state = 0;
                for (std::size_t k = bytes.size(); k-- > 0;)
                    state = next_[state + Class(bytes[k])];
                (inTag ? level.in : level.out)[afterBlank] = state;
            }
        }
        return level;
    }

    // Reads the page back from hi (whose states are given) down to lo: the start nearest lo
    // that holds when nearestLo, else the one nearest hi; npos when none does.
    std::size_t Read(std::string_view page, std::size_t lo, std::size_t hi, Level level,
                     bool nearestLo) const {
        std::uint32_t in0 = level.in[0], in1 = level.in[1];
        std::uint32_t out0 = level.out[0], out1 = level.out[1];
        std::size_t found = npos;
        for (std::size_t q = hi; q-- > lo;) {
            const char c = page[q];
            const bool blank = c == ' ';
            const std::uint32_t after = blank ? out1 : out0;
            if (Fold(c) == first_ && (after == restRow_ || after == wholeRow_)) {
                found = q;
                if (!nearestLo)
                    return found;
            }
            // Markup and lone ">" keep nothing; a kept byte steps the automaton.
            const std::uint32_t kept = next_[after + Class(c)];
            const bool lt = c == '<', gt = c == '>';
            const bool skipsAfterBlank = blank || c == '\r';
            const std::uint32_t newOut0 = lt ? in0 : (gt ? out0 : kept);
            const std::uint32_t newOut1 = lt ? in1 : (gt || skipsAfterBlank ? out1 : kept);
            in0 = gt ? out0 : in0;
            in1 = gt ? out1 : in1;
            out0 = newOut0;
            out1 = newOut1;
        }
        return found;
    }

  private:
    static constexpr std::size_t kMaxTableEntries = std::size_t{1} << 22;  // 16 MB

    std::size_t Class(char c) const { return classOf_[static_cast<unsigned char>(c)]; }

    std::size_t m_;
    unsigned char first_;
    std::array<std::uint32_t, 256> classOf_{};
    std::size_t classes_ = 1;
    std::vector<std::uint32_t> next_;  // by row start plus byte class: the next row start
    std::uint32_t restRow_ = 0;        // the state of a reading that begins with the rest
    std::uint32_t wholeRow_ = 0;       // another such state, or restRow_ again
};

// The last byte of the match from start, which is known to hold.
std::size_t MatchLast(std::string_view page, std::size_t start, std::size_t markerSize) {
    std::size_t last = start, left = markerSize - 1;
    ReadPage(page, start + 1, {false, page[start] == ' '}, [&](std::size_t k) {
        last = k;
        return --left > 0;
    });
    return last;
}

// The start in [lo, hi) nearest lo (or hi) whose walk holds, each walked on its own: for the
// markers too large for the backward reading's table.
std::size_t WalkEveryStart(std::string_view page, std::string_view marker, std::size_t lo,
                           std::size_t hi, bool nearestLo) {
    const unsigned char first = Fold(marker[0]);
    for (std::size_t k = 0; k < hi - lo; ++k) {
        const std::size_t q = nearestLo ? lo + k : hi - 1 - k;
        std::size_t last = q;
        if (Fold(page[q]) == first && WalkFrom(page, marker, q, page.size(), last) == Walk::kHolds)
            return q;
    }
    return npos;
}

}  // namespace

std::size_t SmartFindTextEnd(std::string_view page, std::string_view marker) {
    if (marker.empty())
        return npos;
    // A one-byte marker is complete at its own byte, like a longer marker at its last.
    if (marker.size() == 1) {
        const std::size_t at = FindNoCase(page, marker);
        return at == npos ? npos : at + 1;
    }
    const ForwardMatch kept = FirstForwardMatch(page, marker);
    const std::size_t before = kept.start == npos ? page.size() : kept.start;
    if (kept.openFrom != npos && kept.openFrom < before) {
        // Some other start before the first match found may hold: the backward reading over
        // the page up to that match decides them all.
        std::size_t start = npos;
        if (BackwardReading::Fits(marker)) {
            const BackwardReading reading(marker);
            start = reading.Read(
                page, kept.openFrom, before,
                before == page.size() ? BackwardReading::AtEnd() : reading.At(page, before), true);
        } else {
            start = WalkEveryStart(page, marker, kept.openFrom, before, true);
        }
        if (start != npos)
            return MatchLast(page, start, marker.size()) + 1;
    }
    return kept.last == npos ? npos : kept.last + 1;
}

std::size_t SmartFindTextBeforeStart(std::string_view page, std::string_view marker) {
    if (marker.empty())
        return npos;
    if (marker.size() == 1)
        return FindLastNoCase(page, marker);
    if (!BackwardReading::Fits(marker))
        return WalkEveryStart(page, marker, 0, page.size(), false);
    const BackwardReading reading(marker);
    return reading.Read(page, 0, page.size(), BackwardReading::AtEnd(), false);
}

std::string SmartFindText(std::string_view page, std::string_view marker) {
    const std::size_t end = SmartFindTextEnd(page, marker);
    return end == npos ? std::string() : std::string(page.substr(end));
}

std::string SmartFindTextBefore(std::string_view page, std::string_view marker) {
    const std::size_t start = SmartFindTextBeforeStart(page, marker);
    return start == npos ? std::string() : std::string(page.substr(0, start));
}

std::size_t FindTextNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    return FindNoCase(text, needle, from);
}

std::size_t FindLastTextNoCase(std::string_view text, std::string_view needle) {
    return FindLastNoCase(text, needle);
}

bool IsPadFile(const std::filesystem::path& path) {
    const std::string bytes = ReadFileOrThrow(path);
    std::string joined;
    joined.reserve(bytes.size());
    for (const std::string& line : SplitLines(bytes))
        joined += line;
    static constexpr std::string_view kPadTags[] = {
        "Program_Name", "Program_Version", "XML_DIZ_INFO", "Company_Name", "Primary_Download_URL"};
    for (const std::string_view tag : kPadTags) {
        if (!ContainsNoCase(joined, tag))
            return false;
    }
    return true;
}

}  // namespace platform
