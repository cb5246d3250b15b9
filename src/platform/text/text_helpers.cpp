#include "platform/text/text_helpers.h"

#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/text/ascii_case.h"
#include "platform/text/encoding.h"

namespace platform {
namespace {

// Length of the character at pos: a well-formed UTF-8 sequence, or one byte of anything else.
std::size_t CharLength(std::string_view text, std::size_t pos) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    if (pos + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

bool OnlySpaces(std::string_view text) {
    return text.find_first_not_of(' ') == text.npos;
}

// The characters of a set text, with a quick test for single bytes.
class CharSet {
  public:
    explicit CharSet(std::string_view set) {
        for (std::size_t i = 0; i < set.size();) {
            const std::size_t length = CharLength(set, i);
            if (length == 1) {
                bytes_.set(static_cast<unsigned char>(set[i]));
            } else {
                longer_.push_back(set.substr(i, length));
            }
            i += length;
        }
    }
    bool Has(std::string_view ch) const {
        if (ch.size() == 1)
            return bytes_.test(static_cast<unsigned char>(ch[0]));
        for (const std::string_view s : longer_) {
            if (s == ch)
                return true;
        }
        return false;
    }

  private:
    std::bitset<256> bytes_;
    std::vector<std::string_view> longer_;
};

// The local time with milliseconds, for boundaries that differ from one request to the next.
class MillisecondClock : public IClock {
  public:
    DateTime Now() const override {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            now - std::chrono::system_clock::from_time_t(seconds))
                            .count();
        return LocalDateTime(seconds) + static_cast<double>(ms) / 86400000.0;
    }
};

}  // namespace

std::string TrimLeadingSpaces(std::string_view text) {
    if (OnlySpaces(text))
        return std::string(text);
    return std::string(text.substr(text.find_first_not_of(' ')));
}

std::string TrimTrailingSpaces(std::string_view text) {
    if (OnlySpaces(text))
        return std::string(text);
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

std::string CollapseSpacesW(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && i > 0 && text[i - 1] == ' ')
            continue;
        out += text[i];
    }
    return out;
}

std::string FirstCommaItems(std::string_view text, int limit) {
    std::string out;
    int count = 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        out.append(text.substr(i, length));
        if (length == 1 && text[i] == ',')
            ++count;
        i += length;
        if (count >= limit)
            break;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (!out.empty() && out.back() == ',')
        out.pop_back();
    return out;
}

std::string CapitalizeFirst(std::string_view text) {
    std::string out = AsciiLower(text);
    if (!out.empty())
        out[0] = AsciiUpper(out[0]);
    return out;
}

std::string UpperCaseCyr(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 32);
            continue;
        }
        if (i + 1 >= out.size())
            break;
        const unsigned char next = static_cast<unsigned char>(out[i + 1]);
        if (c == 0xD0 && next >= 0xB0 && next <= 0xBF) {
            // а to п (U+0430..U+043F) to А to П (U+0410..U+041F)
            out[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        } else if (c == 0xD1 && next >= 0x80 && next <= 0x8F) {
            // р to я (U+0440..U+044F) to Р to Я (U+0420..U+042F)
            out[i] = static_cast<char>(0xD0);
            out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        } else if (c == 0xD1 && next == 0x91) {
            // ё (U+0451) to Ё (U+0401)
            out[i] = static_cast<char>(0xD0);
            out[i + 1] = static_cast<char>(0x81);
            ++i;
        }
    }
    return out;
}

bool ConsistsOfChars(std::string_view text, std::string_view set) {
    const CharSet chars(set);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        if (!chars.Has(text.substr(i, length)))
            return false;
        i += length;
    }
    return true;
}

std::string KeepChars(std::string_view text, std::string_view set) {
    const CharSet chars(set);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        const std::string_view ch = text.substr(i, length);
        if (chars.Has(ch))
            out.append(ch);
        i += length;
    }
    return out;
}

std::int64_t ExtractInteger(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    // The magnitude of the most negative value is one more than the largest positive one.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            continue;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    if (magnitude == limit)
        return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
}

std::string MakeBoundary(const IClock& clock) {
    const CivilDateTime now = DecodeDateTime(clock.Now());
    const CivilDate& date = now.date;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d%03d", date.month, date.day,
                  ((date.year % 100) + 100) % 100, now.hour, now.minute, now.second,
                  now.millisecond);
    return std::string(29, '-') + stamp;
}

std::string MakeBoundary() {
    return MakeBoundary(MillisecondClock());
}

std::size_t RichEditTextLength(const Lines& lines) {
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += text::Utf8Length(line);
    return total;
}

}  // namespace platform
