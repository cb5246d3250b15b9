#include "platform/text_search.h"

#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/io_error.h"
#include "platform/path_case.h"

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

#if defined(__SSE2__)
// Tests 16 bytes at once against one needle byte ignoring case.
class ByteMatcher {
  public:
    explicit ByteMatcher(char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool letter = (u | 0x20) >= 'a' && (u | 0x20) <= 'z';
        // For a letter, OR-ing 0x20 maps exactly its two cases onto the small letter.
        orMask_ = _mm_set1_epi8(static_cast<char>(letter ? 0x20 : 0));
        want_ = _mm_set1_epi8(static_cast<char>(letter ? (u | 0x20) : u));
    }
    unsigned Match(const char* at) const {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, orMask_), want_)));
    }

  private:
    __m128i orMask_;
    __m128i want_;
};
#endif

// 0-based start of the first occurrence at or after from, ignoring case; npos when none.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
    const std::size_t n = text.size();
    const std::size_t m = needle.size();
    if (m == 0 || m > n || from > n - m)
        return npos;
    const std::size_t last = n - m;
    const char* t = text.data();
    const char* p = needle.data();
    std::size_t i = from;
#if defined(__SSE2__)
    const bool twoBytes = m >= 2;
    const std::size_t checked = twoBytes ? 2 : 1;
    const ByteMatcher first(p[0]);
    const ByteMatcher second(twoBytes ? p[1] : p[0]);
    std::size_t verifyCost = 0;
    while (i + 16 <= last + 1) {
        unsigned mask = first.Match(t + i);
        if (twoBytes)
            mask &= second.Match(t + i + 1);
        while (mask != 0) {
            const std::size_t s = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (EqualNoCase(t + s + checked, p + checked, m - checked))
                return s;
            verifyCost += m;
            mask &= mask - 1;
        }
        i += 16;
        if (verifyCost > 4 * (i - from) + 4096) {
            return KmpSearch(
                n, m, i, [t](std::size_t k) { return t[k]; }, [p](std::size_t k) { return p[k]; });
        }
    }
#endif
    const unsigned char f = Fold(p[0]);
    for (; i <= last; ++i) {
        if (Fold(t[i]) == f && EqualNoCase(t + i + 1, p + 1, m - 1))
            return i;
    }
    return npos;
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

// Matches the marker from a start byte as a reader sees the page. Runs of bytes that a walk
// passes over (the inside of a tag, spaces after a space) are found through a remembered
// span, so walks from neighbouring starts never scan the same stretch again.
class PageWalker {
  public:
    PageWalker(std::string_view page, std::string_view marker) : page_(page), marker_(marker) {}

    // Index of the page byte that completes the match from start, or npos.
    std::size_t MatchFrom(std::size_t start) {
        const std::size_t n = page_.size();
        const std::size_t m = marker_.size();
        // A one-byte marker is complete at its own byte, like a longer marker at its last.
        if (m == 1)
            return start;
        std::size_t j = 1;
        std::size_t q = start + 1;
        while (q < n) {
            const char c = page_[q];
            if (c == '<') {
                q = Skip(tag_, q + 1, [](char b) { return b == '>'; });
                if (q >= n)
                    return npos;
                ++q;
                continue;
            }
            if (c == '>') {
                ++q;
                continue;
            }
            if (marker_[j - 1] == ' ' && (c == ' ' || c == '\r')) {
                q = Skip(blank_, q, [](char b) { return b != ' ' && b != '\r'; });
                continue;
            }
            if (Fold(c) != Fold(marker_[j]))
                return npos;
            if (++j == m)
                return q;
            ++q;
        }
        return npos;
    }

  private:
    // No stop byte lies in [lo, hi); hi is a stop byte or the page end.
    struct Span {
        bool known = false;
        std::size_t lo = 0;
        std::size_t hi = 0;
    };

    // The first stop byte at or after q, or the page end.
    template <class Stop>
    std::size_t Skip(Span& span, std::size_t q, Stop stop) {
        if (span.known && q >= span.lo && q <= span.hi)
            return span.hi;
        const std::size_t end = span.known && q < span.lo ? span.lo : page_.size();
        std::size_t r = q;
        while (r < end && !stop(page_[r]))
            ++r;
        if (r == end && span.known && end == span.lo) {
            span.lo = q;
            return span.hi;
        }
        span = Span{true, q, r};
        return r;
    }

    std::string_view page_;
    std::string_view marker_;
    Span tag_;
    Span blank_;
};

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

// The page read from its start as a match walks it: markup and lone ">" are passed over, and
// blanks and CRs after a blank. A match from a byte that this reading keeps sees exactly the
// bytes kept after it, so all those starts are matched in one pass. The other starts (inside
// markup, a "<" or ">", a CR after a blank) see a page of their own and are walked one by one;
// a blank after a blank reads like the blank it follows.
class PageReading {
  public:
    PageReading(std::string_view page, std::string_view marker)
        : page_(page), first_(Fold(marker[0])), kept_(marker.size()), automaton_(marker) {}

    struct Match {
        std::size_t start = npos;
        std::size_t last = npos;  // the last matched byte
    };

    // Reads the page until a match is complete (stopAtFirst) or to its end; gives the first or
    // the last match among the kept starts, and marks the other starts in others.
    Match Read(bool stopAtFirst, std::vector<bool>& others) {
        Match found;
        others.assign(page_.size(), false);
        const std::size_t m = kept_.size();
        std::size_t count = 0;
        bool inTag = false, afterBlank = false;
        for (std::size_t q = 0; q < page_.size(); ++q) {
            const char c = page_[q];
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
                if (!repeatsBlank && Fold(c) == first_)
                    others[q] = true;
                continue;
            }
            afterBlank = c == ' ';
            kept_[count % m] = q;
            ++count;
            if (automaton_.Feed(c)) {
                found = {kept_[(count - m) % m], q};
                if (stopAtFirst)
                    return found;
            }
        }
        return found;
    }

    // The last start among the blanks that read like the kept blank at start.
    std::size_t LastRepeatedBlank(std::size_t start) const {
        std::size_t last = start;
        bool inTag = false;
        for (std::size_t q = start + 1; q < page_.size(); ++q) {
            const char c = page_[q];
            if (inTag) {
                inTag = c != '>';
            } else if (c == '<') {
                inTag = true;
            } else if (c == ' ') {
                last = q;
            } else if (c != '>' && c != '\r') {
                break;
            }
        }
        return last;
    }

  private:
    std::string_view page_;
    unsigned char first_;
    std::vector<std::size_t> kept_;  // page positions of the last kept bytes, a ring
    MarkerAutomaton automaton_;
};

}  // namespace

std::size_t SmartFindTextEnd(std::string_view page, std::string_view marker) {
    if (marker.empty())
        return npos;
    // A one-byte marker is complete at its own byte, like a longer marker at its last.
    if (marker.size() == 1) {
        const std::size_t at = FindNoCase(page, marker);
        return at == npos ? npos : at + 1;
    }
    PageReading reading(page, marker);
    std::vector<bool> others;
    const PageReading::Match kept = reading.Read(true, others);
    PageWalker walker(page, marker);
    const std::size_t before = kept.start == npos ? page.size() : kept.start;
    for (std::size_t p = 0; p < before; ++p) {
        if (!others[p])
            continue;
        if (const std::size_t last = walker.MatchFrom(p); last != npos)
            return last + 1;
    }
    return kept.last == npos ? npos : kept.last + 1;
}

std::size_t SmartFindTextBeforeStart(std::string_view page, std::string_view marker) {
    if (marker.empty())
        return npos;
    if (marker.size() == 1)
        return FindLastNoCase(page, marker);
    PageReading reading(page, marker);
    std::vector<bool> others;
    std::size_t start = reading.Read(false, others).start;
    if (start != npos && page[start] == ' ')
        start = reading.LastRepeatedBlank(start);
    PageWalker walker(page, marker);
    for (std::size_t p = page.size(); p-- > 0 && (start == npos || p > start);) {
        if (others[p] && walker.MatchFrom(p) != npos)
            return p;
    }
    return start;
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
