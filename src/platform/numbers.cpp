#include "platform/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/files/io_error.h"
#include "platform/files/tag_line_file.h"

namespace platform {

std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, magnitude);
    if (ec != std::errc() || end != last)
        return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > kMax)
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

namespace {

std::string Replace(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out) {
        if (c == from)
            c = to;
    }
    return out;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<int> ParseSmallInt(std::string_view s) {
    s = TrimBlanks(s);
    if (s.empty() || s.size() > 9)
        return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::string DotsToCommas(std::string_view text) {
    return Replace(text, '.', ',');
}
std::string CommasToDots(std::string_view text) {
    return Replace(text, ',', '.');
}
std::string ToLocalDecimal(std::string_view text) {
    return CommasToDots(text);
}

std::optional<double> ParseFloat(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string FormatFloat(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string out = buffer;
    if (out == "-0")
        out = "0";
    return out;
}

std::string NormalizeFloatText(std::string_view text) {
    if (auto value = ParseFloat(text))
        return FormatFloat(*value);
    if (auto value = ParseFloat(ToLocalDecimal(text)))
        return FormatFloat(*value);
    return std::string(text);
}

DateTime ParseTextDate(std::string_view text) {
    // Day before the first "-", month before the second, year before a third (or the rest).
    std::array<std::string, 3> parts;
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        const std::size_t dash = text.find('-', start);
        const std::size_t end = dash == std::string_view::npos ? text.size() : dash;
        parts[i] = std::string(text.substr(start, end - start));
        start = end + 1;
    }

    static const std::array<const char*, 12> kEnglish = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const std::array<const char*, 12> kRussianLower = {
        "янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
    static const std::array<const char*, 12> kRussianCapital = {
        "Янв", "Фев", "Мар", "Апр", "Май", "Июн", "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};
    auto number = [](int i) {
        const int m = i + 1;
        return std::string{static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
    };
    std::string& month = parts[1];
    for (const auto* table : {&kEnglish, &kRussianLower, &kRussianCapital}) {
        for (int i = 0; i < 12; ++i) {
            if (ContainsNoCase(month, (*table)[i])) {
                month = number(i);
                break;
            }
        }
    }

    const auto day = ParseSmallInt(parts[0]);
    const auto monthNumber = ParseSmallInt(parts[1]);
    auto year = ParseSmallInt(parts[2]);
    if (year && TrimBlanks(parts[2]).size() <= 2)
        *year += *year < 50 ? 2000 : 1900;
    if (!day || !monthNumber || !year || !IsValidDate(*year, *monthNumber, *day)) {
        throw ConversionError("'" + std::string(text) + "' is not a valid date");
    }
    return EncodeDate(*year, *monthNumber, *day);
}

}  // namespace platform
